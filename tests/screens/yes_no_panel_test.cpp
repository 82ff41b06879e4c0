// ConfirmYesNo: the answers, the picture it shows, and the canvases as it
// found them.
#include "screens/yes_no_panel.h"

#include "script/restore_fixture.h"

namespace vok::test {
namespace {

// Plays timed input against a modal yes/no panel and checks the answer it returns, the picture it
// shows and what it leaves behind. The fixture gives the screen canvas, the work canvas and the
// window three different pictures, so mixing them up fails a comparison. Input is queued with At
// or ShotAt before ConfirmYesNo is called, because the call returns only once it has an answer.
// The answers are 0 for yes, 1 for no and 255 when the program is closing.
constexpr int kYesX = 288, kYesY = 253, kNoX = 353, kNoY = 253;

class YesNoPanel : public RestoreTest {
 protected:
  void SetUp() override {
    RestoreTest::SetUp();
    Pixels sheet = Sheet();
    sheet.Rect(519, 611, 162, 48, {0, 200, 0});  // the panel
    // The bottom-left pixel of the panel picture, 611 + 48 - 1 = 658; its colour is the
    // transparent one.
    sheet.Set(519, 658, {9, 9, 9});              // its key pixel
    sheet.Rect(519, 659, 34, 22, {250, 0, 0});   // yes, lit
    sheet.Rect(555, 659, 34, 22, {0, 0, 250});   // no, lit
    sheet.Into(Canvases().sheet);
    screen_ = Pixels::Pattern(3);
    work_ = Pixels::Pattern(4);
    shown_ = Pixels::Pattern(5);
    shown_.Into(Canvases().screen);
    // Has to happen before the screen canvas is overwritten below, so that only the window still
    // holds shown_.
    graphics::Present(graphics::kWindowDC, Canvases().screen);  // the window shows this
    screen_.Into(Canvases().screen);
    work_.Into(Canvases().work);
  }
  void ExpectCanvasesAsBefore() {
    EXPECT_EQ(Pixels(Canvases().screen), screen_);
    EXPECT_EQ(Pixels(Canvases().work), work_);
    EXPECT_EQ(Pixels::Window(), screen_);
  }
  Pixels screen_, work_, shown_;
};

TEST_F(YesNoPanel, AnswersByTheButtonPressed) {
  struct Case {
    int x, y, answer;
  };
  // The last two points are the extreme ones inside: yes starts at (271, 242), so (272, 243)
  // counts, and no ends at (370, 264), so (369, 263) counts.
  for (Case c :
       {Case{kYesX, kYesY, 0}, Case{kNoX, kNoY, 1}, Case{272, 243, 0}, Case{369, 263, 1}}) {
    SetUp();
    At(30, [c] { Click(c.x, c.y); });
    EXPECT_EQ(screens::ConfirmYesNo(), c.answer) << c.x << "," << c.y;
    ExpectCanvasesAsBefore();
  }
}

TEST_F(YesNoPanel, ShowsTheDarkenedWindowPictureAndLightsTheButtonUnderTheCursor) {
  Pixels idle, overYes, overNo;
  ShotAt(10, idle);
  At(20, [] { MoveCursor(kYesX, kYesY); });
  ShotAt(30, overYes);
  At(40, [] { MoveCursor(kNoX, kNoY); });
  ShotAt(50, overNo);
  At(60, [] { Click(kNoX, kNoY); });
  EXPECT_EQ(screens::ConfirmYesNo(), 1);

  Pixels darkened = shown_;
  for (uint8_t& b : darkened.bytes) b = uint8_t((b * 128) >> 8);
  Pixels expected = darkened;
  // The panel is centred: (640 - 162) / 2 = 239 and (480 - 48) / 2 = 216.
  expected.Rect(239, 216, 162, 48, {0, 200, 0});
  expected.Set(239, 263, darkened.Get(239, 263));  // the key pixel of the panel
  EXPECT_EQ(idle, expected) << idle.FirstDifference(expected);
  Pixels yes = expected;
  yes.Rect(271, 242, 34, 22, {250, 0, 0});
  EXPECT_EQ(overYes, yes) << overYes.FirstDifference(yes);
  Pixels no = expected;
  no.Rect(336, 242, 34, 22, {0, 0, 250});
  EXPECT_EQ(overNo, no) << overNo.FirstDifference(no);
}

TEST_F(YesNoPanel, PressesOutsideTheButtonsStayLatchedUntilTheEnd) {
  // On the edge of the yes rectangle and outside the panel: not inside.
  int latched = -1;
  At(10, [] { Click(271, 250); });
  At(20, [&latched] { latched = core::Input().leftDown; });
  At(30, [] { core::Input().rightDown = 1; });
  At(40, [] { MoveCursor(kYesX, kYesY); });
  At(50, [] { Press(kYesX, kYesY); });
  EXPECT_EQ(screens::ConfirmYesNo(), 0);
  EXPECT_EQ(latched, 1);
  EXPECT_EQ(core::Input().leftDown, 0);
  EXPECT_EQ(core::Input().rightDown, 0);
}

TEST_F(YesNoPanel, ClosingProgramEndsThePanelWith255) {
  At(25, [] { core::QuitRequested() = 1; });
  EXPECT_EQ(screens::ConfirmYesNo(), 255);
  core::QuitRequested() = 0;
  ExpectCanvasesAsBefore();
}

TEST_F(YesNoPanel, WithoutMemoryTheAnswerIsNo) {
  for (int skip : {0, 1}) {
    SetUp();
    // The first pass fails the first allocation, the second pass the one after it; both must give
    // the same result.
    platform::InjectAllocFailures(skip, 1);
    Press(kYesX, kYesY);  // a press waiting in the latch is not an answer
    MoveCursor(kYesX, kYesY);
    EXPECT_EQ(screens::ConfirmYesNo(), 1);
    EXPECT_EQ(Reports(), std::vector<std::string>{"无法创建内存"});
    EXPECT_EQ(Pixels(Canvases().screen), screen_);
    EXPECT_EQ(Pixels(Canvases().work), work_);
    EXPECT_EQ(Pixels::Window(), shown_);  // nothing drawn
  }
}

}  // namespace
}  // namespace vok::test
