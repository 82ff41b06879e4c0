// The settings screen in-process: its composition over the darkened
// picture, each control's effect on SystemData, the sliders' drags, the
// music switch, the return-to-start button and the closing transition.
#include "screens/settings_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/audio.h"
#include "platform/hot_spots.h"
#include "script/scene_fixture.h"
#include "script/text_commands.h"
#include "sound/wave_stream.h"

namespace vok::test {
namespace {

using screens::SettingsScreen;

// Fixture for running the settings screen against canvases whose contents can be told apart. A
// test queues clicks, drags and shots by time, calls SettingsScreen(), which runs until something
// ends it, and then compares the shots with the sheet and checks SystemData. The call answers 1
// when closed by the right button, 255 when returning to the start, and 0 on quitting or lack of
// memory.
class SettingsScreenTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    script::ResetTextCommands();
    sheet_ = Pixels::Pattern(7, 1280, 960);
    sheet_.Into(Canvases().sheet);
    // Each canvas gets a pattern of its own, so that after closing a test can tell which picture
    // ended up where.
    screen_ = Pixels::Pattern(1);
    work_ = Pixels::Pattern(2);
    background_ = Pixels::Pattern(3);
    screen_.Into(Canvases().screen);
    work_.Into(Canvases().work);
    background_.Into(Canvases().background);
    Sd().Windowed = 1;
    // Style 2 closes without a timed dissolve, which keeps timing simple in the tests that do not
    // choose a style.
    Sd().TransitionStyle = 2;
    Sd().MusicOn = Sd().EffectsOn = Sd().VoiceOn = 1;
    Sd().TextDelay = 30;
    platform::Message m;
    // Empties the message queue, so that UserPosted() sees only messages posted after this point.
    // Several tests call SetUp() again between cases and rely on this.
    while (platform::PeekMessage(m)) {
    }
  }
  void TearDown() override {
    sound::WaveShutdown();
    SceneTest::TearDown();
  }
  state::SystemData& Sd() { return state::Store().systemData; }
  // The screen pixel (x, y) shows sheet pixel (sx, sy).
  bool ShowsSheet(const Pixels& shot, int x, int y, int sx, int sy) {
    return shot.Get(x, y) == sheet_.Get(sx, sy);
  }
  static void RightAt(uint32_t ms) {
    At(ms, [] { core::Input().rightDown = 1; });
  }
  static void ClickAt(uint32_t ms, int x, int y) {
    At(ms, [x, y] { Click(x, y); });
  }
  // A drag from (x, y) to x2, released 20 ms after the press.
  static void DragAt(uint32_t ms, int x, int y, int x2) {
    // The press comes first, the move 10 ms later and the release 10 ms after that. Anything
    // queued to follow a drag must lie more than 20 ms after its start.
    ClickAt(ms, x, y);
    At(ms + 10, [x2, y] { MoveCursor(x2, y); });
    At(ms + 20, [] { core::Input().leftUp = 1; });
  }
  // Reads the queue to its end even after a match, so a second call finds nothing left from the
  // first.
  bool UserPosted() {
    platform::Message m;
    bool found = false;
    while (platform::PeekMessage(m))
      if (m.id == platform::MsgId::User) found = true;
    return found;
  }
  Pixels sheet_, screen_, work_, background_;
};

