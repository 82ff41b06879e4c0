// The system menu in-process: its composition from the registers, the
// slide and the dissolve, the tabs and their pages, each button, and the
// canvases it gives back.
#include "screens/system_menu.h"

#include <gtest/gtest.h>

#include "resources/items.h"
#include "screens/save_pages.h"
#include "screens/settings_screen.h"
#include "script/scene_fixture.h"
#include "script/text_commands.h"

namespace vok::test {
namespace {

using screens::SystemMenu;

class SystemMenuTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    sheet_ = Pixels::Pattern(7, 1280, 960);
    sheet_.Into(Canvases().sheet);
    screen_ = Pixels::Pattern(1);
    work_ = Pixels::Pattern(2);
    background_ = Pixels::Pattern(3);
    overlay_ = Pixels::Pattern(4);
    screen_.Into(Canvases().screen);
    work_.Into(Canvases().work);
    background_.Into(Canvases().background);
    overlay_.Into(Canvases().overlay);
    graphics::Present(graphics::kWindowDC, Canvases().screen);
    menuPicture_ = Pixels::Pattern(5);
    WritePicture("bg_00a", menuPicture_);
    Sd().TransitionStyle = 2;
  }
  state::SystemData& Sd() { return state::Store().systemData; }
  bool ShowsSheet(const Pixels& shot, int x, int y, int sx, int sy) {
    return shot.Get(x, y) == sheet_.Get(sx, sy);
  }
  bool Darkened(const Pixels& shot, int x, int y) {
    for (int i = 0; i < 3; ++i)
      if (shot.At(x, y)[i] != screen_.At(x, y)[i] >> 1) return false;
    return true;
  }
  // Digit d drawn opaque at (x, y).
  bool ShowsDigit(const Pixels& shot, int x, int y, int d) {
    return ShowsSheet(shot, x + 6, y + 9, 516 + 15 * d + 6, 704 + 9);
  }
  static void RightAt(uint32_t ms) {
    At(ms, [] { core::Input().rightDown = 1; });
  }
  static void ClickAt(uint32_t ms, int x, int y) {
    At(ms, [x, y] { Click(x, y); });
  }
  void ExpectCanvasesBack() {
    EXPECT_EQ(Pixels(Canvases().screen), screen_);
    EXPECT_EQ(Pixels(Canvases().work), work_);
    EXPECT_EQ(Pixels(Canvases().overlay), overlay_);
    EXPECT_EQ(Pixels(Canvases().background), background_);
    EXPECT_EQ(Pixels::Window(), screen_);
  }
  Pixels sheet_, screen_, work_, background_, overlay_, menuPicture_;
};

TEST_F(SystemMenuTest, StatusPageShowsTheRegistersOverTheDarkenedPicture) {
  R(11) = 7;
  R(1) = 42;
  R(100) = 35;   // three marks
  R(250) = -10;  // one mark: signed division
  R(300) = 55;   // five
  Pixels shot;
  // The shot has to come before the right press at 10, which closes the menu and puts the scene
  // back.
  ShotAt(3, shot);
  RightAt(10);
  EXPECT_EQ(SystemMenu(), 1);
  EXPECT_TRUE(Darkened(shot, 5, 5));
  EXPECT_TRUE(Darkened(shot, 600, 300));
  // The buttons in their normal looks, the return-to-title button.
  EXPECT_TRUE(ShowsSheet(shot, 50, 410, 4, 199));
  EXPECT_TRUE(ShowsSheet(shot, 590, 436, 536, 225));
  EXPECT_TRUE(ShowsSheet(shot, 200, 450, 566, 266));
  // Heading numbers: 7 without its tens, 42.
  EXPECT_TRUE(ShowsDigit(shot, 114, 55, 7));
  // A number below ten leaves its tens place empty; a leading 0 at x 100 would be wrong.
  EXPECT_FALSE(ShowsDigit(shot, 100, 55, 0));
  EXPECT_TRUE(ShowsDigit(shot, 149, 55, 4));
  EXPECT_TRUE(ShowsDigit(shot, 163, 55, 2));
  // Tabs of page 0 in mode 0, panel 1's portrait.
  EXPECT_TRUE(ShowsSheet(shot, 75, 100, 845, 8));
  EXPECT_TRUE(ShowsSheet(shot, 280, 100, 847, 134));
  EXPECT_TRUE(ShowsSheet(shot, 75, 140, 5, 708));
  // Marks 26 pixels apart.
  auto mark = [&](int x, int y, int iconX) {
    return ShowsSheet(shot, x + 5, y + 5, iconX + 5, 685);
  };
  // Three marks take indexes 0 to 2, so the one at x 174 + 52 = 226 must be there and the next, at
  // x 252, must not.
  EXPECT_TRUE(mark(174 + 2 * 26, 189, 277));
  EXPECT_FALSE(mark(174 + 3 * 26, 189, 277));
  EXPECT_TRUE(mark(174, 277, 301));
  EXPECT_FALSE(mark(200, 277, 301));
  // Five marks end at index 4, x 424 + 104 = 528.
  EXPECT_TRUE(mark(424 + 4 * 26, 189, 349));
  EXPECT_FALSE(mark(174, 365, 325));  // register 200 is 0
  ExpectCanvasesBack();
}

