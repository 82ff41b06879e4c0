// A game saved and restored through the pages, on the road a player takes:
// the script's click wait, a right press, the save page, the yes/no panel;
// later another click wait, the load page and the restore. The script
// commands build the scene; the restored picture and sounds are compared
// with the ones of the moment of the save. Nothing in a game script opens
// the pages yet, so the run is in-process, with the pages standing in for
// the system menu.
#include "formats/text.h"
#include "save/save_file.h"
#include "screens/save_pages.h"
#include "script/restore_fixture.h"
#include "script/screens_above.h"
#include "script/text_commands.h"

namespace vok::test {
namespace {

using state::Store;

// The scene the game saves: the sheet, the frame, a background with a
// character, darkened after the frame is on, and looping music.
const char* const kSavedScene =
    "RIC(R11,=,3)\n"
    "RIC(R1,=,12)\n"
    "GSPS(sheet)\n"
    "GWS(0,0,200,40,20,400,96,255,0,255)\n"
    "GS(bg)\n"
    "GM(ch,chm,100,120)\n"
    "GPL()\n"
    "GWP()\n"
    "GT(192,0)\n"
    "GE(0,0,0)\n"
    "PWB(0,B01.wav,1,0,80,2,4410)\n"
    "CW(0)\n";
constexpr int kSavedSceneStatements = 12;
// What the story does afterwards: another background and other music.
const char* const kLaterScene =
    "GS(bg2)\n"
    "GPL()\n"
    "GE(0,0,0)\n"
    "PWB(0,B02.wav,1,0,50,0,0)\n"
    "CW(0)\n";
constexpr int kLaterSceneStatements = 5;

Bgr Digit(int d) { return {uint8_t(d * 20), 100, 50}; }

// Text pixels (white glyphs) in the rectangle.
int Bright(const Pixels& p, int x, int y, int w, int h) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      const Bgr c = p.Get(i, j);
      n += c.b > 150 && c.g > 150 && c.r > 150;
    }
  return n;
}

struct MenuRun {
  int calls = 0;
  int result = -1;
  Pixels pictureAtSave;
  Pixels windowAtSave;
  Pixels loadPage;  // the load page with the cursor over slot 3
};
MenuRun& Menu() {
  static MenuRun run;
  return run;
}

void ClickAt(int x, int y) {
  int sx = x, sy = y;
  platform::ClientToScreen(sx, sy);
  platform::SetCursorScreen(sx, sy);
  core::Input().leftDownX = x;
  core::Input().leftDownY = y;
  core::Input().leftDown = 1;
}

// The system menu of this game: its first opening saves into slot 3, its
// second loads slot 3.
int SaveThenLoadMenu() {
  MenuRun& m = Menu();
  ++m.calls;
  const screens::SlotBox box = screens::SlotBoxOf(3);
  platform::AtElapsed(platform::ElapsedMs() + 20, [box] { ClickAt(box.x + 100, box.y + 30); });
  platform::AtElapsed(platform::ElapsedMs() + 40, [] { ClickAt(288, 253); });
  if (m.calls == 1) {
    m.pictureAtSave = Pixels(graphics::ProgramCanvases().work);
    m.windowAtSave = Pixels::Window();
    platform::AtElapsed(platform::ElapsedMs() + 60, [] { core::Input().rightDown = 1; });
    m.result = screens::SavePage();
    // The player then clicks the page of text on.
    platform::AtElapsed(platform::ElapsedMs() + 30, [] { ClickAt(320, 240); });
    return m.result == screens::kPageQuit ? 0 : 1;
  }
  platform::AtElapsed(platform::ElapsedMs() + 5, [box] {
    int sx = box.x + 100, sy = box.y + 30;
    platform::ClientToScreen(sx, sy);
    platform::SetCursorScreen(sx, sy);
  });
  platform::AtElapsed(platform::ElapsedMs() + 10, [] { Menu().loadPage = Pixels::Window(); });
  m.result = screens::LoadPage();
  return m.result == screens::kPageLoaded ? 255 : m.result;
}

class RestoreGame : public RestoreTest {
 protected:
  void SetUp() override {
    RestoreTest::SetUp();
    Menu() = MenuRun{};
    WriteScenePictures();
    WritePicture("bg2", Pixels::Pattern(9));
    // The scene's sheet with the digit cells of the pages.
    Pixels sheet = Sheet();
    sheet.Rect(0, 0, 200, 40, {30, 60, 120});
    sheet.Set(0, 39, {1, 2, 3});
    for (int d = 0; d < 10; ++d) sheet.Rect(516 + 15 * d, 704, 13, 18, Digit(d));
    WritePicture("sheet", sheet);
    WriteAll("B01.wav", MakeWav(2, 44100, Constant(441000, 3000)));
    WriteAll("B02.wav", MakeWav(2, 44100, Constant(441000, -2000)));
    Store().systemData.MusicOn = 1;
    Store().systemData.TransitionStyle = 2;
    ASSERT_EQ(save::LoadSaveFile(), 1);
    script::Screens().systemMenu = SaveThenLoadMenu;
  }
  void TearDown() override {
    script::Screens().systemMenu = nullptr;
    RestoreTest::TearDown();
  }
};

