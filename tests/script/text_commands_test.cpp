// CS, CPS, CP, CPC, CPL, CWAS and CW: fonts and metrics, cursor arithmetic,
// register displays, typing at the text delay, clicks, fast-forward, the
// click-wait icon, new pages and their checkpoints, the system-menu rule.
#include <climits>
#include <string>
#include <vector>

#include "script/screens_above.h"
#include "text_fixture.h"

namespace vok::test {
namespace {

using graphics::kWhite;

// --- CS, CPS, CWAS --------------------------------------------------------------

TEST_F(TextTest, CsSelectsTheFontOnBothCanvasesAndStoresItsMetrics) {
  EXPECT_EQ(script::CurrentFaceName(), "");
  // Face 3 before any face was named: the empty face, the platform's choice.
  LoadText("CS(22,30,3,16,4)\n%");
  Run();
  EXPECT_EQ(std::string(Live().faceName), "");
  EXPECT_EQ(platform::GetFontSpec(*Screen().font).weight, 400);
  for (const char* face : {"1", "2", "9"}) {
    SCOPED_TRACE(face);
    LoadText(std::string("CS(22,30,") + face + ",16,4)\n%");
    Run();
    // Face 9 keeps the face of the CS before it.
    EXPECT_STREQ(Live().faceName, graphics::kFaceHeiti);
    EXPECT_EQ(script::CurrentFaceName(), graphics::kFaceHeiti);
  }
  const platform::TextMetrics tm = platform::GetTextMetrics(*Screen().font);
  EXPECT_EQ(tm.height, 21);  // 16 points at 96 dots per inch, FontScale 1
  EXPECT_EQ(Live().fontHeight, tm.height);
  EXPECT_EQ(Live().fontDescent, tm.descent);
  EXPECT_EQ(Live().fontSize, 16);
  EXPECT_EQ(Live().fontWeight, 4);
  EXPECT_EQ(Live().charStep, 22);
  EXPECT_EQ(Live().lineStep, 30);
  EXPECT_EQ(platform::GetFontSpec(*Work().font).height,
            platform::GetFontSpec(*Screen().font).height);
  EXPECT_EQ(state::Store().systemData.GlyphOutlineOk, 1);
  EXPECT_EQ(Reports(), std::vector<std::string>(4, "剧本结束"));
}

TEST_F(TextTest, CsProbesTheGlyphRendererAndKeepsTheFontWhenANewOneFails) {
  // An em of 64 pixels: the probe glyph no longer fits the glyph buffer.
  LoadText("CS(64,70,1,48,8)\n%");
  Run();
  EXPECT_EQ(state::Store().systemData.GlyphOutlineOk, 0);
  EXPECT_EQ(Live().fontHeight, 64);
  EXPECT_EQ(platform::GetFontSpec(*Screen().font).weight, 800);
  // A size beyond any font: the 48-size font stays, and so do its metrics;
  // the other fields take the new values.
  LoadText("CS(5,6,1,100000,4)\n%");
  Run();
  EXPECT_EQ(Live().fontHeight, 64);
  EXPECT_EQ(Live().fontSize, 100000);
  EXPECT_EQ(Live().charStep, 5);
  EXPECT_EQ(platform::GetTextMetrics(*Screen().font).height, 64);
  EXPECT_EQ(state::Store().systemData.GlyphOutlineOk, 0);
}

TEST_F(TextTest, CpsAndCwasOnlySetState) {
  LoadText("CPS(-12,345)\nCWAS(1,2,3,4,5,6)\n%");
  Run();
  EXPECT_EQ(Live().textLeft, -12);
  EXPECT_EQ(Live().cursorX, -12);
  EXPECT_EQ(Live().textTop, 345);
  EXPECT_EQ(Live().cursorY, 345);
  const state::WaitIcon& icon = Live().waitIcon;
  EXPECT_EQ((std::vector<int32_t>{icon.sheetX, icon.sheetY, icon.width, icon.height, icon.frames,
                                  icon.intervalMs}),
            (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(WindowIs(Work()));
}

// --- cursor arithmetic and the text format ------------------------------------------

TEST_F(TextTest, CursorFollowsCharactersLineBreaksAndRegisterDigits) {
  struct Case {
    std::string text;
    int32_t x, y;  // the cursor afterwards (origin 30, 40; steps 32 and 40)
    std::vector<std::string> reports;
  };
  const std::string h0 = Hanzi(0), h1 = Hanzi(1);
  const Case cases[] = {
      {h0 + h1, 94, 40, {}},
      {h0 + "\r\n" + h1, 62, 80, {}},  // CR: back to the left, down a line; LF: nothing
      {"\n\n\r\r", 30, 120, {}},
      {"\xA1\xA1" + h0, 94, 40, {}},  // the full-width space only advances
      {"ab", 62, 40, {}},             // two ASCII letters are one character
      {"abc", 94, 40, {}},            // a lone last byte is a character of its own
      {"R5", 158, 40, {}},            // R5 = 1205: four digits
      {"R5" + h0, 190, 40, {}},
      {"R7R8", 94, 40, {}},          // -3 and 0: one zero each
      {"R00055" + h0, 222, 40, {}},  // R0005, then "5" and a lead byte, then a lone byte
      {"R\r" + h0, 62, 80, {"CP()命令内のレジスタ表示のレジスタ番号が指定されていません"}},
      {"R" + h0, 62, 40, {"CP()命令内のレジスタ表示のレジスタ番号が指定されていません"}},
      {"R2000" + h0, 62, 40, {"CP()命令のレジスタ番号 2000 は範囲外です (R0～R1000)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    LoadText("CPS(30,40)\nCP(" + c.text + ")\n%", false);
    R(5) = 1205;
    R(7) = -3;
    R(8) = 0;
    Run();
    EXPECT_EQ(Live().cursorX, c.x);
    EXPECT_EQ(Live().cursorY, c.y);
    std::vector<std::string> want = c.reports;
    want.push_back("剧本结束");
    EXPECT_EQ(Reports(), want);
    TearDown();
  }
  SetUp();
}

TEST_F(TextTest, CursorWordsWrapInsteadOfOverflowing) {
  LoadText("CPS(2147483600,2147483600)\nCP(\xB0\xA1\xB0\xA1\r\r)\n%", false);
  Live().charStep = 32;
  Run();
  EXPECT_EQ(Live().cursorX, 2147483600);
  EXPECT_EQ(Live().cursorY, INT_MIN + 32);  // 2147483600 + 80 wrapped
}

// Register displays: full-width digits in the command's colour at the
// cursor, no leading zeros, negative values as one zero.
TEST_F(TextTest, RegisterDisplaysInCpAndCpc) {
  struct Case {
    int32_t value;
    const char* digits;
  };
  const Case cases[] = {
      {0, "0"}, {120, "120"}, {1205, "1205"}, {-7, "0"}, {1234567890, "234567890"}};
  for (const char* command : {"CP(", "CPC(10,200,30,"}) {
    const uint32_t colour = command[2] == 'C' ? 10u + 256u * 200u + 65536u * 30u : kWhite;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command) + std::to_string(c.value));
      SetUp();
      LoadText(std::string("CPS(20,100)\n") + command + Hanzi(3) + "R12" + Hanzi(4) + ")\n%");
      R(12) = c.value;
      std::vector<Placed> glyphs = {{20, 100, Hanzi(3), colour}};
      int x = 52;
      for (const char* d = c.digits; *d; ++d, x += 32)
        glyphs.push_back({x, 100, FullWidthDigit(*d - '0'), colour});
      glyphs.push_back({x, 100, Hanzi(4), colour});
      const std::vector<uint8_t> want = ScreenWith(glyphs);
      Run();
      EXPECT_TRUE(ScreenEquals(want));
      EXPECT_EQ(Live().cursorX, x + 32);
      EXPECT_TRUE(WindowIs(Screen()));  // TextDelay 0: presented once at the end
      TearDown();
    }
  }
  SetUp();
}

TEST_F(TextTest, MissingRegisterNumberNamesTheCommand) {
  LoadText("CP(R)\nCPC(1,2,3,R)\n%");
  Run();
  EXPECT_EQ(Reports(),
            (std::vector<std::string>{"CP()命令内のレジスタ表示のレジスタ番号が指定されていません",
                                      "CPC()命令内のレジスタ表示のレジスタ番号が指定されていません",
                                      "剧本结束"}));
}

TEST_F(TextTest, TextOfMoreThan4095BytesEndsAtTheBufferAndNothingStaleIsRead) {
  // 5,000 ASCII bytes: the argument keeps 4,095 of them, 2,047 pairs and a
  // lone last byte; the statements after it still line up.
  LoadText("CPS(0,0)\nCP(" + std::string(5000, 'a') + ")\nRIC(R9,=,1)\nCPS(0,0)\nCP(b)\n%");
  Live().charStep = 1;
  Run(3);
  EXPECT_EQ(Live().cursorX, 2048);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "&&内のCP()命令の引数が4095バイトを超えています");
  // The buffer still holds the long text after the "b": one character only.
  Run();
  EXPECT_EQ(R(9), 1);
  EXPECT_EQ(Live().cursorX, 1);
}

// --- typing on the clock -----------------------------------------------------------

// Cell k (32 pixels wide) of a band of ten cells, 320 pixels wide, h rows.
std::vector<uint8_t> Cell(const std::vector<uint8_t>& band, int k, int h) {
  std::vector<uint8_t> out;
  for (int r = 0; r < h; ++r) {
    auto row = band.begin() + (static_cast<size_t>(r) * 320 + k * 32) * 3;
    out.insert(out.end(), row, row + 32 * 3);
  }
  return out;
}

TEST_F(TextTest, TextDelay30TypesTenCharactersInAbout300Ms) {
  state::Store().systemData.TextDelay = 30;
  LoadText("CPS(16,200)\nCP(" + TenHanzi() + ")\n%");
  // CP starts 1 ms in (after CPS); character k is drawn at 1 + 30 k.
  std::vector<uint8_t> early, late;
  const uint64_t end = RunThreaded({
      {100, [&] { early = WindowRect(16, 200, 320, Live().fontHeight); }},
  });
  late = WindowRect(16, 200, 320, Live().fontHeight);
  // Ten pauses after the characters and one after the NUL, then the
  // statement ends of CP and of the end marker.
  EXPECT_EQ(end, 1u + 11 * 30 + 2);
  const int h = Live().fontHeight;
  auto cell = [h](const std::vector<uint8_t>& band, int k) { return Cell(band, k, h); };
  const std::vector<uint8_t> background = WorkRect(16, 200, 320, h);
  const std::vector<uint8_t> screen = ScreenRect(16, 200, 320, h);
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NE(cell(late, k), cell(background, k));
    // Each cell went to the window once its character was drawn; only the
    // next character's ink reaching back into it stays on the screen.
    std::vector<uint8_t> got = cell(late, k), want = cell(screen, k);
    if (k < 9) {
      for (int r = 0; r < h; ++r) {
        for (int c = 0; c < 3; ++c) got[(r * 32 + 31) * 3 + c] = want[(r * 32 + 31) * 3 + c];
      }
    }
    EXPECT_EQ(got, want);
    // At 100 ms the first four are there, exactly as in the end.
    EXPECT_EQ(cell(early, k), k < 4 ? cell(late, k) : cell(background, k));
  }
  EXPECT_EQ(Live().cursorX, 16 + 320);
}

TEST_F(TextTest, AClickDuringTypingShowsTheRestAtOnceAndDoesNotEndTheClickWait) {
  state::Store().systemData.TextDelay = 30;
  LoadText("CPS(16,200)\nCP(" + TenHanzi() + ")\nCW(1)\nRIC(R9,=,1)\n%");
  bool waiting = false;
  std::vector<uint8_t> atClick;
  const uint64_t end = RunThreaded({
      {80, [] { core::Input().leftDown = 1; }},  // after the third character
      {92,
       [&] {
         waiting = R(9) == 0;
         atClick = WindowRect(16, 200, 320, Live().fontHeight);
       }},
      {600, [] { core::Input().leftDown = 1; }},
  });
  // The click at 80 ms: the rest is typed at the pause that ends at 91 ms.
  EXPECT_TRUE(waiting);
  // All ten characters had reached the window before the wait began.
  const int h = Live().fontHeight;
  const std::vector<uint8_t> background = WorkRect(16, 200, 320, h);
  for (int k = 0; k < 10; ++k) EXPECT_NE(Cell(atClick, k, h), Cell(background, k, h)) << k;
  EXPECT_EQ(Live().cursorX, 16 + 320);
  EXPECT_EQ(R(9), 1);
  // Only the second click ended the wait.
  EXPECT_GE(end, 600u);
  EXPECT_LE(end, 604u);
}

TEST_F(TextTest, FastForwardSkipsTheTextPausesAndTheClickWait) {
  state::Store().systemData.TextDelay = 30;
  state::Store().live.waitIcon = {0, 0, 16, 16, 2, 0};
  core::Input().skipActive = 1;
  LoadText("CPS(16,200)\nCP(" + TenHanzi() + ")\nCW(1)\nCW(2)\n%");
  const uint64_t end = RunThreaded({});
  EXPECT_EQ(end, 5u);  // one statement end for each command and the end marker
  EXPECT_EQ(Live().cursorX, 16);
  EXPECT_TRUE(WindowIs(Work()));  // the new page; no icon was ever drawn
}

TEST_F(TextTest, QuitDuringAPauseEndsTheThread) {
  state::Store().systemData.TextDelay = 30;
  LoadText("CPS(16,200)\nCP(" + TenHanzi() + ")\nRIC(R9,=,1)\n%");
  const uint64_t end = RunThreaded({{45, [] { core::QuitRequested() = 1; }}});
  EXPECT_EQ(end, 61u);  // the pause after the second character
  EXPECT_EQ(Live().cursorX, 16 + 64);
  EXPECT_EQ(R(9), 0);
}

// --- CPL ---------------------------------------------------------------------------

TEST_F(TextTest, CplDrawsOneLineAtOnceAndCopiesItsByteWidth) {
  state::Store().systemData.TextDelay = 30;
  Live().cursorX = 5;
  Live().cursorY = 6;
  const std::string text = Hanzi(1) + Hanzi(2);
  std::vector<uint8_t> ref(Screen().pixels, Screen().pixels + Screen().Bytes());
  graphics::DrawTextLine(Screen(), 100, 200, 0x030201, text, ref.data());
  LoadText("CPL(1,2,3,100,200," + text + ")\n%");
  const uint64_t end = RunThreaded({});
  EXPECT_EQ(end, 2u);  // no pauses: the statement ends of CPL and of the end marker
  EXPECT_TRUE(ScreenEquals(ref));
  const int h = Live().fontHeight;
  // Four bytes: a rectangle of four steps, the characters filling two.
  EXPECT_EQ(WindowRect(100, 200, 128, h), ScreenRect(100, 200, 128, h));
  EXPECT_NE(WindowRect(100, 200, 64, h), WorkRect(100, 200, 64, h));
  EXPECT_EQ(WindowRect(228, 200, 20, h), WorkRect(228, 200, 20, h));
  EXPECT_EQ(WindowRect(100, 200 + h, 128, 5), WorkRect(100, 200 + h, 128, 5));
  EXPECT_EQ(Live().cursorX, 5);
  EXPECT_EQ(Live().cursorY, 6);
}

TEST_F(TextTest, CplWithALineBreakStopsThereAndStillCopiesTheRectangle) {
  const std::string text = Hanzi(1) + "\r\n" + Hanzi(2) + "R5";
  R(5) = 120;
  std::vector<uint8_t> ref(Screen().pixels, Screen().pixels + Screen().Bytes());
  graphics::DrawGlyph(Screen(), 40, 60, Live().fontDescent, Live().fontHeight, 0xFF, Hanzi(1),
                      ref.data());
  LoadText("CPL(255,0,0,40,60," + text + ")\n%", false);
  Run();
  EXPECT_TRUE(ScreenEquals(ref));
  const int h = Live().fontHeight;
  EXPECT_EQ(WindowRect(40, 60, 8 * 32, h), ScreenRect(40, 60, 8 * 32, h));
  EXPECT_EQ(Reports(), (std::vector<std::string>{"行文字无法输入回车", "剧本结束"}));
}

// --- CW ------------------------------------------------------------------------------

TEST_F(TextTest, NewPageClearsTheTextPutsTheCursorAtTheOriginAndCheckpointsTwice) {
  LoadText("CPS(40,50)\nCP(" + Hanzi(0) + Hanzi(1) + ")\nCW(2)\n%");
  int32_t checkpointX = 0, resumeX = 0;
  bool textShown = false;
  RunThreaded({
      {100,
       [&] {
         checkpointX = state::Store().slots[0].cursorX;
         resumeX = state::Store().slots[11].cursorX;
         textShown = !WindowIs(Work());
       }},
      {200, [] { core::Input().leftDown = 1; }},
  });
  // The first checkpoint: the page as it was when the wait began.
  EXPECT_EQ(checkpointX, 104);
  EXPECT_EQ(resumeX, 104);
  EXPECT_TRUE(textShown);
  EXPECT_EQ(Live().cursorX, 40);
  EXPECT_EQ(Live().cursorY, 50);
  EXPECT_TRUE(ScreenEquals(std::vector<uint8_t>(Work().pixels, Work().pixels + Work().Bytes())));
  EXPECT_TRUE(WindowIs(Work()));
  // The second: the cleared page.
  EXPECT_EQ(state::Store().slots[0].cursorX, 40);
  EXPECT_EQ(state::Store().slots[11].cursorX, 40);
  EXPECT_EQ(state::Store().slots[11].cursorY, 50);
}

TEST_F(TextTest, ClickWaitOneKeepsTheTextAndTheCursor) {
  LoadText("CPS(40,50)\nCP(" + Hanzi(0) + Hanzi(1) + ")\nCW(1)\n%");
  RunThreaded({{30, [] { core::Input().leftDown = 1; }}});
  EXPECT_EQ(Live().cursorX, 104);
  EXPECT_EQ(Live().cursorY, 50);
  EXPECT_FALSE(WindowIs(Work()));
  EXPECT_TRUE(WindowIs(Screen()));
  EXPECT_EQ(state::Store().slots[0].cursorX, 104);
}

TEST_F(TextTest, NoSecondCheckpointDuringAReplay) {
  script::ReplayActive() = 1;
  LoadText("CPS(40,50)\nCP(" + Hanzi(0) + ")\nCW(2)\n%");
  RunThreaded({{30, [] { core::Input().leftDown = 1; }}});
  EXPECT_EQ(Live().cursorX, 40);
  EXPECT_EQ(state::Store().slots[0].cursorX, 72);
}

// The icon's frames in the sheet: frame k is one colour with the key colour
// in its bottom-left pixel.
class IconTest : public TextTest {
 protected:
  static constexpr int kSheetX = 100, kSheetY = 200, kW = 12, kH = 10, kFrames = 3;
  static uint8_t FrameByte(int k, int c) { return static_cast<uint8_t>(40 + 60 * k + c); }
  void SetUp() override {
    TextTest::SetUp();
    graphics::Canvas& sheet = graphics::ProgramCanvases().sheet;
    for (int k = 0; k < kFrames + 1; ++k) {
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          uint8_t* p = sheet.At(kSheetX + k * kW + x, kSheetY + y);
          const bool key = x == 0 && y == kH - 1;
          for (int c = 0; c < 3; ++c) p[c] = key ? 255 : FrameByte(k, c);
        }
      }
    }
  }
  // The icon as the window should show it at (x, y): frame k over the work
  // canvas's picture, which shows through the key pixel.
  std::vector<uint8_t> IconFrame(int k, int x, int y) {
    std::vector<uint8_t> out = WorkRect(x, y, kW, kH);
    for (int r = 0; r < kH; ++r) {
      for (int col = 0; col < kW; ++col) {
        if (col == 0 && r == kH - 1) continue;
        for (int c = 0; c < 3; ++c) out[(r * kW + col) * 3 + c] = FrameByte(k, c);
      }
    }
    return out;
  }
};

