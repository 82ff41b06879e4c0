// The screen framework: reveal transitions by TransitionStyle, the cell
// dissolve, region maps and the backup blocks of entering and leaving.
#include "screens/framework.h"

#include <gtest/gtest.h>

#include "script/scene_fixture.h"

namespace vok::test {
namespace {

// Keeps the three starting pictures as members, so a test can tell from a canvas's contents alone
// which picture ended up there.
class FrameworkTest : public SceneTest {
 protected:
  state::SystemData& Sd() { return state::Store().systemData; }
  // Three distinct pictures in screen, work and background.
  void ThreePictures() {
    a_ = Pixels::Pattern(1);
    b_ = Pixels::Pattern(2);
    c_ = Pixels::Pattern(3);
    a_.Into(Canvases().screen);
    b_.Into(Canvases().work);
    c_.Into(Canvases().background);
  }
  Pixels a_, b_, c_;
};

TEST_F(FrameworkTest, RevealTakesTheTimeOfItsStyleAndEndsWithThreeEqualCanvases) {
  struct Case {
    int style;
    // The lower bound is inclusive and the upper one exclusive, in simulated milliseconds. Style 0
    // must take 336 to 367 ms and style 1 408 to 423 ms, while styles 2 and 7 must not move the
    // clock at all.
    uint32_t atLeast, below;
  } cases[] = {{0, 16 * 21, 16 * 23}, {1, 8 * 51, 8 * 53}, {2, 0, 1}, {7, 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    // Called again for each case, because the case before has left all three canvases equal to c_
    // and a reveal from there would prove nothing.
    SetUp();
    ThreePictures();
    Sd().TransitionStyle = k.style;
    const uint32_t start = platform::TickCount();
    EXPECT_EQ(screens::RevealBackground(), 1);
    const uint32_t took = platform::TickCount() - start;
    EXPECT_GE(took, k.atLeast);
    EXPECT_LT(took, k.below);
    EXPECT_EQ(Pixels(Canvases().screen), c_);
    EXPECT_EQ(Pixels(Canvases().work), c_);
    EXPECT_EQ(Pixels(Canvases().background), c_);
    EXPECT_EQ(Pixels::Window(), c_);
  }
}

TEST_F(FrameworkTest, FastForwardDoesNotShortenTheReveal) {
  for (int style : {0, 1}) {
    SetUp();
    ThreePictures();
    Sd().TransitionStyle = style;
    // With skipping on, the lower bounds stay those of the unhurried reveal: 336 ms for the
    // cross-fade and 408 ms for the dissolve.
    core::Input().skipActive = 1;
    const uint32_t start = platform::TickCount();
    EXPECT_EQ(screens::RevealBackground(), 1);
    EXPECT_GE(platform::TickCount() - start, style == 0 ? 16u * 21 : 8u * 51);
  }
}

TEST_F(FrameworkTest, CrossFadeStepsBlendBackgroundOverWork) {
  ThreePictures();
  Sd().TransitionStyle = 0;
  Pixels shot;
  ShotAt(30, shot);  // inside the second step: alpha 32
  EXPECT_EQ(screens::RevealBackground(), 1);
  for (auto [x, y] : {std::pair{0, 0}, {333, 222}, {639, 479}}) {
    for (int i = 0; i < 3; ++i) {
      // The shift rounds down, so the match is exact. A background byte of 200 over a work byte of
      // 100 gives (6400 + 22400) >> 8 = 112.
      const int want = (c_.At(x, y)[i] * 32 + b_.At(x, y)[i] * (256 - 32)) >> 8;
      EXPECT_EQ(shot.At(x, y)[i], want) << x << "," << y;
    }
  }
}

TEST_F(FrameworkTest, DissolveStartsFromWhatTheScreenShows) {
  ThreePictures();
  Sd().TransitionStyle = 1;
  Pixels shot;
  ShotAt(30, shot);  // after the first step only
  EXPECT_EQ(screens::RevealBackground(), 1);
  // Step 1 takes (0, 0) and (2, 2) of each cell from the background.
  EXPECT_EQ(shot.Get(4, 8), c_.Get(4, 8));
  EXPECT_EQ(shot.Get(6, 10), c_.Get(6, 10));
  // Pixels not yet copied must show a_, the old screen, and not b_ from work. Within its 4x4 cell
  // (5, 8) is position (1, 0) and (7, 11) is (3, 3), both of which come in later steps.
  EXPECT_EQ(shot.Get(5, 8), a_.Get(5, 8));
  EXPECT_EQ(shot.Get(7, 11), a_.Get(7, 11));
}

TEST_F(FrameworkTest, CellDissolveCoversEveryPixelInEightStepsInItsOrder) {
  Pixels from = Pixels::Pattern(4), to = Pixels::Pattern(5);
  // The views share the pixels of from and to, so each step's result can be read back through
  // from.
  graphics::Canvas f = from.View(), t = to.View();
  // After step s exactly the positions 0 .. 2s + 1 of the order are copied.
  const int order[16][2] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 1}, {3, 3}, {3, 1}, {1, 3},
                            {2, 1}, {0, 3}, {2, 3}, {0, 1}, {3, 0}, {1, 2}, {1, 0}, {3, 2}};
  for (int s = 0; s < 8; ++s) {
    screens::CellDissolveStep(f, t, s);
    for (int e = 0; e < 16; ++e) {
      // The last 4x4 cell of the canvas, which a loop stopping one cell short at the right or
      // bottom edge would miss.
      const int x = 636 + order[e][0], y = 476 + order[e][1];
      // Checks both directions: positions due by now are copied and later ones are not. Step 0
      // covers entries 0 and 1, and step 7 reaches entry 15.
      EXPECT_EQ(from.Get(x, y) == to.Get(x, y), e <= 2 * s + 1) << "step " << s << " entry " << e;
    }
  }
  // The loop above looked at one cell only; this compares the whole picture.
  EXPECT_EQ(from, to);
}

TEST_F(FrameworkTest, QuitDuringRevealStopsWithoutTheFinalCopies) {
  for (int style : {0, 1}) {
    SetUp();
    ThreePictures();
    Sd().TransitionStyle = style;
    // At 45 ms the reveal is still running in both styles, and the dissolve is still waiting out
    // its first step.
    At(45, [] { core::QuitRequested() = 1; });
    const uint32_t start = platform::TickCount();
    EXPECT_EQ(screens::RevealBackground(), 0);
    // Allows 5 ms after the request, so a wait already under way has to be cut short too.
    EXPECT_LT(platform::TickCount() - start, 50u);
    EXPECT_EQ(Pixels(Canvases().work), b_);
    // The screen may hold a half-finished mix, so the test only rules out the completed picture.
    EXPECT_NE(Pixels(Canvases().screen), c_);
  }
}

TEST_F(FrameworkTest, RegionUnderCursorReadsTheBlueByteAndZeroOutside) {
  // The map is filled with 255 so that a 0 can only mean that the cursor is off the canvas.
  Pixels map(640, 480, {255, 0, 0});
  map.Rect(100, 100, 50, 20, {30, 7, 9});
  map.Into(Canvases().overlay);
  MoveCursor(120, 110);
  EXPECT_EQ(screens::RegionUnderCursor(Canvases().overlay), 30);
  MoveCursor(10, 10);
  EXPECT_EQ(screens::RegionUnderCursor(Canvases().overlay), 255);
  MoveCursor(-5, 10);
  EXPECT_EQ(screens::RegionUnderCursor(Canvases().overlay), 0);
  MoveCursor(700, 10);
  EXPECT_EQ(screens::RegionUnderCursor(Canvases().overlay), 0);

  // The highlight copies the lit picture only where the map holds r.
  Pixels lit = Pixels::Pattern(9), screen = Pixels::Pattern(8);
  lit.Into(Canvases().transition);
  screen.Into(Canvases().screen);
  screens::HighlightRegion(Canvases().transition, Canvases().overlay, 30);
  Pixels got(Canvases().screen);
  EXPECT_EQ(got.Get(100, 100), lit.Get(100, 100));
  // The box covers x 100 to 149 and y 100 to 119, so this is its last pixel; the two checks below
  // sit just outside its right and left edges.
  EXPECT_EQ(got.Get(149, 119), lit.Get(149, 119));
  EXPECT_EQ(got.Get(150, 119), screen.Get(150, 119));
  EXPECT_EQ(got.Get(99, 100), screen.Get(99, 100));
}

TEST_F(FrameworkTest, EnteringAndLeavingGiveTheCallerItsCanvasesBack) {
  ThreePictures();
  Pixels t = Pixels::Pattern(6);
  t.Into(Canvases().transition);
  Sd().TransitionStyle = 2;
  screens::CanvasBackups backups;
  ASSERT_EQ(screens::EnterScreen(backups), 1);
  EXPECT_EQ(Pixels(Canvases().work), a_);  // the reveal starts from what is shown
  // Stands in for what a screen draws while it is open. These are the two canvases LeaveScreen has
  // to restore.
  Pixels::Pattern(11).Into(Canvases().background);
  Pixels::Pattern(12).Into(Canvases().transition);
  // Leaves both buttons latched, to show that a press made in the screen does not reach the
  // caller.
  Press(5, 5);
  core::Input().rightDown = 1;
  EXPECT_EQ(screens::LeaveScreen(backups, 0), 1);
  EXPECT_EQ(backups.blocks[0], nullptr);
  EXPECT_EQ(Pixels(Canvases().background), c_);
  EXPECT_EQ(Pixels(Canvases().transition), t);
  EXPECT_EQ(Pixels(Canvases().screen), c_);  // the caller's background revealed
  EXPECT_EQ(Pixels::Window(), c_);
  EXPECT_EQ(core::Input().leftDown, 0);
  EXPECT_EQ(core::Input().rightDown, 0);
}

TEST_F(FrameworkTest, LeavingWhileClosingRestoresWithoutTheReveal) {
  ThreePictures();
  // A cross-fade would need at least 336 ms, so the zero elapsed time below proves that no reveal
  // ran.
  Sd().TransitionStyle = 0;
  screens::CanvasBackups backups;
  ASSERT_EQ(screens::EnterScreen(backups), 1);
  Pixels::Pattern(11).Into(Canvases().background);
  const uint32_t start = platform::TickCount();
  EXPECT_EQ(screens::LeaveScreen(backups, 1), 1);
  EXPECT_EQ(platform::TickCount() - start, 0u);
  EXPECT_EQ(Pixels(Canvases().background), c_);
  // The caller's background is back in its canvas, but the screen keeps the picture it showed on
  // entering.
  EXPECT_EQ(Pixels(Canvases().screen), a_);
}

TEST_F(FrameworkTest, NoMemoryForTheBlocksIsReportedAndTouchesNoCanvas) {
  for (int skip : {0, 1}) {
    SetUp();
    ThreePictures();
    // Lets skip allocations through and then fails one, so the two rounds fail the first and the
    // second block. In the second round the block already obtained must be given up as well.
    platform::InjectAllocFailures(skip, 1);
    screens::CanvasBackups backups;
    EXPECT_EQ(screens::EnterScreen(backups), 0);
    EXPECT_EQ(backups.blocks[0], nullptr);
    EXPECT_EQ(backups.blocks[1], nullptr);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], "无法创建内存");
    // EnterScreen copies the screen into work on success, so an unchanged b_ shows that it gave up
    // before touching the canvases.
    EXPECT_EQ(Pixels(Canvases().work), b_);
    // Switches the injection off, so that no failure is left over for the next round.
    platform::InjectAllocFailures(0, 0);
  }
}

}  // namespace
}  // namespace vok::test
