// MW, MGP, MSP, MI, MC, SEGS and SEP: waits, cursor reads, hit maps, polled
// rectangles and the choice buttons with their highlight and blinking.
#include "script/choice_commands.h"

#include <string>

#include "scene_fixture.h"
#include "script/screens_above.h"
#include "script/text_commands.h"

namespace vok::test {
namespace {

// Runs single script statements that wait for or react to the mouse, and checks the milliseconds
// they took, the registers they wrote, the input latches they left and the pictures they drew.
// Input is queued with At before the statement starts, since the statement blocks until something
// ends it. The fixture replaces the system menu with a counting stub whose answer decides how a
// right press ends a wait: 1 goes on waiting, 255 ends the statement and 0 ends the script thread.
// Sep builds on it with four laid-out buttons. Tests with several cases call SetUp again to start
// each one fresh.
class ChoiceCommands : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    script::Screens().systemMenu = nullptr;
    menuCalls = 0;
    menuAnswer = 1;
  }
  void TearDown() override {
    // The hook is global, so a stub left in place would still be there for whatever runs next.
    script::Screens().systemMenu = nullptr;
    SceneTest::TearDown();
  }
  static void UseMenu(int answer) {
    menuAnswer = answer;
    // The lambda reads menuAnswer on each call instead of capturing it, so a test can change the
    // answer between two right presses.
    script::Screens().systemMenu = [] {
      ++menuCalls;
      return menuAnswer;
    };
  }
  static void RightPress() { core::Input().rightDown = 1; }
  static inline int menuCalls = 0;
  static inline int menuAnswer = 1;
};

TEST_F(ChoiceCommands, MwEndsOnAClickOrFastForwardAndOpensTheMenuOnARightPress) {
  // Without a menu the right press is consumed and the wait goes on.
  At(10, [] { RightPress(); });
  At(20, [] { Press(1, 1); });
  // The right press at 10 does not end the wait, so the time is that of the click at 20.
  EXPECT_EQ(Statement("MW()"), 20u);
  EXPECT_EQ(core::Input().rightDown, 0);
  EXPECT_EQ(core::Input().leftDown, 0);

  struct Case {
    int answer;
    script::Flow flow;
    uint32_t ms;
  };
  for (const Case& c : {Case{1, script::Flow::Next, 20}, Case{255, script::Flow::Next, 10},
                        Case{0, script::Flow::EndThread, 10}}) {
    SetUp();
    // Has to follow SetUp, which resets the hook to null and the call count to 0.
    UseMenu(c.answer);
    At(10, [] { RightPress(); });
    At(20, [] { Press(1, 1); });
    script::Flow flow;
    EXPECT_EQ(Statement("MW()", &flow), c.ms) << c.answer;
    EXPECT_EQ(flow, c.flow) << c.answer;
    EXPECT_EQ(menuCalls, 1);
  }

  SetUp();
  At(15, [] { core::Input().skipActive = 1; });
  EXPECT_EQ(Statement("MW()"), 15u);
}

TEST_F(ChoiceCommands, MgpStoresTheCursorPlusOneHeldToTheWindowEdges) {
  struct Case {
    int x, y, rx, ry;
  };
  // Each register gets the coordinate plus one, limited to 0..641 across and 0..481 down: 700
  // gives 641, -5 gives 0 and 639 gives 640.
  for (const Case& c :
       {Case{0, 0, 1, 1}, Case{700, -5, 641, 0}, Case{640, 480, 641, 481}, Case{639, 479, 640, 480},
        Case{-1, -300, 0, 0}, Case{320, 1000, 321, 481}}) {
    SetUp();
    MoveCursor(c.x, c.y);
    RunScript("MGP(R3,R4)");
    EXPECT_EQ(R(3), c.rx) << c.x << ", " << c.y;
    EXPECT_EQ(R(4), c.ry) << c.x << ", " << c.y;
  }
  struct Bad {
    const char* statement;
    const char* report;
  };
  for (const Bad& b : {Bad{"MGP(3,R4)", "MGP()命令の第一引数が定数になっています"},
                       Bad{"MGP(R3,4)", "MGP()命令の第二引数が定数になっています"},
                       Bad{"MGP(3,4)", "MGP()命令の第一引数が定数になっています"}}) {
    SetUp();
    MoveCursor(10, 10);
    RunScript(b.statement);
    // One bad argument stops both stores: in MGP(R3,4) the valid R3 is left at 0 as well.
    EXPECT_EQ(R(3), 0) << b.statement;
    EXPECT_EQ(R(4), 0) << b.statement;
    ASSERT_FALSE(Reports().empty());
    EXPECT_EQ(Reports()[0], b.report);
  }
}