// The sheet has digit cells 0 to 9 only: values outside 0..99 are held to
// that range, as on the save pages, rather than picking cells beside them.
TEST_F(SystemMenuTest, HeadingNumbersOutsideTwoDigitsAreHeldToTheRange) {
  const struct {
    int32_t value;
    int tens;  // -1: no tens drawn
    int units;
  } cases[] = {
      {-7, -1, 0}, {100, 9, 9}, {123456, 9, 9}, {INT32_MAX, 9, 9}, {INT32_MIN, -1, 0},
  };
  for (const auto& c : cases) {
    screen_.Into(Canvases().screen);
    graphics::Present(graphics::kWindowDC, Canvases().screen);
    R(11) = c.value;
    R(1) = c.value;
    Pixels shot;
    ShotAt(3, shot);
    RightAt(10);
    EXPECT_EQ(SystemMenu(), 1) << c.value;
    for (int x : {100, 149}) {
      if (c.tens >= 0) {
        EXPECT_TRUE(ShowsDigit(shot, x, 55, c.tens)) << c.value;
      } else {
        EXPECT_FALSE(ShowsDigit(shot, x, 55, 0)) << c.value;
      }
      EXPECT_TRUE(ShowsDigit(shot, x + 14, 55, c.units)) << c.value;
    }
  }
}

TEST_F(SystemMenuTest, SlidesTheBarsInWithStyleZeroAndIsShownAtOnceWithStyleTwo) {
  Sd().TransitionStyle = 0;
  Pixels first, composed;
  ShotAt(5, first);  // first slide step: the bar at y = 466
  RightAt(600);
  ShotAt(590, composed);
  const uint32_t start = platform::TickCount();
  EXPECT_EQ(SystemMenu(), 1);
  // The opening lasts at least 31 * 11 + 8 * 21 = 509 ms. The shot at 590 therefore sees the
  // finished menu, and the press at 600 comes after it.
  EXPECT_GE(platform::TickCount() - start, 31u * 11 + 8 * 21);
  // The same sheet pixel is found at y 410 once the menu is composed, so at this step the button
  // bar is 60 pixels below its resting place.
  EXPECT_TRUE(ShowsSheet(first, 50, 470, 4, 199));
  EXPECT_TRUE(ShowsSheet(first, 50, 10, 1045, 280));  // heading at y = -18
  // Between the bars the scene is still at full brightness; the darkening is not there yet at the
  // first slide step.
  EXPECT_EQ(first.Get(50, 300), screen_.Get(50, 300));
  EXPECT_TRUE(Darkened(composed, 5, 5));
  EXPECT_TRUE(ShowsSheet(composed, 50, 410, 4, 199));
  ExpectCanvasesBack();

  // SetUp puts style 2 and the untouched canvases back, so the second half does not inherit style
  // 0 or the first menu's events.
  SetUp();
  ShotAt(2, composed);
  RightAt(5);
  EXPECT_EQ(SystemMenu(), 1);
  EXPECT_TRUE(Darkened(composed, 5, 5));
  EXPECT_TRUE(ShowsSheet(composed, 50, 410, 4, 199));
}