TEST_F(IconTest, TheIconAppearsAfterItsIntervalCyclesItsFramesAndGoesAway) {
  // The wait begins at 2 ms; a frame is drawn once the clock is more than
  // 100 ms past the last one: at 103, 204, 305, 406 ms.
  LoadText("CPS(300,300)\nCWAS(100,200,12,10,3,100)\nCW(1)\n%");
  std::vector<std::vector<uint8_t>> seen;
  auto look = [&] { seen.push_back(WindowRect(300, 300, kW, kH)); };
  RunThreaded({{102, look},
               {104, look},
               {203, look},
               {205, look},
               {350, look},
               {450, look},
               {460, [] { core::Input().leftDown = 1; }}});
  const std::vector<uint8_t> none = WorkRect(300, 300, kW, kH);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], none);
  EXPECT_EQ(seen[1], IconFrame(0, 300, 300));
  EXPECT_EQ(seen[2], IconFrame(0, 300, 300));
  EXPECT_EQ(seen[3], IconFrame(1, 300, 300));
  EXPECT_EQ(seen[4], IconFrame(2, 300, 300));
  EXPECT_EQ(seen[5], IconFrame(0, 300, 300));
  // Removed at the click, from the screen as from the window.
  EXPECT_EQ(WindowRect(300, 300, kW, kH), none);
  EXPECT_EQ(ScreenRect(300, 300, kW, kH), none);
}