TEST_F(ChoiceCommands, MspMovesTheCursorToNumbersOrRegisters) {
  R(5) = 77;
  RunScript("MSP(123,R5)");
  core::Point p;
  core::GetCursorClient(p);
  EXPECT_EQ(p.x, 123);
  EXPECT_EQ(p.y, 77);
  RunScript("MSP(-4,2147483647)");
  core::GetCursorClient(p);
  EXPECT_EQ(p.x, -4);
  // Only the direction is checked for the huge value; -4 above must come back exactly, so
  // positions outside the window are not pulled in.
  EXPECT_GT(p.y, 480);
}

TEST_F(ChoiceCommands, MiStoresTheHitMapValueUnderTheCursorWhenThePressIsTaken) {
  // The value of a hit map pixel is its blue byte, the first of the three; the other two are set
  // to 50 and 200 to show that they are ignored.
  Pixels map(640, 480, {0, 50, 50});
  map.Rect(100, 100, 50, 50, {3, 200, 200});
  map.Rect(0, 0, 10, 10, {9, 0, 0});
  WritePicture("hits", map);
  struct Case {
    int cursorX, cursorY;
    int32_t value;
  };
  // (100, 100) is the first pixel of the area with value 3 and (99, 120) lies just left of it. The
  // last two points are off the map and read as 0.
  for (const Case& c : {Case{120, 120, 3}, Case{100, 100, 3}, Case{99, 120, 0}, Case{5, 5, 9},
                        Case{-5, 5, 0}, Case{5, 480, 0}}) {
    SetUp();
    WritePicture("hits", map);
    // Starts at -1 so that a stored 0 can be told from nothing stored.
    R(7) = -1;
    // The press is latched elsewhere: the cursor when it is taken counts.
    At(10, [] { Press(300, 300); });
    At(10, [c] { MoveCursor(c.cursorX, c.cursorY); });
    EXPECT_EQ(Statement("MI(hits,R7)"), 10u);
    EXPECT_EQ(R(7), c.value) << c.cursorX << ", " << c.cursorY;
  }
  // Fast-forward does not end the wait; a constant is reported and the
  // register named by the text after its first byte is cleared.
  SetUp();
  WritePicture("hits", map);
  core::Input().skipActive = 1;
  R(7) = 5;
  R(17) = 5;
  At(30, [] { Click(120, 120); });
  EXPECT_EQ(Statement("MI(hits,17)"), 30u);
  // The argument 17 without its first byte is 7, so R7 is cleared while R17 keeps its 5.
  EXPECT_EQ(R(7), 0);
  EXPECT_EQ(R(17), 5);
  EXPECT_EQ(Reports().back(), "MI()命令の第二引数が定数になっています");
}

TEST_F(ChoiceCommands, MiOpensTheMenuOnARightPress) {
  WritePicture("hits", Pixels(640, 480, {4, 0, 0}));
  UseMenu(255);
  R(7) = -1;
  At(10, [] { RightPress(); });
  EXPECT_EQ(Statement("MI(hits,R7)"), 10u);
  EXPECT_EQ(R(7), -1) << "nothing is stored";
  UseMenu(0);
  At(10, [] { RightPress(); });
  script::Flow flow;
  Statement("MI(hits,R7)", &flow);
  EXPECT_EQ(flow, script::Flow::EndThread);
}