TEST_F(SettingsScreenTest, ComposesTheSettingsOverTheDarkenedBackground) {
  Sd().Windowed = 0;
  Sd().TransitionStyle = 1;
  Sd().VoiceOn = 0;
  Sd().EffectsOn = 5;  // neither look
  Sd().TextDelay = 40;
  Pixels shot;
  ShotAt(5, shot);
  RightAt(10);
  Sd().TransitionStyle = 1;
  EXPECT_EQ(SettingsScreen(0), 1);
  // Away from every piece: the background at half brightness.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(shot.At(5, 470)[i], background_.At(5, 470)[i] >> 1);
  // Full-screen look, transition button 1, voice off, music on.
  EXPECT_TRUE(ShowsSheet(shot, 372, 88, 256, 323));
  // The opposite corner of the same piece: both offsets are 91 across and 31 down from the pixel
  // before, so the piece was copied whole and unscaled.
  EXPECT_TRUE(ShowsSheet(shot, 463, 119, 347, 354));
  EXPECT_TRUE(ShowsSheet(shot, 365, 156, 387, 323));
  EXPECT_TRUE(ShowsSheet(shot, 386, 258, 495, 323));
  EXPECT_TRUE(ShowsSheet(shot, 337, 190, 463, 323));
  // With 5 in EffectsOn, the effects row matches neither the "on" look here nor the "off" look
  // below. Only 1 and 0 have a look of their own.
  EXPECT_FALSE(ShowsSheet(shot, 337, 224, 463, 323));
  EXPECT_FALSE(ShowsSheet(shot, 386, 224, 495, 323));
  // Text bar 60 pixels long, then the row as composed.
  EXPECT_TRUE(ShowsSheet(shot, 344, 133, 403, 694));
  // The last pixel of the bar: a delay of 40 gives 100 - 40 = 60 pixels, from x 344 to 403. The
  // next pixel must not come from the bar any more.
  EXPECT_TRUE(ShowsSheet(shot, 403, 142, 462, 703));
  EXPECT_FALSE(ShowsSheet(shot, 404, 142, 463, 703));
  // Mode 0 has no return-to-start button.
  EXPECT_FALSE(ShowsSheet(shot, 200, 450, 566, 338));
}

TEST_F(SettingsScreenTest, ClosingPutsTheCallersPictureBack) {
  // Styles 0 and 1 need at least 8 * 21 = 168 ms to close, style 2 needs no extra time.
  struct Case {
    int mode, style;
    uint32_t atLeast;
  } cases[] = {{0, 2, 0}, {0, 0, 8 * 21}, {0, 1, 8 * 21}, {1, 2, 0}, {1, 1, 8 * 21}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " style " << k.style);
    SetUp();
    Sd().TransitionStyle = k.style;
    RightAt(10);
    const uint32_t start = platform::TickCount();
    EXPECT_EQ(SettingsScreen(k.mode), 1);
    const uint32_t took = platform::TickCount() - start;
    // The 10 ms are the wait for the right press. With a dissolve the call must take at least 178
    // and less than 198 ms; without one, at least 10 and less than 30.
    EXPECT_GE(took, 10 + k.atLeast);
    EXPECT_LT(took, 14 + k.atLeast + 8 * 2);
    // Mode 0 leaves the work picture on the screen canvas too, while mode 1 gives each canvas back
    // its own picture.
    if (k.mode == 0) {
      EXPECT_EQ(Pixels(Canvases().work), work_);
      EXPECT_EQ(Pixels(Canvases().screen), work_);
    } else {
      EXPECT_EQ(Pixels(Canvases().work), work_);
      EXPECT_EQ(Pixels(Canvases().screen), screen_);
    }
    EXPECT_EQ(Pixels::Window(), Pixels(Canvases().screen));
    EXPECT_EQ(Pixels(Canvases().background), background_);
  }
}