TEST_F(IconTest, AClickBeforeTheIntervalShowsNoIcon) {
  LoadText("CPS(300,300)\nCWAS(100,200,12,10,3,100)\nCW(1)\n%");
  std::vector<uint8_t> seen;
  const uint64_t end = RunThreaded({{90, [&] { seen = WindowRect(300, 300, kW, kH); }},
                                    {95, [] { core::Input().leftDown = 1; }}});
  EXPECT_LE(end, 98u);
  EXPECT_EQ(seen, WorkRect(300, 300, kW, kH));
  EXPECT_TRUE(WindowIs(Work()));
}

TEST_F(IconTest, NoFramesDrawNoIcon) {
  // Before any CWAS the icon has no frames (and no size).
  for (const char* icon : {"", "CWAS(100,200,12,10,0,5)\n"}) {
    SCOPED_TRACE(icon);
    SetUp();
    LoadText(std::string("CPS(300,300)\n") + icon + "CW(1)\n%");
    std::vector<uint8_t> seen;
    RunThreaded({{200, [&] { seen = WindowRect(300, 300, kW, kH); }},
                 {210, [] { core::Input().leftDown = 1; }}});
    EXPECT_EQ(seen, WorkRect(300, 300, kW, kH));
    EXPECT_TRUE(WindowIs(Work()));
    TearDown();
  }
  SetUp();
}

