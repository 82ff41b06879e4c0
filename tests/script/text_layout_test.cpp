// The layout of each statement that shows text, found by walking a
// compiled script, and the default text area of each page origin.
#include "script/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_compiler.h"

namespace vok::script {
namespace {

// The script compiled, as the program loads it, and walked.
TextLayouts WalkCompiled(const std::string& source) {
  const CompileResult compiled = CompileScript(source);
  EXPECT_TRUE(compiled.Ok()) << (compiled.errors.empty() ? "" : compiled.errors[0].text);
  return WalkCompiledScript(compiled.text, compiled.labels);
}

constexpr char kScript[] =
    "&初期設定&\n"
    "CS(24,30,1,18,4)\n"
    "CPS(44,350)\n"
    "CP(一行目\n二行目)\n"  // page 0: two lines
    "CW(1)\n"
    "CPC(150,210,255,\n三行目)\n"  // goes on to a third line
    "CW(2)\n"
    "CP(短い)\n"  // page 1, one line
    "CW(2)\n"
    "&次&\n"
    "CS(20,26,1,15,4)\n"
    "CPS(60,300)\n"
    "CP(別の場所\n)\n"  // the final line break types nothing on the next line
    "CPL(255,230,120,24,16,題)\n"
    "SEGS(0,100,200,0,0,180,40,0,110,210)\n"
    "SEGS(1,100,250,0,40,180,40,0,112,260)\n"
    "SEP(2,はい,いいえ,,,R5)\n"
    "%\n";

TEST(TextLayout, EachTextStatementHasTheLayoutInEffect) {
  const TextLayouts layouts = WalkCompiled(kScript);
  const std::vector<TextStatement>& s = layouts.statements;
  ASSERT_EQ(s.size(), 6u);
  const TextLayout first{18, 24, 30, 44, 350};
  const TextLayout second{15, 20, 26, 60, 300};
  struct Expected {
    const char* command;
    TextLayout layout;
    int page;
    bool pageStart;
    int32_t cursorX, cursorY;
    uint32_t colour;
    const char* text;
  };
  const Expected expected[] = {
      {"CP", first, 0, true, 44, 350, 0xFFFFFF, "一行目\n二行目"},
      // After CW(1) the page goes on where the text left the cursor.
      {"CPC", first, 0, false, 44 + 3 * 24, 380, 150 + 256 * 210 + 65536 * 255, "\n三行目"},
      {"CP", first, 1, true, 44, 350, 0xFFFFFF, "短い"},
      {"CP", second, 2, true, 60, 300, 0xFFFFFF, "別の場所\n"},
      {"CPL", second, -1, false, 0, 0, 255 + 256 * 230 + 65536 * 120, "題"},
      {"SEP", second, -1, false, 0, 0, 0xFFFFFF, "はい"},
  };
  for (size_t k = 0; k < std::size(expected); ++k) {
    const Expected& e = expected[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(s[k].command, e.command);
    EXPECT_EQ(s[k].layout, e.layout);
    EXPECT_EQ(s[k].page, e.page);
    EXPECT_EQ(s[k].pageStart, e.pageStart);
    if (e.page >= 0) {
      EXPECT_EQ(s[k].cursorX, e.cursorX);
      EXPECT_EQ(s[k].cursorY, e.cursorY);
    }
    EXPECT_EQ(s[k].colour, e.colour);
    ASSERT_FALSE(s[k].texts.empty());
    EXPECT_EQ(s[k].texts[0], e.text);
  }
  EXPECT_EQ(s[4].x, 24);
  EXPECT_EQ(s[4].y, 16);
  // SEP shows two captions, on the buttons SEGS placed.
  EXPECT_EQ(s[5].texts, (std::vector<std::string>{"はい", "いいえ"}));
  EXPECT_EQ(s[5].buttons[1].x, 100);
  EXPECT_EQ(s[5].buttons[1].y, 250);
  EXPECT_EQ(s[5].buttons[1].width, 180);
  EXPECT_EQ(s[5].buttons[1].textX, 112);
  EXPECT_EQ(s[5].buttons[0].width, 180);
  EXPECT_EQ(s[5].buttons[0].textY, 210);
  // The statement's place in the source, for the tools' messages.
  EXPECT_GT(s[1].begin, s[0].begin);
  EXPECT_EQ(s[0].line, 4);
}

TEST(TextLayout, TheDefaultAreaReachesTheLowestLineOfTheLongestPage) {
  const TextLayouts layouts = WalkCompiled(kScript);
  // The longest page from (44, 350) has three lines of 30 pixels.
  EXPECT_EQ(DefaultTextArea(layouts, {18, 24, 30, 44, 350}),
            (graphics::TextArea{44, 350, 596, 440}));
  // From (60, 300) one line was typed; its final line break counts nothing.
  EXPECT_EQ(DefaultTextArea(layouts, {15, 20, 26, 60, 300}),
            (graphics::TextArea{60, 300, 580, 326}));
  // An origin no page starts from: one line.
  EXPECT_EQ(DefaultTextArea(layouts, {15, 20, 26, 10, 20}), (graphics::TextArea{10, 20, 630, 46}));
  // The same place with another line step is another origin.
  EXPECT_EQ(DefaultTextArea(layouts, {18, 24, 20, 44, 350}).bottom, 370);
}

TEST(TextLayout, OriginalTextAdvancesTheCursorAsTheInterpreterTypesIt) {
  const TextLayout layout{18, 24, 30, 44, 350};
  struct Case {
    const char* text;
    int32_t x, y, lastTop;
  };
  const Case cases[] = {
      {"一二三", 44 + 72, 350, 350},
      {"一\n二", 44 + 24, 380, 380},
      {"一\n", 44, 380, 350},
      {"ab", 44 + 24, 350, 350},  // two single bytes are one pair
      {"abc", 44 + 48, 350, 350},
      {"R12一", 44 + 48, 350, 350},  // a register display: one digit
      {"", 44, 350, -1},
  };
  for (const Case& c : cases) {
    int32_t x = 44, y = 350, lastTop = -1;
    AdvanceOriginal(c.text, layout, x, y, lastTop);
    EXPECT_EQ(x, c.x) << c.text;
    EXPECT_EQ(y, c.y) << c.text;
    EXPECT_EQ(lastTop, c.lastTop) << c.text;
  }
}

TEST(TextLayout, RegisterDisplaysOfATranslation) {
  const auto digits = [](int n) { return "<" + std::to_string(n) + ">"; };
  const struct {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"R12 apples", "<12> apples"},
      {"Ready, R7!", "Ready, <7>!"},
      {"R12345", "<1234>5"},
      {"R0007x", "<7>x"},
      {"RR1", "R<1>"},
      {"R", "R"},
      {"Straße R9", "Straße <9>"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandRegisterDisplays(c.text, digits), c.expanded);
}

}  // namespace
}  // namespace vok::script