TEST_F(SettingsScreenTest, SlidersFollowTheDragUntilTheRelease) {
  // The y picks the bar, 138 for text speed and 308 for volume, and -1 marks the value a case does
  // not check. The bar length is the cursor's x less 344, held between 0 and 100: x 374 gives 30
  // and a delay of 100 - 30 = 70, and x 354 gives 10 and a volume of 10 * 655 = 6550.
  struct Case {
    int y, toX;
    int32_t textDelay, volume;
  } cases[] = {
      {138, 600, 0, -1},     {138, 100, 100, -1}, {138, 374, 70, -1},
      {308, 700, -1, 65500}, {308, 0, -1, 0},     {308, 354, -1, 6550},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.y << " to " << k.toX);
    SetUp();
    platform::CloseAudioBackend();
    sound::WaveInit();
    // The mixer and the setting start at the same value, and a drag of the volume bar has to
    // change both.
    sound::WaveSetMasterVolume(30000);
    Sd().MasterVolume = 30000;
    DragAt(10, 400, k.y, k.toX);
    Pixels shot;
    ShotAt(40, shot);
    RightAt(50);
    EXPECT_EQ(SettingsScreen(0), 1);
    if (k.textDelay >= 0) {
      EXPECT_EQ(Sd().TextDelay, k.textDelay);
    }
    if (k.volume >= 0) {
      EXPECT_EQ(Sd().MasterVolume, k.volume);
      EXPECT_EQ(sound::WaveGetMasterVolume(), k.volume);
    }
    // The bar shows the new length.
    const int length = k.textDelay >= 0 ? 100 - k.textDelay : k.volume / 655;
    const int barY = k.y < 200 ? 133 : 303;
    // At length 0 the bar has no last pixel to look at, and at 100 there is no free pixel left
    // after it, hence the two conditions.
    if (length > 0) {
      EXPECT_TRUE(ShowsSheet(shot, 344 + length - 1, barY, 403 + length - 1, 694));
    }
    if (length < 100) {
      EXPECT_FALSE(ShowsSheet(shot, 344 + length, barY, 403 + length, 694));
    }
    sound::WaveShutdown();
  }
}

TEST_F(SettingsScreenTest, APressOnTheSlidersEdgeStartsNoDrag) {
  // 344 is the bar's left edge itself, which does not count as inside. Had a drag started, the
  // move to 600 would have brought the delay down to 0 instead of leaving SetUp's 30.
  DragAt(10, 344, 138, 600);
  RightAt(50);
  EXPECT_EQ(SettingsScreen(0), 1);
  EXPECT_EQ(Sd().TextDelay, 30);
}

TEST_F(SettingsScreenTest, ButtonsSetTheirWords) {
  ClickAt(10, 330, 170);  // transition 0
  ClickAt(20, 390, 240);  // effects off
  ClickAt(30, 350, 270);  // voice: on while on does nothing
  ClickAt(40, 350, 340);  // option on
  RightAt(60);
  // The queued clicks run only inside SettingsScreen(), so this still comes before them and makes
  // the click on transition 0 a real change.
  Sd().TransitionStyle = 1;
  Pixels shot;
  ShotAt(55, shot);
  EXPECT_EQ(SettingsScreen(0), 1);
  EXPECT_EQ(Sd().TransitionStyle, 0);
  EXPECT_EQ(Sd().EffectsOn, 0);
  EXPECT_EQ(Sd().VoiceOn, 1);
  EXPECT_EQ(Sd().OptionFlag, 1);
  EXPECT_TRUE(ShowsSheet(shot, 318, 156, 349, 323));
  // Two pixels of button 1's look are tested together, so the check fails only if both still match
  // the sheet.
  EXPECT_FALSE(ShowsSheet(shot, 365, 156, 387, 323) && ShowsSheet(shot, 400, 186, 422, 353));
  EXPECT_TRUE(ShowsSheet(shot, 386, 224, 495, 323));
  EXPECT_TRUE(ShowsSheet(shot, 337, 326, 463, 323));

  for (int style : {1, 2}) {
    SetUp();
    ClickAt(10, style == 1 ? 380 : 430, 170);
    RightAt(20);
    EXPECT_EQ(SettingsScreen(0), 1);
    EXPECT_EQ(Sd().TransitionStyle, style);
  }
}

