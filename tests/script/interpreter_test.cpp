#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "script/script_types.h"
#include "script_fixture.h"

namespace vok::test {
namespace {

using Interpreter = ScriptTest;

TEST(ReadToken, StopsAndDoubleByteCharacters) {
  struct Case {
    std::string text;
    uint8_t s1, s2, s3;
    int result;
    std::string token;
    int32_t endPosition;
  };
  // The result tells which of the three stops was met, and the end position is the byte after it.
  // The earliest stop in the text wins, not the first argument: "a,b)" with ')' and ',' gives 2
  // and position 2.
  const Case cases[] = {
      {"GS(x)", '(', '\r', 0, 1, "GS", 3},
      {"abc\r(", '(', '\r', 0, 2, "abc", 4},
      {"a,b)", ')', ',', 0, 2, "a", 2},
      {"xy)", ',', 0, ')', 3, "xy", 3},
      // The trail byte is compared too (no real trail byte is below 0x40).
      {std::string("\x81(") + "z(", '(', 0, 0, 1, "\x81", 2},
      {"\x81\x41z(", '(', 0, 0, 1, "\x81\x41z", 4},
      {"&&", '&', 0, 0, 1, "", 1},
  };
  for (const Case& c : cases) {
    std::string buffer = c.text + std::string(8, '\0');
    char out[script::kTokenBufferSize];
    int32_t pos = 0;
    int r = script::ReadToken(reinterpret_cast<const uint8_t*>(buffer.data()), pos, out, c.s1, c.s2,
                              c.s3);
    EXPECT_EQ(r, c.result) << c.text;
    EXPECT_EQ(std::string(out), c.token) << c.text;
    EXPECT_EQ(pos, c.endPosition) << c.text;
  }
}

TEST(ReadToken, LongTokensAreCutAndTerminated) {
  std::string text(5000, 'x');
  text += ")";
  char out[script::kTokenBufferSize + 16];
  std::memset(out, 'Z', sizeof(out));
  int32_t pos = 0;
  int r = script::ReadToken(reinterpret_cast<const uint8_t*>(text.data()), pos, out, ')', 0, 0);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(std::strlen(out), script::kTokenBufferSize - 1);
  EXPECT_EQ(out[script::kTokenBufferSize], 'Z');  // nothing written past the buffer
  // A cut token leaves the position short of the ')', so whoever reads the argument still has to
  // pass over the rest.
  EXPECT_EQ(pos, static_cast<int32_t>(script::kTokenBufferSize));
}

TEST(FindCommand, ExactNamesOnly) {
  EXPECT_EQ(script::FindCommand("GS"), 2);
  EXPECT_EQ(script::FindCommand("ZGRF"), 98);
  // 100 is the answer for a name that is not in the table.
  EXPECT_EQ(script::FindCommand("gs"), 100);
  EXPECT_EQ(script::FindCommand("GSX"), 100);
  EXPECT_EQ(script::FindCommand(""), 0);  // the empty entries match the empty name
  EXPECT_EQ(script::Atoi("  -12ab"), -12);
  EXPECT_EQ(script::Atoi("99999999999"), INT32_MAX);
  EXPECT_EQ(script::Atoi("-99999999999"), INT32_MIN);
  EXPECT_EQ(script::Atoi("+"), 0);
}

TEST_F(Interpreter, LabelMarksSetTheLabelName) {
  Load("&first&\nRIC(R1,=,1)\n&&\nRIC(R2,=,2)\n%");
  Run(1);
  EXPECT_STREQ(Live().labelName, "first");
  Run();
  EXPECT_STREQ(Live().labelName, "");
  EXPECT_EQ(R(2), 2);
}

TEST_F(Interpreter, UnknownCommandsAreReportedWithTheRestOfTheLine) {
  Load(
      "&here&\n"
      "gs(bg)\n"       // letter case matters
      "RCS()\n"        // in the table, without an action
      "BARE\n"         // ended by CR: the whole next line goes with it
      "RIC(R1,=,1)\n"  // ... so this is skipped
      "RIC(R2,=,2)\n%");
  Run();
  EXPECT_EQ(R(1), 0);
  EXPECT_EQ(R(2), 2);
  // The "(" that ends a command name is consumed, so "gs" and "bg)" join as "gsbg)". BARE ends at
  // its CR, and its rest runs from the LF to the next CR, which puts the RIC line into the report.
  EXPECT_EQ(Reports(),
            (std::vector<std::string>{
                "&here&内に無効な文字列があります gsbg)", "&here&内に無効な文字列があります RCS)",
                "&here&内に無効な文字列があります BARE\nRIC(R1,=,1)", "剧本结束"}));
}

TEST_F(Interpreter, CommentsAndWhiteSpaceCostNothing) {
  Load("TS(0)\n; a comment, with (parentheses)\n \t \n&l&\nTG(0,R1)\n%");
  Run();
  EXPECT_EQ(R(1), 1);
}

TEST_F(Interpreter, ArgumentsMaySpanLinesAndKeepSpaces) {
  // A command without "(" on its line reads its arguments from the next.
  Load("ST\n(a b ,c)\n%");
  Run();
  // ST ends at the CR, so its argument begins with the LF and takes in the "(" as well.
  EXPECT_EQ(std::string(Live().caption), "\n(a b ,c");
}

TEST_F(Interpreter, LowerCaseRIsNotARegister) {
  Load("RIC(R1,=,r5)\n%");
  R(5) = 9;
  Run();
  EXPECT_EQ(R(1), 0);
}

TEST_F(Interpreter, JumpsFindTheFirstLabelOfAName) {
  Load("SJ(dup)\n&dup&\nRIC(R1,=,1)\n%\n&dup&\nRIC(R1,=,2)\n%");
  Run();
  EXPECT_EQ(R(1), 1);
  EXPECT_STREQ(Live().labelName, "dup");
}

// Jumps through a full table of 10,000 records, then through a table put in
// its place after a reset: the first record of a name wins, a name that
// fills its field is never found, nothing after an empty record is, and no
// name of the first table outlives the reset.
TEST_F(Interpreter, JumpsInAFullLabelTableAndAfterAReset) {
  auto put = [](int i, const std::string& name) {
    script::LabelRecord& r = script::ScriptData().labels[i];
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name));
    r.position = 100000 + i;
  };
  struct Case {
    const char* name;
    int record;  // -1: not found
  };
  auto check = [this](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Live().position = -5;
      Reports().clear();
      EXPECT_EQ(script::JumpToLabel(c.name), c.record >= 0);
      EXPECT_EQ(Live().position, c.record >= 0 ? 100000 + c.record : -5);
      EXPECT_EQ(Reports().size(), c.record >= 0 ? 0u : 1u);
    }
  };
  Load("%");
  for (int i = 0; i < script::kLabelCount; ++i) put(i, "n" + std::to_string(i));
  put(5000, "dup");
  put(9000, "dup");
  put(7000, std::string(132, 'x'));
  put(7001, std::string(131, 'x'));
  put(9999, "last");
  const std::string x131(131, 'x');
  const std::string x132(132, 'x');
  check({{"n0", 0},
         {"n9998", 9998},
         {"last", 9999},
         {"dup", 5000},
         {x131.c_str(), 7001},
         {x132.c_str(), -1},
         {"n5000", -1},
         {"n", -1},
         {"", -1}});

  script::ResetScriptData();
  Load("%");
  for (int i = 0; i < 3; ++i) put(i, "m" + std::to_string(i));
  put(4, "late");  // after the empty record 3
  check({{"m2", 2}, {"late", -1}, {"n0", -1}, {"last", -1}});
}