TEST_F(SystemMenuTest, HoverLightsTheButtonUnderTheCursor) {
  Pixels shot;
  // The move needs a pass of the menu before it shows, hence the shot 5 ms later.
  At(5, [] { MoveCursor(200, 420); });
  ShotAt(10, shot);
  RightAt(15);
  EXPECT_EQ(SystemMenu(), 1);
  EXPECT_TRUE(ShowsSheet(shot, 150, 410, 102, 231));  // save, hover
  EXPECT_TRUE(ShowsSheet(shot, 50, 410, 4, 199));     // view, normal
}

TEST_F(SystemMenuTest, SecondTabShowsItemsOrProgressAndModeTwoHasNone) {
  // The owned items are numbers 2 and 5, yet their boxes are expected in the first two places, at
  // x 30 and 225. Owned items are packed without gaps, and the third place at x 420 stays empty.
  Live().itemOwned[2] = 1;
  Live().itemOwned[5] = 1;
  Pixels shot;
  ClickAt(5, 300, 110);
  ShotAt(10, shot);
  ClickAt(15, 100, 110);  // back to page 0
  Pixels back;
  ShotAt(20, back);
  RightAt(25);
  EXPECT_EQ(SystemMenu(), 1);
  EXPECT_TRUE(ShowsSheet(shot, 75, 100, 845, 50));   // first tab, page 1
  EXPECT_TRUE(ShowsSheet(shot, 280, 100, 847, 92));  // second tab, page 1 mode 0
  EXPECT_TRUE(ShowsSheet(shot, 30, 140, 2, 327));    // first item box
  EXPECT_TRUE(ShowsSheet(shot, 225, 140, 2, 327));   // second item box
  EXPECT_FALSE(ShowsSheet(shot, 420, 140, 2, 327));  // no third item
  EXPECT_FALSE(ShowsSheet(shot, 75, 140, 5, 708));   // no portrait
  EXPECT_TRUE(ShowsSheet(back, 75, 140, 5, 708));

  // Mode 1: the progress picture and the count up to register 30.
  for (int n : {37, 100}) {
    SCOPED_TRACE(n);
    SetUp();
    Live().menuMode = 1;
    R(30) = n;
    ClickAt(5, 300, 110);
    // The count takes at least 10 ms a point, so the shot waits for its end: at 390 ms for 37 and
    // 1020 ms for 100. Shot earlier, it would show a smaller number.
    ShotAt(n * 10 + 20, shot);
    RightAt(n * 10 + 25);
    const uint32_t start = platform::TickCount();
    EXPECT_EQ(SystemMenu(), 1);
    EXPECT_GE(platform::TickCount() - start, uint32_t(n * 10));
    EXPECT_TRUE(ShowsSheet(shot, 280, 100, 847, 176));  // second tab, page 1 mode 1
    EXPECT_TRUE(ShowsSheet(shot, 130, 150, 845, 448));  // progress picture
    if (n == 37) {
      // The number is aligned to the right with digits 13 pixels apart: units at x 478, tens at
      // 465, hundreds at 452.
      EXPECT_TRUE(ShowsDigit(shot, 465, 163, 3));
      EXPECT_TRUE(ShowsDigit(shot, 478, 163, 7));
      // The bar grows by 3 pixels a point, so at 37 the sampled place is x 150 + 111 = 261.
      EXPECT_TRUE(ShowsSheet(shot, 150 + 3 * 37, 160, 399, 684));
    } else {
      EXPECT_TRUE(ShowsDigit(shot, 452, 163, 1));
      EXPECT_TRUE(ShowsDigit(shot, 465, 163, 0));
      EXPECT_TRUE(ShowsDigit(shot, 478, 163, 0));
    }
  }

  // Mode 2: the second tab is neither drawn nor clickable.
  SetUp();
  Live().menuMode = 2;
  ClickAt(5, 300, 110);
  ShotAt(10, shot);
  RightAt(15);
  EXPECT_EQ(SystemMenu(), 1);
  // Where the tab would be there is only the darkened picture, and the portrait below shows that
  // the click did not change the page.
  EXPECT_TRUE(Darkened(shot, 280, 100));
  EXPECT_TRUE(ShowsSheet(shot, 75, 140, 5, 708));
}