TEST_F(SettingsScreenTest, DisplayButtonsPostTheToggleOnlyForAChange) {
  // The button at x 330 asks for the window and the one at 400 for full screen. A lock blocks the
  // way to the window but not the way out of it: {0, 1, 330} posts nothing and keeps the
  // full-screen look, while {1, 1, 400} posts. Pressing the button of the present state posts
  // nothing either.
  struct Case {
    int windowed, locked, x;
    bool posted;
    int lookX, lookSheetX;
  } cases[] = {
      {0, 0, 330, true, 306, 194}, {1, 0, 330, false, 306, 194}, {0, 1, 330, false, 372, 256},
      {1, 0, 400, true, 372, 256}, {1, 1, 400, true, 372, 256},  {0, 0, 400, false, 372, 256},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.windowed << k.locked << " x " << k.x);
    SetUp();
    Sd().Windowed = k.windowed;
    Sd().WindowedLocked = k.locked;
    ClickAt(10, k.x, 100);
    Pixels shot;
    ShotAt(15, shot);
    RightAt(20);
    EXPECT_EQ(SettingsScreen(0), 1);
    EXPECT_EQ(UserPosted(), k.posted);
    EXPECT_EQ(Sd().Windowed, k.windowed);  // the window procedure changes it
    // The look follows the press at once, although the setting itself is still unchanged at this
    // point.
    EXPECT_TRUE(ShowsSheet(shot, k.lookX + 5, 95, k.lookSheetX + 5, 330));
  }
}