TEST_F(RestoreGame, SavedSceneComesBackWithItsPictureAndSounds) {
  std::string caption;
  ASSERT_TRUE(formats::FromUtf8(formats::CodePage::Cp936, "第三章", caption));
  Fresh("ST(" + caption + ")\n" + kSavedScene + kLaterScene);
  ASSERT_EQ(Run(kSavedSceneStatements), kSavedSceneStatements);
  core::Input().rightDown = 1;  // during the click wait
  ASSERT_EQ(Run(1), 1);
  ASSERT_EQ(Menu().calls, 1);
  EXPECT_EQ(Menu().result, screens::kPageClosed);
  const state::SceneState saved = Store().slots[3];
  ASSERT_EQ(saved.inUse, 1);
  // The scene as saved: frame, character and tint on the background.
  EXPECT_EQ(Menu().windowAtSave, ExpectedScene())
      << Menu().windowAtSave.FirstDifference(ExpectedScene());

  ASSERT_EQ(Run(kLaterSceneStatements - 1), kLaterSceneStatements - 1);
  ASSERT_STREQ(sound::Wave().channels[0].name, "B02.wav");
  ASSERT_NE(Pixels::Window(), Menu().windowAtSave);
  core::Input().rightDown = 1;
  script::Flow flow = script::ExecuteStatement();  // the second CW
  ASSERT_EQ(Menu().calls, 2);
  EXPECT_EQ(Menu().result, screens::kPageLoaded);
  EXPECT_NE(flow, script::Flow::EndThread);

  // The load page showed the save: slot 3 with its date and time lines,
  // slot 4 with the one line of an empty slot, and, under the cursor, the
  // details of slot 3: registers 11 and 1 and the caption.
  const Pixels& page = Menu().loadPage;
  const screens::SlotBox three = screens::SlotBoxOf(3), four = screens::SlotBoxOf(4);
  EXPECT_GT(Bright(page, three.x + 9, three.y + 40, 150, 20), 0);
  EXPECT_GT(Bright(page, three.x + 9, three.y + 10, 150, 10), 0);
  EXPECT_EQ(Bright(page, four.x + 9, four.y + 40, 150, 20), 0);
  EXPECT_GT(Bright(page, four.x + 9, four.y + 20, 150, 15), 0);
  EXPECT_NE(page.Get(135, 70), Digit(0));  // no tens digit for 3
  EXPECT_EQ(page.Get(148, 70), Digit(3));
  EXPECT_EQ(page.Get(185, 70), Digit(1));
  EXPECT_EQ(page.Get(198, 70), Digit(2));
  EXPECT_GT(Bright(page, 235, 91, 80, 20), 0);

  // The same picture as at the save, and the same story position.
  EXPECT_EQ(Pixels::Window(), Menu().windowAtSave)
      << Pixels::Window().FirstDifference(Menu().windowAtSave);
  EXPECT_EQ(Pixels(Canvases().work), Menu().pictureAtSave);
  EXPECT_EQ(Live().position, saved.position);
  EXPECT_TRUE(SameRecord(Store().slots[11], Live()));
  // The recorded music fades in again, looping from its loop start.
  const sound::WaveChannel& music = sound::Wave().channels[0];
  EXPECT_STREQ(music.name, "B01.wav");
  EXPECT_EQ(music.state.load(), sound::WAVE_FADE_IN);
  EXPECT_EQ(music.volume.load(), 80);
  EXPECT_NE(music.loop.load(), 0);
  EXPECT_EQ(music.loopStart.load(), 4410);
  // and is heard: the mixed blocks carry its positive samples, never the
  // negative ones of the later music.
  std::vector<int16_t> block(sound::kWaveBlockSamples);
  int positive = 0, negative = 0;
  for (int b = 0; b < 10; ++b) {
    sound::WaveMixBlock(reinterpret_cast<uint8_t*>(block.data()));
    for (int16_t v : block) {
      positive += v > 0;
      negative += v < 0;
    }
  }
  EXPECT_GT(positive, 0);
  EXPECT_EQ(negative, 0);
  // The story goes on from the restored position: the later scene again.
  ASSERT_EQ(Run(1), 1);
  EXPECT_EQ(std::string(Live().backgroundName), "bg2");
}

}  // namespace
}  // namespace vok::test