TEST_F(SystemMenuTest, ItemNamesAreWrittenInTheItemFontAndTheMessageFontComesBack) {
  CreateFonts();
  Live().fontSize = 24;
  Live().fontWeight = 8;
  std::memcpy(Live().faceName, graphics::kFaceHeiti, sizeof graphics::kFaceHeiti);
  const state::SceneState before = Live();
  Live().itemOwned[0] = 1;
  // "刀" in code page 936.
  std::memcpy(resources::Items()[0].name, "\xB5\xB6", 3);
  Pixels shot;
  ClickAt(5, 300, 110);
  ShotAt(10, shot);
  RightAt(15);
  EXPECT_EQ(SystemMenu(), 1);
  int white = 0;
  for (int y = 141; y < 161; ++y)
    for (int x = 38; x < 54; ++x) white += shot.Get(x, y) == Bgr{255, 255, 255};
  EXPECT_GT(white, 5);
  for (int y = 141; y < 161; ++y) EXPECT_NE(shot.Get(60, y), (Bgr{255, 255, 255}));
  EXPECT_EQ(Live().charStep, before.charStep);
  EXPECT_EQ(Live().fontHeight, before.fontHeight);
  EXPECT_EQ(Live().fontDescent, before.fontDescent);
  const platform::TextMetrics tm = platform::GetTextMetrics(*Canvases().screen.font);
  EXPECT_EQ(tm.height, before.fontHeight);
}

TEST_F(SystemMenuTest, ViewShowsTheSceneUntilAPress) {
  Pixels viewing, after;
  ClickAt(5, 60, 420);
  ShotAt(10, viewing);
  // This press only ends the viewing. The menu comes back, and the right press at 25 is still
  // needed to close it.
  ClickAt(15, 300, 300);
  ShotAt(20, after);
  RightAt(25);
  EXPECT_EQ(SystemMenu(), 1);
  EXPECT_EQ(viewing, background_);
  EXPECT_TRUE(Darkened(after, 5, 5));
}

TEST_F(SystemMenuTest, SkipSetsAutoSkipAndCloses) {
  // No right press is queued, so the call returns only if the button itself closes the menu.
  ClickAt(5, 500, 420);
  EXPECT_EQ(SystemMenu(), 1);
  EXPECT_EQ(core::Input().autoSkip, 1);
  ExpectCanvasesBack();
}

TEST_F(SystemMenuTest, SaveAndLoadPagesAreOpenedThroughTheirSteps) {
  // Slot 6 holds a scene whose register 20 reads 20.
  state::SceneState record = Live();
  record.registers[20] = 20;
  record.inUse = 1;
  state::Store().slots[6] = record;
  const screens::SlotBox six = screens::SlotBoxOf(6);
  Pixels onSavePage, onLoadPage;
  ClickAt(5, 200, 420);  // save
  ShotAt(50, onSavePage);
  RightAt(100);            // the save page closes, the menu stays
  ClickAt(200, 300, 420);  // load
  ShotAt(250, onLoadPage);
  ClickAt(300, six.x + 150, six.y + 30);
  ClickAt(400, 288, 253);  // yes
  EXPECT_EQ(SystemMenu(), 255);
  EXPECT_EQ(R(20), 20);
  EXPECT_FALSE(onSavePage == onLoadPage);  // each page its own title
  // After a load the canvases keep the restored scene.
  EXPECT_NE(Pixels(Canvases().screen), screen_);
  EXPECT_EQ(Pixels::Window(), Pixels(Canvases().screen));

  // The load page closed: the menu goes on.
  SetUp();
  ClickAt(5, 300, 420);
  RightAt(100);
  RightAt(200);
  EXPECT_EQ(SystemMenu(), 1);
  ExpectCanvasesBack();

  // The program closing on the save page ends the menu.
  SetUp();
  ClickAt(5, 200, 420);
  At(100, [] { core::QuitRequested() = 1; });
  EXPECT_EQ(SystemMenu(), 0);
  core::QuitRequested() = 0;
  ExpectCanvasesBack();
}