TEST_F(SettingsScreenTest, MusicSwitchRestartsAndStopsTheRecordedChannels) {
  platform::CloseAudioBackend();
  sound::WaveInit();
  sound::WaveSetDirectory("wave/");
  fs::create_directories("wave");
  {
    // A 44-byte header for 16-bit mono PCM at 44100 Hz, followed by 4096 bytes of samples. The
    // length is passed because the header contains zero bytes, at which a plain C string would
    // end. The stream is a temporary closed at the end of the statement, so the file is complete
    // before it is copied.
    std::ofstream("wave/v1.wav", std::ios::binary)
        << std::string(
               "RIFF\x24\x10\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xAC\0\0\x88\x58\x01\0"
               "\x02\0\x10\0data\0\x10\0\0",
               44)
        << std::string(4096, '\x01');
  }
  fs::copy_file("wave/v1.wav", "wave/e3.wav");
  state::SoundRecord& rec = Live().soundRecord;
  // Only channels 1 and 3 get a recorded name. Switching the music on must start these two and
  // leave 0 and 2 stopped.
  std::strcpy(rec.names[1], "v1.wav");
  std::strcpy(rec.names[3], "e3.wav");
  rec.loops[1] = 7;
  rec.volumes[3] = 1234;
  Sd().MusicOn = 0;
  ClickAt(10, 350, 200);  // on
  ClickAt(30, 350, 200);  // on again: nothing
  RightAt(40);
  uint32_t start = platform::TickCount();
  EXPECT_EQ(SettingsScreen(0), 1);
  EXPECT_EQ(Sd().MusicOn, 1);
  EXPECT_EQ(sound::WaveGetState(0), sound::WAVE_STOP);
  EXPECT_EQ(sound::WaveGetState(1), sound::WAVE_PLAY);
  EXPECT_EQ(sound::WaveGetState(2), sound::WAVE_STOP);
  EXPECT_EQ(sound::WaveGetState(3), sound::WAVE_PLAY);
  // The recorded loop value 7 must reach the restarted channel as a non-zero loop.
  EXPECT_NE(sound::Wave().channels[1].loop, 0);
  const uint32_t took = platform::TickCount() - start;
  // Two plays, each followed by 200 ms; the second press on "on" restarts
  // nothing.
  EXPECT_GE(took, 2u * 200);
  EXPECT_LT(took, 2000u);

  SetUp();
  Sd().MusicOn = 1;
  ClickAt(10, 400, 200);  // off
  RightAt(20);
  EXPECT_EQ(SettingsScreen(0), 1);
  EXPECT_EQ(Sd().MusicOn, 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(sound::WaveGetState(k), sound::WAVE_STOP);
}

// The hot spots a controller steps between are the screen's buttons: a
// click at the middle of each sets the word that button sets.
TEST_F(SettingsScreenTest, EachHotSpotIsAButtonThatSetsItsWord) {
  std::vector<platform::HotSpot> spots, withReturn;
  At(5, [&] { spots = platform::CurrentHotSpots(); });
  RightAt(10);
  EXPECT_EQ(SettingsScreen(0), 1);
  SetUp();
  At(5, [&] { withReturn = platform::CurrentHotSpots(); });
  RightAt(10);
  EXPECT_EQ(SettingsScreen(1), 1);
  // Two display buttons, three transitions, four on/off rows, the two bars;
  // the return button in mode 1 only (the last).
  ASSERT_EQ(spots.size(), 15u);
  ASSERT_EQ(withReturn.size(), 16u);
  EXPECT_TRUE(platform::CurrentHotSpots().empty());

  using Word = int32_t state::SystemData::*;
  // Starting values differ from the expected ones, so a click that does nothing fails its case.
  // Spots 0 and 1 are not listed because the display buttons post a message instead of setting a
  // word.
  struct Case {
    size_t spot;
    Word word;
    int32_t before, after;
  } const cases[] = {
      {2, &state::SystemData::TransitionStyle, 2, 0},
      {3, &state::SystemData::TransitionStyle, 2, 1},
      {4, &state::SystemData::TransitionStyle, 0, 2},
      {5, &state::SystemData::MusicOn, 0, 1},
      {6, &state::SystemData::MusicOn, 1, 0},
      {7, &state::SystemData::EffectsOn, 0, 1},
      {8, &state::SystemData::EffectsOn, 1, 0},
      {9, &state::SystemData::VoiceOn, 0, 1},
      {10, &state::SystemData::VoiceOn, 1, 0},
      {11, &state::SystemData::OptionFlag, 0, 1},
      {12, &state::SystemData::OptionFlag, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.spot);
    SetUp();
    // Set after SetUp(), which would overwrite it, and before the screen opens.
    Sd().*k.word = k.before;
    const int x = platform::HotSpotCentreX(spots[k.spot]);
    const int y = platform::HotSpotCentreY(spots[k.spot]);
    At(5, [x, y] { MoveCursor(x, y); });
    ClickAt(10, x, y);
    RightAt(2000);
    EXPECT_EQ(SettingsScreen(0), 1);
    EXPECT_EQ(Sd().*k.word, k.after);
  }
  // A bar's spot is where its value is: A there keeps the value, and held
  // while the pointer moves, drags it; the spot follows.
  SetUp();
  Sd().TextDelay = 30;  // the bar 70 long
  // The spot was recorded with the delay at 30 as well, so its position still fits this bar.
  const platform::HotSpot bar = spots[13];
  const int bx = platform::HotSpotCentreX(bar), by = platform::HotSpotCentreY(bar);
  std::vector<platform::HotSpot> during, after;
  At(5, [bx, by] { MoveCursor(bx, by); });
  ClickAt(10, bx, by);
  At(15, [&] { during = platform::CurrentHotSpots(); });
  At(20, [bx, by] { MoveCursor(bx - 20, by); });
  At(30, [] { core::Input().leftUp = 1; });
  At(40, [&] { after = platform::CurrentHotSpots(); });
  RightAt(50);
  EXPECT_EQ(SettingsScreen(0), 1);
  EXPECT_EQ(bx, 344 + 70);
  // The press at 414 keeps the length of 70; moving 20 to the left makes it 50, and the delay 100
  // - 50 = 50.
  EXPECT_EQ(Sd().TextDelay, 50);
  EXPECT_TRUE(during.empty());  // the pointer is free while dragging
  // Stops the test if the list is shorter, since entry 13 is read next.
  ASSERT_EQ(after.size(), 15u);
  EXPECT_EQ(platform::HotSpotCentreX(after[13]), bx - 20);

  // The last of mode 1 returns to the start.
  SetUp();
  script::ReplayActive() = 1;
  const int x = platform::HotSpotCentreX(withReturn.back());
  const int y = platform::HotSpotCentreY(withReturn.back());
  At(5, [x, y] { MoveCursor(x, y); });
  ClickAt(10, x, y);
  EXPECT_EQ(SettingsScreen(1), 255);
  script::ReplayActive() = 0;
}

TEST_F(SettingsScreenTest, ReturnToStartJumpsStopsSoundAndAnswers255) {
  // 初期設定 in code page 932.
  Fresh("X\n&\x8F\x89\x8A\xFA\x90\xDD\x92\xE8&\nY");
  script::ReplayActive() = 1;
  Pixels shot;
  MoveCursor(10, 10);
  ShotAt(5, shot);
  At(8, [] { MoveCursor(200, 450); });
  ClickAt(15, 200, 450);
  EXPECT_EQ(SettingsScreen(1), 255);
  // Position 3 is the first byte of the label's name: "X", the line break and "&" take up 0 to 2.
  EXPECT_EQ(Live().position, 3);
  EXPECT_EQ(script::ReplayActive(), 0);
  EXPECT_TRUE(Reports().empty());

  // Without the label: reported, the position stays, 255 all the same.
  SetUp();
  Fresh("X\nY");
  // A position other than 0 shows that a failed jump leaves it alone rather than resetting it. The
  // replay flag is cleared in this case too.
  Live().position = 1;
  script::ReplayActive() = 1;
  ClickAt(10, 200, 450);
  EXPECT_EQ(SettingsScreen(1), 255);
  EXPECT_EQ(Live().position, 1);
  EXPECT_EQ(script::ReplayActive(), 0);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find("不存在剧本编号"), std::string::npos);

  // Mode 0: neither drawn nor clickable.
  SetUp();
  Fresh("X\n&\x8F\x89\x8A\xFA\x90\xDD\x92\xE8&\nY");
  // The label exists this time, so a button that reacted in mode 0 would move the position to 3.
  ClickAt(10, 200, 450);
  RightAt(20);
  EXPECT_EQ(SettingsScreen(0), 1);
  EXPECT_EQ(Live().position, 0);
}

