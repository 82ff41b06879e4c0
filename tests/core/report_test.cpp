#include "core/report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gloss_stub.h"
#include "platform/dialogs.h"
#include "reset_state.h"

namespace {

using vok::core::ReportError;
using vok::core::Reports;

class Report : public ::testing::Test {
 protected:
  void SetUp() override {
    vok::platform::SetMessageGloss(vok::test::StubGloss, false);
    vok::test::ResetAllState();
    Reports().enabled = true;
  }
  void TearDown() override {
    Reports().enabled = false;
    vok::platform::SetMessageGloss(nullptr, false);
  }
  static std::vector<std::string> Lines(const std::string& err) {
    std::vector<std::string> out;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

TEST_F(Report, ReportLineStaysAsItWasAndTheEnglishFollows) {
  ::testing::internal::CaptureStderr();
  // Line breaks inside a text come out as a backslash and an n, so a report stays on one line. The
  // second text has no gloss and gets no (en) line.
  ReportError("游戏未安装\n或文件已损坏\n请重新安装");
  ReportError("a text of no table");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "report: 游戏未安装\\n或文件已损坏\\n请重新安装\n"
            "  (en) the game is not installed or its files are damaged; please reinstall\n"
            "report: a text of no table\n");
}

TEST_F(Report, ARunOfOneTextIsCutAfterTwentyLinesAndThreeBoxes) {
  ::testing::internal::CaptureStderr();
  // 25 reports are 20 written and 5 held back, and the next different text brings out that count
  // before its own line. The last run of 22 has nothing after it, so its remaining 2 wait for
  // FlushReports.
  for (int i = 0; i < 25; ++i) ReportError("剧本结束");
  ReportError("无法打开存档文件");
  for (int i = 0; i < 22; ++i) ReportError("剧本结束");
  vok::core::FlushReports();
  vok::core::FlushReports();  // nothing more to say
  std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStderr());
  std::vector<std::string> expected;
  for (int i = 0; i < 20; ++i) {
    expected.push_back("report: 剧本结束");
    expected.push_back("  (en) end of the script");
  }
  expected.push_back("vok: 5 more identical reports in a row were not written");
  expected.push_back("report: 无法打开存档文件");
  expected.push_back("  (en) cannot open the save file");
  for (int i = 0; i < 20; ++i) {
    expected.push_back("report: 剧本结束");
    expected.push_back("  (en) end of the script");
  }
  expected.push_back("vok: 2 more identical reports in a row were not written");
  EXPECT_EQ(lines, expected);
  // Every report still counts; the boxes stop after the third in a row.
  EXPECT_EQ(Reports().lines.size(), 48u);
  EXPECT_EQ(Reports().boxes, 3 + 1 + 3);
}

TEST_F(Report, TextsThatAlternateAreNeverCut) {
  ::testing::internal::CaptureStderr();
  // No two neighbours are equal, so each run has length one and neither limit is reached.
  for (int i = 0; i < 30; ++i) ReportError(i % 2 ? "a" : "b");
  std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStderr());
  EXPECT_EQ(lines.size(), 30u);
  EXPECT_EQ(Reports().boxes, 30);
}

// Names in reports come from game data: control characters go to the
// terminal as escapes, the rest of the line exactly as before.
TEST_F(Report, ControlCharactersAreWrittenAsEscapes) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"no picture bg01 in 背景", "report: no picture bg01 in 背景\n"},
      {"a\r\nb", "report: a\\nb\n"},  // line breaks as they always were
      {"\x1b[31mred\x07", "report: \\x1B[31mred\\x07\n"},
      {"tab\there del\x7f", "report: tab\\x09here del\\x7F\n"},
      {"csi \xc2\x9b and nel \xc2\x85", "report: csi \\u009B and nel \\u0085\n"},
      // A lone C1 byte is a control to an 8-bit terminal; another byte
      // that is not UTF-8 (a path from the system) is left as it is.
      {"lone \x9b and \xe9t\xe9", "report: lone \\x9B and \xe9t\xe9\n"},
      {"é and 　 stay", "report: é and 　 stay\n"},
  };
  for (const auto& c : cases) {
    vok::core::ResetReportRepeats();
    ::testing::internal::CaptureStderr();
    ReportError(c.text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line) << c.text;
    EXPECT_EQ(Reports().lines.back(), c.text);  // the text itself is unchanged
  }
}

}  // namespace