TEST_F(ChoiceCommands, McJumpsOnlyForAPressStrictlyInsideAndLeavesOthersLatched) {
  struct Case {
    int x, y;
    bool jumps;
  };
  // The rectangle spans 100 to 150 and 200 to 230 with the edges excluded, so 101..149 and
  // 201..229 hit. One coordinate on an edge is enough to miss, as (125, 200) shows.
  for (const Case& c : {Case{101, 201, true}, Case{149, 229, true}, Case{125, 215, true},
                        Case{100, 200, false}, Case{150, 230, false}, Case{125, 200, false},
                        Case{149, 230, false}, Case{99, 215, false}}) {
    SetUp();
    Press(c.x, c.y);
    // R1 is set only when the jump is not taken, while R2 after the label is set either way, which
    // proves the script went on from there.
    RunScript("MC(100,200,50,30,L)\nRIC(R1,=,1)\n&L&\nRIC(R2,=,1)");
    EXPECT_EQ(R(1), c.jumps ? 0 : 1) << c.x << ", " << c.y;
    EXPECT_EQ(R(2), 1);
    EXPECT_EQ(core::Input().leftDown, c.jumps ? 0 : 1) << c.x << ", " << c.y;
  }
  // No press: nothing happens. A rectangle reaching past 32 bits stays valid.
  SetUp();
  RunScript("MC(100,200,50,30,L)\nRIC(R1,=,1)\n&L&");
  EXPECT_EQ(R(1), 1);
  SetUp();
  Press(2000000000, 5);
  RunScript("MC(0,0,2147483647,2147483647,L)\nRIC(R1,=,1)\n&L&");
  EXPECT_EQ(R(1), 0);
}