TEST_F(SettingsScreenTest, QuitAndNoMemoryAnswerZero) {
  At(10, [] { core::QuitRequested() = 1; });
  uint32_t start = platform::TickCount();
  EXPECT_EQ(SettingsScreen(0), 0);
  EXPECT_LE(platform::TickCount() - start, 12u);

  // Quit during a drag.
  SetUp();
  // No release is queued, so the quit request has to be noticed while the button is still held.
  ClickAt(10, 400, 138);
  At(20, [] { core::QuitRequested() = 1; });
  EXPECT_EQ(SettingsScreen(0), 0);

  // Quit during the closing dissolve.
  SetUp();
  Sd().TransitionStyle = 1;
  RightAt(10);
  // The right press at 10 starts a dissolve of at least 168 ms, so a request at 30 falls inside it
  // and turns the answer from 1 into 0.
  At(30, [] { core::QuitRequested() = 1; });
  EXPECT_EQ(SettingsScreen(0), 0);

  SetUp();
  platform::InjectAllocFailures(1, 1);
  // No input is queued: the screen has to give up by itself, with one report and the caller's
  // screen canvas unchanged.
  EXPECT_EQ(SettingsScreen(0), 0);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "无法创建内存");
  EXPECT_EQ(Pixels(Canvases().screen), screen_);
}

TEST_F(SettingsScreenTest, ValuesFromADamagedSaveStayInsideTheirBars) {
  // Unbounded, this would give a bar of 100 + 5000 pixels. It must stop at 100, whose last pixel
  // is x 443.
  Sd().TextDelay = -5000;
  Sd().TransitionStyle = 9;
  Pixels shot;
  ShotAt(5, shot);
  RightAt(10);
  EXPECT_EQ(SettingsScreen(0), 1);
  EXPECT_TRUE(ShowsSheet(shot, 443, 133, 502, 694));
  EXPECT_FALSE(ShowsSheet(shot, 444, 133, 503, 694));
  EXPECT_TRUE(ShowsSheet(shot, 413, 156, 425, 323));  // shown as button 2
}

}  // namespace
}  // namespace vok::test