// --- the system-menu rule ------------------------------------------------------------

int gMenuAnswer = 1;
int gMenuCalls = 0;
int Menu() {
  ++gMenuCalls;
  return gMenuAnswer;
}

TEST_F(TextTest, RightPressInTextWithoutAMenuIsConsumedAndIgnored) {
  core::Input().rightDown = 1;
  LoadText("CPS(0,0)\nCP(" + Hanzi(0) + Hanzi(1) + ")\n%");
  Run();
  EXPECT_EQ(core::Input().rightDown.load(), 0);
  EXPECT_EQ(Live().cursorX, 64);
}

TEST_F(TextTest, SystemMenuAnswersInText) {
  script::Screens().systemMenu = Menu;
  struct Case {
    int answer;
    int runResult;  // -1: the thread ended
    int32_t cursorX;
  } cases[] = {{1, 3, 64}, {255, 3, 0}, {0, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    gMenuAnswer = c.answer;
    gMenuCalls = 0;
    LoadText("CPS(0,0)\nCP(" + Hanzi(0) + Hanzi(1) + ")\n%");
    core::Input().rightDown = 1;
    EXPECT_EQ(Run(), c.runResult);
    EXPECT_EQ(gMenuCalls, 1);
    EXPECT_EQ(Live().cursorX, c.cursorX);
    // 255 drops the rest of the text, but instant text is still presented.
    if (c.answer != 0) {
      EXPECT_TRUE(WindowIs(Screen()));
    }
  }
}

TEST_F(TextTest, SystemMenuAnswersInTheClickWait) {
  script::Screens().systemMenu = Menu;
  // Closed: the wait goes on until the click. Replaced: the wait ends, a new
  // page still clears, but takes no second checkpoint. Closing: the thread ends.
  for (int answer : {1, 255, 0}) {
    SCOPED_TRACE(answer);
    SetUp();
    script::Screens().systemMenu = Menu;
    gMenuAnswer = answer;
    gMenuCalls = 0;
    LoadText("CPS(40,50)\nCP(" + Hanzi(0) + ")\nCW(2)\nRIC(R9,=,1)\n%");
    const uint64_t end = RunThreaded(
        {{50, [] { core::Input().rightDown = 1; }}, {300, [] { core::Input().leftDown = 1; }}});
    EXPECT_EQ(gMenuCalls, 1);
    EXPECT_EQ(R(9), answer == 0 ? 0 : 1);
    EXPECT_EQ(end > 300, answer == 1);
    EXPECT_EQ(Live().cursorX, answer == 0 ? 72 : 40);
    EXPECT_EQ(state::Store().slots[0].cursorX, answer == 1 ? 40 : 72);
    TearDown();
  }
  SetUp();
}

}  // namespace
}  // namespace vok::test
