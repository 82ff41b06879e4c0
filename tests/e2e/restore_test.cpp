// A game saved and restored through the pages, on the road a player takes:
// the script's click wait, a right press, the save page, the yes/no panel;
// later another click wait, the load page and the restore. The script
// commands build the scene; the restored picture and sounds are compared
// with the ones of the moment of the save. Nothing in a game script opens
// the pages yet, so the run is in-process, with the pages standing in for
// the system menu.
#include "restore/restore_fixture.h"
#include "save/save_file.h"
#include "save/save_pages.h"
#include "script/text_commands.h"

namespace vok::test {
namespace {

using save::Store;

// The scene the game saves: the sheet, the frame, a background with a
// character, darkened after the frame is on, and looping music.
const char* const kSavedScene =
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
constexpr int kSavedSceneStatements = 10;
// What the story does afterwards: another background and other music.
const char* const kLaterScene =
    "GS(bg2)\n"
    "GPL()\n"
    "GE(0,0,0)\n"
    "PWB(0,B02.wav,1,0,50,0,0)\n"
    "CW(0)\n";
constexpr int kLaterSceneStatements = 5;

struct MenuRun {
  int calls = 0;
  int result = -1;
  Pixels pictureAtSave;
  Pixels windowAtSave;
};
MenuRun& Menu() {
  static MenuRun run;
  return run;
}

void ClickAt(int x, int y) {
  int sx = x, sy = y;
  platform::ClientToScreen(sx, sy);
  platform::SetCursorScreen(sx, sy);
  shell::Input().leftDownX = x;
  shell::Input().leftDownY = y;
  shell::Input().leftDown = 1;
}

// The system menu of this game: its first opening saves into slot 3, its
// second loads slot 3.
int SaveThenLoadMenu() {
  MenuRun& m = Menu();
  ++m.calls;
  const save::SlotBox box = save::SlotBoxOf(3);
  platform::AtElapsed(platform::ElapsedMs() + 20, [box] { ClickAt(box.x + 100, box.y + 30); });
  platform::AtElapsed(platform::ElapsedMs() + 40, [] { ClickAt(288, 253); });
  if (m.calls == 1) {
    m.pictureAtSave = Pixels(graphics::Canv().work);
    m.windowAtSave = Pixels::Window();
    platform::AtElapsed(platform::ElapsedMs() + 60, [] { shell::Input().rightDown = 1; });
    m.result = save::SavePage();
    // The player then clicks the page of text on.
    platform::AtElapsed(platform::ElapsedMs() + 30, [] { ClickAt(320, 240); });
    return m.result == save::kPageQuit ? 0 : 1;
  }
  m.result = save::LoadPage();
  return m.result == save::kPageLoaded ? 255 : m.result;
}

class RestoreGame : public RestoreTest {
 protected:
  void SetUp() override {
    RestoreTest::SetUp();
    Menu() = MenuRun{};
    WriteScenePictures();
    WritePicture("bg2", Pixels::Pattern(9));
    WriteAll("B01.wav", MakeWav(2, 44100, Constant(441000, 3000)));
    WriteAll("B02.wav", MakeWav(2, 44100, Constant(441000, -2000)));
    Store().systemData.MusicOn = 1;
    Store().systemData.TransitionStyle = 2;
    ASSERT_EQ(save::LoadSaveFile(), 1);
    script::SystemMenuHook() = SaveThenLoadMenu;
  }
  void TearDown() override {
    script::SystemMenuHook() = nullptr;
    RestoreTest::TearDown();
  }
};

TEST_F(RestoreGame, SavedSceneComesBackWithItsPictureAndSounds) {
  Fresh(std::string(kSavedScene) + kLaterScene);
  ASSERT_EQ(Run(kSavedSceneStatements - 1), kSavedSceneStatements - 1);
  shell::Input().rightDown = 1;  // during the click wait
  ASSERT_EQ(Run(1), 1);
  ASSERT_EQ(Menu().calls, 1);
  EXPECT_EQ(Menu().result, save::kPageClosed);
  const save::SceneState saved = Store().slots[3];
  ASSERT_EQ(saved.inUse, 1);
  // The scene as saved: frame, character and tint on the background.
  EXPECT_EQ(Menu().windowAtSave, ExpectedScene())
      << Menu().windowAtSave.FirstDifference(ExpectedScene());

  ASSERT_EQ(Run(kLaterSceneStatements - 1), kLaterSceneStatements - 1);
  ASSERT_STREQ(sound::Wave().channels[0].name, "B02.wav");
  ASSERT_NE(Pixels::Window(), Menu().windowAtSave);
  shell::Input().rightDown = 1;
  script::Flow flow = script::ExecuteStatement();  // the second CW
  ASSERT_EQ(Menu().calls, 2);
  EXPECT_EQ(Menu().result, save::kPageLoaded);
  EXPECT_NE(flow, script::Flow::EndThread);

  // The same picture as at the save, and the same story position.
  EXPECT_EQ(Pixels::Window(), Menu().windowAtSave)
      << Pixels::Window().FirstDifference(Menu().windowAtSave);
  EXPECT_EQ(Pixels(C().work), Menu().pictureAtSave);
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
