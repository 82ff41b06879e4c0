// The console's commands and its Tab completion, in-process: numbers out
// of range are refused with a line that says what is wanted, and
// completion never ends inside a character.
#include "screens/console.h"

#include <gtest/gtest.h>

#include "reset_state.h"
#include "script/script_fixture.h"
#include "state/store.h"

namespace vok::test {
namespace {

// Tests here go through the text interface: a command line goes in and its reply lines come out,
// while registers are read straight from the state store to see what the command really did.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  // The console keeps things between commands, such as the watched registers, so without this
  // reset the eight watches of one test would count against the limit in the next.
  void TearDown() override { screens::ResetConsole(); }
  // Gives the first reply line only; a command with no reply yields an empty string, so the
  // comparison fails instead of indexing an empty vector.
  static std::string First(const std::string& line) {
    const auto out = screens::RunConsoleCommand(line);
    return out.empty() ? "" : out[0];
  }
};

TEST_F(ConsoleTest, RegisterCommandsReadSetAndRefuse) {
  struct Case {
    const char* line;
    const char* says;
    int reg;
    // For a refused command this is 0, the value after a reset, which shows that nothing was
    // written. Register 1001 is checked through R1000, so a number clamped to the last register
    // would show.
    int32_t value;  // the register afterwards
  };
  const Case cases[] = {
      {"reg 5 = 7", "R5 = 7", 5, 7},
      {"reg  r5=  -8 ", "R5 = -8", 5, -8},
      {"reg 1000 = 2147483647", "R1000 = 2147483647", 1000, 2147483647},
      {"reg 0 = -2147483648", "R0 = -2147483648", 0, INT32_MIN},
      {"reg 5 = 2147483648", "reg N = V needs a value from -2147483648 to 2147483647", 5, 0},
      {"reg 5 = 7x", "reg N = V needs a value from -2147483648 to 2147483647", 5, 0},
      {"reg 1001 = 1", "reg needs a register from 0 to 1000", 1000, 0},
      {"reg -1", "reg needs a register from 0 to 1000", 0, 0},
      {"reg 99999999999999999999", "reg needs a register from 0 to 1000", 0, 0},
      {"reg", "reg needs a register from 0 to 1000", 0, 0},
      {"watch 1001", "watch needs a register from 0 to 1000", 0, 0},
      {"unwatch 3", "R3 is not watched", 3, 0},
      {"jump", "the script has no label &&", 0, 0},
      {"frobnicate 3", "unknown command 'frobnicate' (help lists them)", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // R5 is 7 after the first case and -8 after the second; without a reset here the later
    // refusals, which expect 0, would fail.
    ResetAllState();
    EXPECT_EQ(First(c.line), c.says);
    EXPECT_EQ(state::Store().live.registers[c.reg], c.value);
  }
}

TEST_F(ConsoleTest, AtMostEightRegistersAreWatched) {
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(First("watch " + std::to_string(r)), "watching R" + std::to_string(r) + " = 0");
  }
  EXPECT_EQ(First("watch 8"), "at most 8 registers are watched");
  EXPECT_EQ(First("watch 3"), "watching R3 = 0") << "one watched already is no more";
  // Dropping R3 brings the count from eight to seven, which is why R8, refused above, is taken
  // next.
  EXPECT_EQ(First("unwatch 3"), "R3 no longer watched");
  EXPECT_EQ(First("watch 8"), "watching R8 = 0");
}

TEST_F(ConsoleTest, TabCompletesCommandsAndLabels) {
  const std::vector<std::string> labels = {"初期設定", "終わり", "終章", "あい", "あう"};
  struct Case {
    const char* line;
    const char* becomes;
    std::vector<std::string> choices;
  };
  const Case cases[] = {
      {"wh", "where ", {}},
      {"w", "w", {"where", "watch"}},
      {"u", "unwatch ", {}},
      {"x", "x", {}},
      {"jump 初", "jump 初期設定", {}},
      {"jump 終", "jump 終", {"終わり", "終章"}},
      // The names agree on a character and a half: the half is left out.
      {"jump ", "jump ", {"初期設定", "終わり", "終章", "あい", "あう"}},
      {"jump あ", "jump あ", {"あい", "あう"}},
      {"reg 5", "reg 5", {}},
  };
  // A single matching command is completed with a space after it, a single label without one;
  // several matches that share nothing more leave the line as typed and are listed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> choices;
    EXPECT_EQ(screens::CompleteConsoleLine(c.line, labels, choices), c.becomes);
    EXPECT_EQ(choices, c.choices);
  }
  std::vector<std::string> choices;
  // In UTF-8 the two labels share five of their six bytes; completion keeps the first three, one
  // whole character.
  EXPECT_EQ(screens::CompleteConsoleLine("jump ", {"あい", "あう"}, choices), "jump あ");
}

class ConsoleScriptTest : public ScriptTest {
 protected:
  // This override replaces the base class's TearDown, so it has to call that one itself.
  void TearDown() override {
    screens::ResetConsole();
    ScriptTest::TearDown();
  }
};

// Where the script is: the statement being run (the position stands after
// it while it runs) and the one after it; a jump is made before the next.
TEST_F(ConsoleScriptTest, WhereNamesTheStatementAndJumpGoesBeforeTheNext) {
  Load("&a&\nRIC(R1,=,1)\nSTW(1)\nRIC(R2,=,2)\n&b&\nRIC(R3,=,3)\n%\n");
  ASSERT_EQ(Run(2), 2);
  EXPECT_EQ(screens::RunConsoleCommand("where"),
            (std::vector<std::string>{"&a&/2: STW", "next: &a&/3 RIC(R2,=,2)"}));
  EXPECT_EQ(screens::RunConsoleCommand("jump b"),
            (std::vector<std::string>{"jumps to &b& before the next statement"}));
  // The refused jump leaves the pending one to b in place, as the run below shows.
  EXPECT_EQ(screens::RunConsoleCommand("jump c"),
            (std::vector<std::string>{"the script has no label &c&"}));
  Run();
  // R3 would be 3 even if the script simply ran on into b; only R2 still being 0 proves that its
  // statement was skipped.
  EXPECT_EQ(R(2), 0) << "the jump came first";
  EXPECT_EQ(R(3), 3);
}

}  // namespace
}  // namespace vok::test
