// The title screen: its two pages, what each choice does, the continue
// choice tied to the resume slot, the way back from the scene replay, the
// settings screen on a right press and the ways the title ends.
#include "screens/title_screen.h"

#include <gtest/gtest.h>

#include "platform/memory.h"
#include "screens/save_pages.h"
#include "title_fixture.h"

namespace vok::test {
namespace {

using screens::TitleScreen;

TEST_F(TitleTest, NewGameClearsEveryRegisterAndNothingElse) {
  for (int i = 0; i < state::kRegisterCount; ++i) R(i) = i + 1;
  Live().position = 77;
  Name(Live().caption, "cap");
  Live().itemOwned[3] = 1;
  state::SceneState expected = Live();
  std::memset(expected.registers, 0, sizeof expected.registers);
  Pixels hover;
  MoveAt(10, kNewGame);
  ShotAt(20, hover);
  ClickAt(30, kNewGame);
  EXPECT_EQ(TitleScreen(), screens::kTitleGoOn);
  EXPECT_TRUE(SameRecord(Live(), expected));
  // The choice under the cursor is lit, the rest is the page.
  EXPECT_EQ(hover.Get(kNewGame.cx(), kNewGame.cy()), mainLit_.Get(kNewGame.cx(), kNewGame.cy()));
  EXPECT_EQ(hover.Get(kLoad.cx(), kLoad.cy()), main_.Get(kLoad.cx(), kLoad.cy()));
  EXPECT_EQ(hover.Get(kEmptyX, kEmptyY), main_.Get(kEmptyX, kEmptyY));
  // The last picture stays for the story to draw over.
  EXPECT_EQ(Pixels(Canvases().background), main_);
  EXPECT_EQ(Pixels(Canvases().work), main_);
  EXPECT_EQ(Pixels::Window(), Pixels(Canvases().screen));
  EXPECT_EQ(core::LeftPressed(), 0);
}

TEST_F(TitleTest, ThePressTakesTheChoiceUnderTheCursorAtThePass) {
  // Pressed on an empty place, but the cursor is on new game when the pass
  // reads the latch.
  At(10, [] {
    Press(kEmptyX, kEmptyY);
    MoveCursor(kNewGame.cx(), kNewGame.cy());
  });
  const uint32_t start = platform::TickCount();
  EXPECT_EQ(TitleScreen(), screens::kTitleGoOn);
  EXPECT_LT(platform::TickCount() - start, 15u);

  // Pressed on new game, but the cursor left it for an empty place: nothing.
  SetUp();
  R(4) = 4;
  At(10, [] {
    Press(kNewGame.cx(), kNewGame.cy());
    MoveCursor(kEmptyX, kEmptyY);
  });
  ClickAt(40, kNewGame);
  const uint32_t again = platform::TickCount();
  EXPECT_EQ(TitleScreen(), screens::kTitleGoOn);
  EXPECT_GE(platform::TickCount() - again, 40u);
}

// While the pointer rests, a pass copies nothing to the window (it would be
// the same bytes); a move lights the new choice at once, and a picture drawn
// on the window by someone else is drawn over at the next pass.
TEST_F(TitleTest, QuietPassesLeaveTheWindowAloneUntilSomethingChanges) {
  static uint64_t atRest[2];
  static bool otherDrawn = false;
  Pixels movedOn, redrawn;
  MoveAt(10, kNewGame);
  At(20, [] { atRest[0] = platform::WindowSurfaceWrites(); });
  At(40, [] { atRest[1] = platform::WindowSurfaceWrites(); });
  MoveAt(50, kLoad);
  ShotAt(52, movedOn);
  At(60, [] {
    // Something else draws on the window (the page without its lit
    // choice): the next pass puts the lit choice back.
    graphics::Present(graphics::kWindowDC, Canvases().background);
    otherDrawn = true;
  });
  ShotAt(63, redrawn);
  ClickAt(70, kNewGame);
  EXPECT_EQ(TitleScreen(), screens::kTitleGoOn);
  EXPECT_EQ(atRest[0], atRest[1]);
  EXPECT_TRUE(otherDrawn);
  EXPECT_EQ(movedOn.Get(kLoad.cx(), kLoad.cy()), mainLit_.Get(kLoad.cx(), kLoad.cy()));
  EXPECT_EQ(movedOn.Get(kNewGame.cx(), kNewGame.cy()), main_.Get(kNewGame.cx(), kNewGame.cy()));
  EXPECT_EQ(redrawn.Get(kLoad.cx(), kLoad.cy()), mainLit_.Get(kLoad.cx(), kLoad.cy()));
  EXPECT_EQ(redrawn.Get(kEmptyX, kEmptyY), main_.Get(kEmptyX, kEmptyY));
  EXPECT_NE(mainLit_.Get(kLoad.cx(), kLoad.cy()), main_.Get(kLoad.cx(), kLoad.cy()));
}

TEST_F(TitleTest, AnUnlistedRegionIsLitAndDoesNothing) {
  Pixels lit;
  MoveAt(10, kUnlisted);
  ShotAt(15, lit);
  ClickAt(20, kUnlisted);
  ClickAt(40, kNewGame);
  const uint32_t start = platform::TickCount();
  EXPECT_EQ(TitleScreen(), screens::kTitleGoOn);
  EXPECT_GE(platform::TickCount() - start, 40u);
  EXPECT_EQ(lit.Get(kUnlisted.cx(), kUnlisted.cy()), mainLit_.Get(kUnlisted.cx(), kUnlisted.cy()));
}

TEST_F(TitleTest, ContinueNeedsTheResumeSlot) {
  WriteScenePictures();
  state::Store().slots[state::kResumeSlot] = SceneRecord();
  state::Store().slots[state::kResumeSlot].inUse = 0;
  Pixels unlit;
  MoveAt(10, kContinue);
  ShotAt(15, unlit);
  ClickAt(20, kContinue);
  ClickAt(40, kNewGame);
  EXPECT_EQ(TitleScreen(), screens::kTitleGoOn);
  EXPECT_EQ(unlit.Get(kContinue.cx(), kContinue.cy()), main_.Get(kContinue.cx(), kContinue.cy()));
  EXPECT_NE(Live().position, SceneRecord().position);

  SetUp();
  WriteScenePictures();
  state::Store().slots[state::kResumeSlot] = SceneRecord();
  Pixels lit;
  MoveAt(10, kContinue);
  ShotAt(15, lit);
  ClickAt(20, kContinue);
  EXPECT_EQ(TitleScreen(), screens::kTitleLoaded);
  EXPECT_EQ(lit.Get(kContinue.cx(), kContinue.cy()), mainLit_.Get(kContinue.cx(), kContinue.cy()));
  EXPECT_EQ(Live().position, SceneRecord().position);
  EXPECT_EQ(R(11), 12);
  EXPECT_EQ(Pixels::Window(), ExpectedScene());
}

TEST_F(TitleTest, LoadPageOverTheTitle) {
  // A right press on the load page starts the title over; a load ends it.
  WriteScenePictures();
  state::Store().slots[4] = SceneRecord();
  const screens::SlotBox box = screens::SlotBoxOf(4);
  Pixels page, again;
  ClickAt(10, kLoad);
  ShotAt(20, page);
  RightAt(30);
  ShotAt(40, again);
  ClickAt(50, kLoad);
  ClickAt(60, box.x + 150, box.y + 30);
  ClickAt(70, 288, 253);  // yes
  EXPECT_EQ(TitleScreen(), screens::kTitleLoaded);
  // The page darkens the title picture.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page.At(5, 470)[i], main_.At(5, 470)[i] >> 1);
  EXPECT_EQ(again.Get(5, 470), main_.Get(5, 470));
  EXPECT_EQ(Live().position, SceneRecord().position);
  EXPECT_EQ(Pixels::Window(), ExpectedScene());

  // The program closing on the load page ends the title.
  SetUp();
  ClickAt(10, kLoad);
  At(20, [] { core::QuitRequested() = 1; });
  EXPECT_EQ(TitleScreen(), screens::kTitleQuit);
  core::QuitRequested() = 0;
}

TEST_F(TitleTest, ExtrasPageCallsTheScreensAndComesBack) {
  // The gallery's top page, whose region 60 leads back to the title, and
  // the music room, which is left as the program closes.
  const Pixels galleryTop = Pixels::Pattern(31), room = Pixels::Pattern(34);
  WritePicture("cgmode01", galleryTop);
  WritePicture("cgmode02", Pixels::Pattern(32));
  Pixels galleryMap(640, 480, {255, 255, 255});
  galleryMap.Rect(500, 400, 100, 30, {60, 0, 0});
  WritePicture("cgmode03", galleryMap);
  WritePicture("music01", room);
  WritePicture("music02", Pixels::Pattern(35));
  WritePicture("music03", Pixels(640, 480, {255, 255, 255}));
  Pixels page, inGallery, lit, inRoom;
  ClickAt(10, kExtras);
  ShotAt(20, page);
  ClickAt(30, kGallery);
  ShotAt(500, inGallery);
  ClickAt(600, 550, 415);
  MoveAt(1500, kReplay);
  ShotAt(1600, lit);
  ClickAt(1700, kMusic);
  ShotAt(2500, inRoom);
  At(2600, [] { core::QuitRequested() = 1; });
  EXPECT_EQ(TitleScreen(), screens::kTitleQuit);
  core::QuitRequested() = 0;
  EXPECT_EQ(page.Get(kEmptyX, kEmptyY), extras_.Get(kEmptyX, kEmptyY));
  EXPECT_EQ(page.Get(kExtras.cx(), kExtras.cy()), extras_.Get(kExtras.cx(), kExtras.cy()));
  EXPECT_EQ(inGallery.Get(kEmptyX, kEmptyY), galleryTop.Get(kEmptyX, kEmptyY));
  EXPECT_EQ(inRoom.Get(kEmptyX, kEmptyY), room.Get(kEmptyX, kEmptyY));
  // After the gallery, which left its own map behind, the page's map and
  // lit picture are loaded again.
  EXPECT_EQ(lit.Get(kReplay.cx(), kReplay.cy()), extrasLit_.Get(kReplay.cx(), kReplay.cy()));
  EXPECT_EQ(lit.Get(kGallery.cx(), kGallery.cy()), extras_.Get(kGallery.cx(), kGallery.cy()));
}

TEST_F(TitleTest, ExtrasBackGoesToTheMainPage) {
  Pixels page;
  ClickAt(10, kExtras);
  ShotAt(40, page);
  ClickAt(50, kBack);
  ClickAt(60, kNewGame);
  EXPECT_EQ(TitleScreen(), screens::kTitleGoOn);
  EXPECT_EQ(page.Get(kEmptyX, kEmptyY), extras_.Get(kEmptyX, kEmptyY));
  // Back went to the main page, where the same place is new game.
  EXPECT_EQ(Pixels(Canvases().work), main_);
}

TEST_F(TitleTest, SceneReplayChoiceMovesTheStoryToItsLabel) {
  const std::string text = std::string("STW(1)\n&") + kReplayLabel + "&\nZHSS()\n";
  Script(text);
  ClickAt(10, kExtras);
  ClickAt(20, kReplay);
  EXPECT_EQ(TitleScreen(), screens::kTitleGoOn);
  EXPECT_EQ(Live().position, static_cast<int32_t>(text.find('&') + 1));  // one CR before it
  EXPECT_STREQ(Live().labelName, kReplayLabel);
  EXPECT_TRUE(Reports().empty());

  // Without the label: reported, and the story stays where it was.
  SetUp();
  Script("STW(1)\n");
  Live().position = 3;
  ClickAt(10, kExtras);
  ClickAt(20, kReplay);
  EXPECT_EQ(TitleScreen(), screens::kTitleGoOn);
  EXPECT_EQ(Live().position, 3);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], " 不存在剧本编号 Ｈシーントップ ");
}