TEST_F(SystemMenuTest, SettingsButtonOpensThePlainSettingsScreen) {
  Pixels shot;
  ClickAt(5, 380, 420);
  ShotAt(10, shot);
  RightAt(15);
  // The first right press closes the settings screen and returns to the menu; this second one
  // closes the menu.
  RightAt(25);
  EXPECT_EQ(SystemMenu(), 1);
  EXPECT_TRUE(ShowsSheet(shot, 225, 40, 846, 256));    // the settings heading
  EXPECT_FALSE(ShowsSheet(shot, 200, 450, 566, 338));  // no return-to-start button
  ExpectCanvasesBack();
}

TEST_F(SystemMenuTest, ReplayOrRegister777OpenTheSettingsWithTheirReturnButton) {
  for (int which : {0, 1}) {
    SetUp();
    if (which == 0) script::ReplayActive() = 1;
    if (which == 1) R(777) = 3;
    Pixels shot;
    ShotAt(5, shot);
    // One right press is enough here, because the settings screen opens in place of the menu and
    // not on top of it.
    RightAt(10);
    EXPECT_EQ(SystemMenu(), 1);
    EXPECT_TRUE(ShowsSheet(shot, 200, 450, 566, 338));
    EXPECT_FALSE(ShowsSheet(shot, 50, 410, 4, 199));
  }
  SetUp();
  R(777) = 1;
  Fresh("X\n&\x8F\x89\x8A\xFA\x90\xDD\x92\xE8&\nY");
  ClickAt(5, 200, 450);
  // 255 tells the caller that the story has moved, the same result as after a load.
  EXPECT_EQ(SystemMenu(), 255);
  EXPECT_EQ(Live().position, 3);
}

TEST_F(SystemMenuTest, ReturnToTitleJumpsToTheStartLabel) {
  Fresh("X\n&\x8F\x89\x8A\xFA\x90\xDD\x92\xE8&\nY");
  ClickAt(5, 300, 455);
  EXPECT_EQ(SystemMenu(), 255);
  EXPECT_EQ(Live().position, 3);
  EXPECT_EQ(core::Input().confirmAnswer, 1);
  ExpectCanvasesBack();

  // No such label: reported, the story stays where it was, 255 all the same.
  SetUp();
  Fresh("X\nY");
  Live().position = 1;
  ClickAt(5, 300, 455);
  EXPECT_EQ(SystemMenu(), 255);
  EXPECT_EQ(Live().position, 1);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find("不存在剧本编号"), std::string::npos);
}

TEST_F(SystemMenuTest, QuitAndNoMemory) {
  for (int style : {0, 2}) {
    SetUp();
    Sd().TransitionStyle = style;
    At(40, [] { core::QuitRequested() = 1; });
    EXPECT_EQ(SystemMenu(), 0);
    ExpectCanvasesBack();
  }
  SetUp();
  platform::InjectAllocFailures(2, 1);
  EXPECT_EQ(SystemMenu(), 0);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "无法创建内存");
  EXPECT_EQ(Pixels(Canvases().overlay), overlay_);
  EXPECT_EQ(Pixels(Canvases().screen), screen_);
}

TEST_F(SystemMenuTest, InstalledAsTheRightButtonMenuOfTheTextWaits) {
  EXPECT_EQ(script::OpenSystemMenu(), 1);  // no menu: nothing happens
  screens::InstallSystemMenu();
  ClickAt(5, 500, 420);  // skip
  EXPECT_EQ(script::OpenSystemMenu(), 1);
  // The result is 1 with and without a menu; only autoSkip shows that the installed menu really
  // ran.
  EXPECT_EQ(core::Input().autoSkip, 1);
}

}  // namespace
}  // namespace vok::test