TEST_F(ChoiceCommands, SegsLaysOutButtonsZeroToThree) {
  RunScript("SEGS(2,10,20,30,40,50,60,70,80,90)");
  const state::SceneState& s = Live();
  // Width, height and shade are single values shared by the buttons; the positions and text
  // positions are kept per button.
  EXPECT_EQ((std::vector<int>{s.choiceX[2], s.choiceY[2], s.choiceSheetX[2], s.choiceSheetY[2],
                              s.choiceWidth, s.choiceHeight, s.choiceShade, s.choiceTextX[2],
                              s.choiceTextY[2]}),
            (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
  const state::SceneState before = Live();
  for (const char* bad : {"SEGS(4,1,1,1,1,1,1,1,1,1)", "SEGS(-1,1,1,1,1,1,1,1,1,1)"}) {
    Reports().clear();
    RunScript(bad);
    // The 108 bytes match six arrays of four 32-bit values plus the three shared ones, 96 + 12, so
    // a change to any button would show.
    EXPECT_EQ(std::memcmp(&before.choiceX, &Live().choiceX, 108), 0) << bad;
    ASSERT_FALSE(Reports().empty());
  }
  // Reports are cleared on each pass, so this is the message of the last statement, the one with
  // -1.
  EXPECT_EQ(Reports()[0], "SEGS()命令のボタン番号 -1 は範囲外です (0～3)");
}

// Four buttons of 200 x 40 at (100, 60 + 90k), the art at (0, 40k) of the
// sheet: frame colour, a marker band (shaded by 128) and the transparent
// bottom-left corner.
class Sep : public ChoiceCommands {
 protected:
  static constexpr Bgr kArt{50, 60, 70};
  void SetUp() override {
    ChoiceCommands::SetUp();
    CreateFonts();
    old = Pixels::Pattern(21);
    old.Into(Canvases().screen);
    graphics::Present(graphics::kWindowDC, Canvases().screen);
    state::WindowPiece& piece = Live().windowPiece;
    // The same colour as the marker band painted into the sheet below; pixels of this colour are
    // drawn as the darkened old picture.
    piece.keyRed = 255;
    piece.keyGreen = 0;
    piece.keyBlue = 255;
    Pixels sheet(1280, 960, kArt);
    for (int k = 0; k < 4; ++k) {
      sheet.Rect(0, 40 * k + 30, 200, 5, {255, 0, 255});
      // The bottom-left pixel of each button's art, row 40k + 39; its colour occurs nowhere else
      // in the art.
      sheet.Set(0, 40 * k + 39, {1, 2, 3});
    }
    sheet.Into(Canvases().sheet);
    std::string layout;
    for (int k = 0; k < 4; ++k) {
      const int y = 60 + 90 * k;
      layout += "SEGS(" + std::to_string(k) + ",100," + std::to_string(y) + ",0," +
                std::to_string(40 * k) + ",200,40,128,110," + std::to_string(y + 4) + ")\n";
    }
    RunScript(layout);
    // Running the layout script leaves reports of its own, and the tests below look at the first
    // entry.
    Reports().clear();
  }
  static int ButtonY(int k) { return 60 + 90 * k; }
  // Counts the pure white and pure grey pixels of button k's rectangle.
  static void Colours(const Pixels& p, int k, int& white, int& grey) {
    white = grey = 0;
    for (int y = ButtonY(k); y < ButtonY(k) + 40; ++y)
      for (int x = 100; x < 300; ++x) {
        Bgr c = p.Get(x, y);
        // Only exact colours count: white is the lit caption and 180 grey the normal one. The
        // shaded band cannot add to either, because halved pixels are at most 127.
        if (c == Bgr{255, 255, 255}) ++white;
        if (c == Bgr{180, 180, 180}) ++grey;
      }
  }
  static bool Lit(const Pixels& p, int k) {
    int white, grey;
    Colours(p, k, white, grey);
    // Requiring none of the other colour rules out a caption drawn in both looks at once.
    return white > 20 && grey == 0;
  }
  static bool Normal(const Pixels& p, int k) {
    int white, grey;
    Colours(p, k, white, grey);
    return grey > 20 && white == 0;
  }
  // The button art as it must stand on the old picture.
  void ExpectArt(const Pixels& p, int k) {
    const int y = ButtonY(k);
    EXPECT_EQ(p.Get(100, y + 39), old.Get(100, y + 39)) << "the transparent corner";
    EXPECT_EQ(p.Get(299, y), kArt);
    const Bgr o = old.Get(250, y + 32);
    // A shade of 128 halves the old picture, so 201 becomes 100. Row 32 lies in the marker band,
    // rows 30 to 34.
    EXPECT_EQ(p.Get(250, y + 32), (Bgr{uint8_t(o.b >> 1), uint8_t(o.g >> 1), uint8_t(o.r >> 1)}));
    EXPECT_EQ(p.Get(99, y), old.Get(99, y));
    EXPECT_EQ(p.Get(300, y), old.Get(300, y));
  }
  Pixels old;
};

// Two captions, two empty ones for the buttons that are not shown, and the register for the
// result.
const char kTwoButtons[] = "SEP(2,\xCA\xC7\xCA\xC7,\xB7\xF1\xB7\xF1,,,R5)";

TEST_F(Sep, TwoButtonsHighlightUnderTheCursorAndTheClickedOneBlinksFiveTimes) {
  Pixels hover, away, q0, q1, q9;
  At(5, [] { MoveCursor(150, ButtonY(1) + 15); });
  ShotAt(20, hover);
  At(25, [] { MoveCursor(400, 5); });
  ShotAt(40, away);
  At(50, [] { Click(150, ButtonY(1) + 15); });
  // The blink steps alternate, even ones normal and odd ones lit. 100 falls in step 0 (from 50),
  // 200 in step 1 (from 151) and 1000 in step 9 (from 959).
  ShotAt(100, q0);
  ShotAt(200, q1);
  ShotAt(1000, q9);
  R(5) = -1;
  // Chosen at 50; the blink steps start at 50 + 101q; then 100 ms.
  EXPECT_EQ(Statement(kTwoButtons), 50u + 10u * 101u + 100u);
  EXPECT_EQ(R(5), 1);
  EXPECT_TRUE(Normal(hover, 0));
  EXPECT_TRUE(Lit(hover, 1));
  EXPECT_TRUE(Normal(away, 0));
  EXPECT_TRUE(Normal(away, 1)) << "the highlight goes when the cursor leaves";
  EXPECT_TRUE(Normal(q0, 1)) << "the blinking starts with the normal look";
  EXPECT_TRUE(Lit(q1, 1));
  EXPECT_TRUE(Lit(q9, 1));
  for (int k : {0, 1}) ExpectArt(away, k);
  // Buttons 2 and 3 are not shown; the rest of the picture is the old one.
  EXPECT_EQ(away.Get(150, ButtonY(2) + 10), old.Get(150, ButtonY(2) + 10));
  EXPECT_EQ(away.Get(400, 5), old.Get(400, 5));
  // The work canvas keeps the normal look; the screen the last blink step.
  const Pixels work(Canvases().work);
  EXPECT_TRUE(Normal(work, 0));
  EXPECT_TRUE(Normal(work, 1));
  // Ten steps end on step 9, an odd one, so the button is left lit.
  EXPECT_TRUE(Lit(Pixels::Window(), 1));
}

TEST_F(Sep, AClickDuringTheBlinkingEndsItAtOnce) {
  At(10, [] { Click(150, ButtonY(0) + 15); });
  // The press is far from the buttons: during the blinking any position ends it, and the choice
  // already made stands.
  At(300, [] { Press(0, 0); });
  R(5) = -1;
  EXPECT_EQ(Statement(kTwoButtons), 300u + 100u);
  EXPECT_EQ(R(5), 0);
}

TEST_F(Sep, FastForwardDoesNotSkipTheChoiceButCutsTheBlinking) {
  core::Input().autoSkip = 1;
  core::Input().skipActive = 1;
  At(80, [] { Click(150, ButtonY(1) + 15); });
  R(5) = -1;
  EXPECT_EQ(Statement(kTwoButtons), 80u + 1u);  // the 100 ms pause shrinks to 1
  EXPECT_EQ(R(5), 1);
  // Making a choice also turns automatic skipping off.
  EXPECT_EQ(core::Input().autoSkip, 0);
}

TEST_F(Sep, FourButtonsAndAPressOutsideThemStaysLatched) {
  Pixels shot;
  At(10, [] { Press(5, 5); });
  ShotAt(20, shot);
  // (299, 369) is the last point inside button 3, which spans 100 to 300 and 330 to 370 with the
  // edges excluded.
  At(30, [] { Click(299, ButtonY(3) + 39); });
  R(5) = -1;
  Statement("SEP(4,a,b,c,d,R5)");
  EXPECT_EQ(R(5), 3);
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(Normal(shot, k)) << k;
    ExpectArt(shot, k);
  }
  // Edges are outside: a press on the edge of a button chooses nothing.
  SetUp();
  At(10, [] { Click(100, ButtonY(0) + 10); });
  UseMenu(255);
  At(20, [] { RightPress(); });
  R(5) = -1;
  EXPECT_EQ(Statement("SEP(4,a,b,c,d,R5)"), 20u);
  EXPECT_EQ(R(5), -1);
  // The press on the edge was never taken, so it is still latched when the menu ends the
  // statement.
  EXPECT_EQ(core::Input().leftDown, 1);
}

TEST_F(Sep, TheMenuCountsAndTheRegisterNotation) {
  // Count 0 draws nothing and waits until the menu ends it.
  UseMenu(1);
  At(10, [] { RightPress(); });
  // The first right press got the answer 1 and the wait went on; this one gets 255 and ends it,
  // which makes two menu calls.
  At(20, [] {
    menuAnswer = 255;
    RightPress();
  });
  R(5) = -1;
  EXPECT_EQ(Statement("SEP(0,a,b,c,d,R5)"), 20u);
  EXPECT_EQ(menuCalls, 2);
  EXPECT_EQ(R(5), -1);
  EXPECT_EQ(Pixels::Window(), old);

  SetUp();
  UseMenu(0);
  At(10, [] { RightPress(); });
  script::Flow flow;
  Statement(kTwoButtons, &flow);
  EXPECT_EQ(flow, script::Flow::EndThread);

  // A result that is not a register: reported, no blinking, nothing stored.
  SetUp();
  At(10, [] { Click(150, ButtonY(0) + 15); });
  R(5) = -1;
  // The statement ends at the moment of the click: neither the blinking nor the 100 ms pause
  // follows.
  EXPECT_EQ(Statement("SEP(2,a,b,,,5)"), 10u);
  EXPECT_EQ(R(5), -1);
  EXPECT_EQ(Reports().back(), "SEP命令内のレジスタ表記が間違っています");

  // More than four buttons: reported, four shown.
  SetUp();
  At(10, [] { Click(150, ButtonY(3) + 15); });
  // Set just after the choice at 10, so the blinking is cut short; only the chosen button matters
  // here.
  At(11, [] { core::Input().skipActive = 1; });
  R(5) = -1;
  Statement("SEP(9,a,b,c,d,R5)");
  EXPECT_EQ(R(5), 3);
  EXPECT_EQ(Reports()[0], "SEP()命令のボタン数 9 は範囲外です (0～4)\n4つのボタンを表示します。");
}

TEST_F(Sep, WithoutItsBlockTheThreadEnds) {
  platform::InjectAllocFailures(0, 1);
  script::Flow flow;
  // The failed allocation comes before any waiting, so no time passes and no click is needed.
  EXPECT_EQ(Statement(kTwoButtons, &flow), 0u);
  EXPECT_EQ(flow, script::Flow::EndThread);
  EXPECT_EQ(Reports(), std::vector<std::string>{"无法创建内存"});
}

}  // namespace
}  // namespace vok::test