TEST_F(TitleTest, BackFromTheReplayOpensOnTheExtrasPage) {
  ReturnToExtras() = 1;
  state::Store().systemData.TransitionStyle = 0;  // 16 cross-fade steps
  std::vector<Pixels> shots(6);
  for (int k = 0; k < 6; ++k) ShotAt(k == 5 ? 390 : 5 + 75 * k, shots[k]);
  MoveAt(1, kNewGame);  // where the main page has new game
  ClickAt(400, kBack);
  ClickAt(700, kNewGame);
  EXPECT_EQ(TitleScreen(), screens::kTitleGoOn);
  EXPECT_EQ(ReturnToExtras(), 0);
  // The fade goes from the story's picture to the extras page; the main
  // page is never shown and nothing is lit on the way.
  // After the first of the 16 steps the story's picture still shows.
  const Bgr first = shots[0].Get(kEmptyX, kEmptyY), story = before_.Get(kEmptyX, kEmptyY);
  EXPECT_NEAR(first.b, story.b, 16);
  EXPECT_NEAR(first.g, story.g, 16);
  EXPECT_NEAR(first.r, story.r, 16);
  for (const Pixels& s : shots) {
    EXPECT_NE(s.Get(kEmptyX, kEmptyY), main_.Get(kEmptyX, kEmptyY));
    EXPECT_NE(s.Get(kNewGame.cx(), kNewGame.cy()), mainLit_.Get(kNewGame.cx(), kNewGame.cy()));
  }
  EXPECT_EQ(shots[5].Get(kEmptyX, kEmptyY), extras_.Get(kEmptyX, kEmptyY));
  EXPECT_EQ(Pixels(Canvases().work), main_);  // back on the main page at the end
}

