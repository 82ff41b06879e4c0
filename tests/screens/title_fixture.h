// The title screen in-process: its six pictures written as loose files,
// region maps with a few rectangles, input latched at chosen virtual times.
#pragma once
#include <string>

#include "screens/scene_replay.h"
#include "screens/title_screen.h"
#include "script/restore_fixture.h"
#include "script/text_commands.h"

namespace vok::test {

// One choice: its top-left corner and the region number its rectangle gets in the map. The centre
// is half of 100x30 away from the corner, so {40, 40, 10} is hovered and clicked at (90, 55).
struct Box {
  int x, y, region;
  int cx() const { return x + 50; }
  int cy() const { return y + 15; }
};
// 100x30 choices; everything else of a map is 255.
inline constexpr Box kMainBoxes[] = {{40, 40, 10},  {40, 80, 20},  {40, 120, 30},
                                     {40, 160, 40}, {40, 200, 50}, {40, 240, 77}};
// These stand in a column apart from the main page's, so the centre of a main choice reads 255 on
// the extras map.
inline constexpr Box kExtrasBoxes[] = {
    {300, 40, 10}, {300, 80, 20}, {300, 120, 30}, {300, 160, 40}};
inline constexpr Box kNewGame = kMainBoxes[0], kLoad = kMainBoxes[1], kExtras = kMainBoxes[2],
                     kExit = kMainBoxes[3], kContinue = kMainBoxes[4], kUnlisted = kMainBoxes[5];
inline constexpr Box kGallery = kExtrasBoxes[0], kReplay = kExtrasBoxes[1],
                     kMusic = kExtrasBoxes[2], kBack = kExtrasBoxes[3];
inline constexpr int kEmptyX = 600, kEmptyY = 400;  // region 255 on both maps

class TitleTest : public RestoreTest {
 protected:
  // Tests call this again midway to begin a second scenario, so whatever a run changes has to be
  // put back here.
  void SetUp() override {
    RestoreTest::SetUp();
    script::ResetTextCommands();
    screens::ReturnToExtras() = 0;
    // Each picture has its own pattern, so comparing one pixel tells which picture is shown there.
    main_ = Pixels::Pattern(21);
    mainLit_ = Pixels::Pattern(22);
    extras_ = Pixels::Pattern(23);
    extrasLit_ = Pixels::Pattern(24);
    WritePicture("title_01", main_);
    WritePicture("title_02", mainLit_);
    WritePicture("title_06", Map(kMainBoxes));
    WritePicture("title_03", extras_);
    WritePicture("title_04", extrasLit_);
    WritePicture("title_05", Map(kExtrasBoxes));
    // The picture standing before the title opens, on both the canvas and the window.
    before_ = Pixels::Pattern(5);
    before_.Into(Canvases().screen);
    graphics::Present(graphics::kWindowDC, Canvases().screen);
    Pixels::Pattern(6, 1280, 960).Into(Canvases().sheet);
    // Style 0 would cross-fade in 16 steps, and the early clicks and shots of most tests count on
    // the page being up.
    state::Store().systemData.TransitionStyle = 2;
  }
  void TearDown() override {
    screens::ReturnToExtras() = 0;
    RestoreTest::TearDown();
  }
  // The region number goes into the first colour component: region 10 is painted {10, 0, 0}. It
  // must fit in a byte.
  template <size_t N>
  static Pixels Map(const Box (&boxes)[N]) {
    Pixels map(640, 480, {255, 255, 255});
    for (const Box& b : boxes) map.Rect(b.x, b.y, 100, 30, {uint8_t(b.region), 0, 0});
    return map;
  }
  // The box is captured by value because the action runs later, at its virtual time.
  static void ClickAt(uint32_t ms, const Box& b) {
    At(ms, [b] { Click(b.cx(), b.cy()); });
  }
  static void ClickAt(uint32_t ms, int x, int y) {
    At(ms, [x, y] { Click(x, y); });
  }
  static void MoveAt(uint32_t ms, const Box& b) {
    At(ms, [b] { MoveCursor(b.cx(), b.cy()); });
  }
  static void RightAt(uint32_t ms) {
    At(ms, [] { core::Input().rightDown = 1; });
  }
  static int32_t& ReturnToExtras() { return screens::ReturnToExtras(); }
  // The labels of a script text (marks "&name&"), position 0.
  void Script(const std::string& text) {
    // Cleared before loading, so a label of an earlier script cannot be found in this one.
    std::memset(script::ScriptData().labels, 0, sizeof script::ScriptData().labels);
    Load(text);
  }

  Pixels main_, mainLit_, extras_, extrasLit_, before_;
};

}  // namespace vok::test
