// Which texts the boxes and dialogs show, and what goes to standard error.
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "gloss_stub.h"
#include "platform/window.h"

namespace {

using vok::platform::MessageBoxOk;
using vok::platform::SetMessageGloss;

// The lookup given to SetMessageGloss. A text it has no English for is shown as it stands, as
// "VOK" is below.
std::string Gloss(std::string_view t) { return vok::test::StubGloss(t); }

// The gloss set here outlives a test, so it is taken out again afterwards; the headless backend
// lets MessageBoxOk return without anyone pressing a button.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(vok::platform::SelectBackend("headless", {})); }
  void TearDown() override { SetMessageGloss(nullptr, false); }
};

TEST_F(Dialogs, BoxLinesShowTheOwnTextWithItsEnglishOrTheEnglishAlone) {
  // With english off, the box line keeps the source text and a second "(en)" line follows; with it
  // on, one line carries the English. An echoed text prints nothing.
  struct Case {
    bool english;
    bool echoed;
    const char* text;
    std::string err;
  } cases[] = {
      {false, false, "正在创建存档文件",
       "message box: 创建存档文件: 正在创建存档文件\n  (en) creating the save file\n"},
      {true, false, "正在创建存档文件", "message box: create save file: creating the save file\n"},
      {false, false, "无法创建存档文件\n硬盘空间不足或硬盘出错",
       "message box: 创建存档文件: 无法创建存档文件\\n硬盘空间不足或硬盘出错\n"
       "  (en) cannot create the save file; the disk is full or faulty\n"},
      {true, false, "not in the table", "message box: create save file: not in the table\n"},
      {false, true, "正在创建存档文件", ""},
      // Control characters never reach the terminal raw.
      {true, false, "a\x1b[31m\x7f\xc2\x9b",
       "message box: create save file: a\\x1B[31m\\x7F\\u009B\n"},
  };
  for (const Case& c : cases) {
    SetMessageGloss(Gloss, c.english);
    ::testing::internal::CaptureStderr();
    // Line breaks are printed as a backslash and n, so a box text keeps to one line. The bytes C2
    // 9B are one UTF-8 character, U+009B, and are escaped as such.
    MessageBoxOk(c.text, "创建存档文件", c.echoed);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err) << c.text;
  }
}

// Wanting English without a lookup must fall back to the text itself. MessageGloss answers even
// with English off, while ShownText heeds the switch.
TEST_F(Dialogs, ShownTextIsEnglishOnlyWhenAskedAndKnown) {
  SetMessageGloss(nullptr, true);
  EXPECT_EQ(vok::platform::ShownText("はい"), "はい");
  SetMessageGloss(Gloss, false);
  EXPECT_EQ(vok::platform::ShownText("はい"), "はい");
  EXPECT_EQ(vok::platform::MessageGloss("はい"), "Yes");
  SetMessageGloss(Gloss, true);
  EXPECT_EQ(vok::platform::ShownText("はい"), "Yes");
  EXPECT_EQ(vok::platform::ShownText("終了しますか？"), "Do you want to quit?");
  EXPECT_EQ(vok::platform::ShownText("VOK"), "VOK");
}

}  // namespace