TEST_F(TitleTest, RightPressOpensTheSettingsScreen) {
  Pixels settings, after;
  RightAt(10);
  ShotAt(20, settings);
  RightAt(30);
  ShotAt(50, after);
  ClickAt(60, kNewGame);
  EXPECT_EQ(TitleScreen(), screens::kTitleGoOn);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(settings.At(5, 470)[i], main_.At(5, 470)[i] >> 1);
  EXPECT_EQ(after.Get(5, 470), main_.Get(5, 470));

  // The program closing on the settings screen ends the title.
  SetUp();
  ClickAt(10, kExtras);
  RightAt(20);
  At(30, [] { core::QuitRequested() = 1; });
  EXPECT_EQ(TitleScreen(), screens::kTitleQuit);
  core::QuitRequested() = 0;
}

TEST_F(TitleTest, EndsWithoutMemoryOrWhenTheProgramCloses) {
  platform::InjectAllocFailures(1, 1);
  EXPECT_EQ(TitleScreen(), screens::kTitleQuit);
  platform::InjectAllocFailures(0, 0);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "无法创建内存");
  EXPECT_EQ(Pixels(Canvases().screen), before_);  // nothing was drawn

  SetUp();
  At(30, [] { core::QuitRequested() = 1; });
  EXPECT_EQ(TitleScreen(), screens::kTitleQuit);
  core::QuitRequested() = 0;
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
}  // namespace vok::test
