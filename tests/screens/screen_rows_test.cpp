// The rows of the commands that open a built-in screen, as the screens
// register them over the script's own.
#include <gtest/gtest.h>

#include "screens/screen_calls.h"
#include "script/commands.h"
#include "script/screen_calls_fixture.h"

namespace vok::test {
namespace {

TEST_F(ScreenCallsTest, TheScreensRowsReplaceOnlyTheHandlersOfTheirOwnCommands) {
  // Every row of the screens names a command of the table as it stands, so
  // none of them is dropped.
  screens::InstallScreenCalls();
  for (const script::CommandRow& row : screens::ScreenCommands()) {
    const script::CommandRow* in = script::CommandRowOf(row.number);
    ASSERT_NE(in, nullptr) << row.name;
    EXPECT_EQ(in->handler, row.handler) << row.name;
  }
  script::ResetCommandRows();
  for (const script::CommandRow& row : screens::ScreenCommands()) {
    EXPECT_NE(script::CommandRowOf(row.number)->handler, row.handler) << row.name;
  }
  // A row whose number, name or argument count disagrees with the table
  // changes nothing.
  const script::CommandHandler own = script::CommandRowOf(70)->handler;
  const script::CommandHandler other = [] { return script::Flow::EndThread; };
  const script::CommandRow wrong[] = {
      {70, "EFM", 9, other},
      {70, "EMOV", 10, other},
      {71, "EFM", 10, other},
      {17, "EFM", 10, other},
  };
  script::RegisterCommandRows(wrong);
  EXPECT_EQ(script::CommandRowOf(70)->handler, own);
  EXPECT_EQ(script::CommandRowOf(17), nullptr);
  for (const script::CommandRow& row : script::CommandRows()) {
    EXPECT_NE(row.handler, other) << row.name;
  }
}

}  // namespace
}  // namespace vok::test