TEST_F(Interpreter, LabelsAfterAnEmptyRecordAreNotFound) {
  Load("SJ(late)\nRIC(R1,=,1)\n%\n&late&\nRIC(R1,=,2)\n%");
  script::LabelRecord& late = script::ScriptData().labels[0];
  script::ScriptData().labels[1] = late;
  // late refers to slot 0, so the copy to slot 1 has to come before slot 0 is cleared. The search
  // stops at the empty slot, and the failed jump goes on with the next statement.
  std::memset(&late, 0, sizeof(late));
  Run();
  EXPECT_EQ(R(1), 1);
  EXPECT_EQ(Reports().front(), " 不存在剧本编号 late ");
}

TEST_F(Interpreter, EndMarkerIsOverwrittenAndTheScriptStops) {
  Load("RIC(R1,=,1)\n%RIC(R1,=,2)");
  // Load turns the line break into CR LF, so the % stands at 11 + 2 = 13.
  int32_t end = static_cast<int32_t>(std::string("RIC(R1,=,1)\r\n").size());
  Run();
  EXPECT_TRUE(script::Runtime().ended);
  EXPECT_EQ(script::ScriptData().text[end], 0);
  EXPECT_EQ(R(1), 1);
  EXPECT_EQ(Reports(), std::vector<std::string>{"剧本结束"});
  // Running on does nothing.
  EXPECT_EQ(script::ExecuteStatement(), script::Flow::Next);
  EXPECT_EQ(R(1), 1);
}

TEST_F(Interpreter, NulEndsTheScriptSilently) {
  Load("RIC(R1,=,1)\n");
  Run();
  EXPECT_TRUE(script::Runtime().ended);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(Interpreter, PositionsOutsideTheTextReadAsTheEnd) {
  // A damaged save file can bring back any position.
  for (int32_t p : {-5, static_cast<int32_t>(script::kScriptTextSize), INT32_MAX}) {
    // Without a fresh start, ended could still be true from the position before and the check
    // would prove nothing.
    SetUp();
    Load("RIC(R1,=,1)\n%");
    Live().position = p;
    Run();
    EXPECT_TRUE(script::Runtime().ended);
    EXPECT_EQ(R(1), 0);
  }
}

TEST_F(Interpreter, OverlongArgumentIsCutAndReported) {
  std::string caption(5000, 'q');
  Load("&big&\nST(" + caption + ")\nRIC(R1,=,1)\n%");
  Run();
  // The token is cut to 4095 bytes first, then to the 127 that the caption takes.
  EXPECT_EQ(std::strlen(Live().caption), 127u);
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().front(), "&big&内のST()命令の引数が4095バイトを超えています");
  // The rest of the argument is passed over, so the next statement runs.
  EXPECT_EQ(R(1), 1);
  EXPECT_EQ(Reports().back(), "剧本结束");
  EXPECT_EQ(Reports().size(), 3u);
}

TEST_F(Interpreter, QuitEndsTheThreadAtTheNextWait) {
  Load("STW(10)\nRIC(R1,=,1)\n%");
  core::QuitRequested() = 1;
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(R(1), 0);
}

TEST_F(Interpreter, CommentAtTheEndWithoutLineBreak) {
  Load("RIC(R1,=,1)\n;last", false);
  Run();
  EXPECT_TRUE(script::Runtime().ended);
  EXPECT_EQ(R(1), 1);
}

}  // namespace
}  // namespace vok::test
