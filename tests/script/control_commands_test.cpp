/*
 * Runs short scripts through the interpreter and checks how they compute, jump, loop and keep
 * time. Each test loads a script, presets registers where it needs them, runs it, then reads the
 * registers, the scene state and the list of reports. Many compare the whole list, so an extra
 * message fails as surely as a missing one. Time comes from a simulated clock on which each
 * statement end costs 1 ms, which makes the expected timings exact.
 */
#include <climits>
#include <string>

#include "script_fixture.h"

namespace vok::test {
namespace {

using ControlCommands = ScriptTest;

// One RIC statement: R1 holds start before the run and must hold expected after it.
struct ArithCase {
  int32_t start;
  const char* statement;
  int32_t expected;
  const char* report;  // "" for none
};

// Results wrap at 32 bits, so 65536 * 65536 gives 0, and INT_MIN / -1 stays INT_MIN. Division
// rounds towards zero and the remainder takes the sign of the dividend: -7 / 2 is -3, rest -1. A
// zero divisor or an unknown operator leaves R1 as it was.
TEST_F(ControlCommands, RicArithmeticTable) {
  const ArithCase cases[] = {
      {7, "RIC(R1,=,R1)", 7, ""},
      {7, "RIC(R1,=,-3)", -3, ""},
      {2, "RIC(R1,+,40)", 42, ""},
      {2, "RIC(R1,-,5)", -3, ""},
      {-6, "RIC(R1,*,7)", -42, ""},
      {-7, "RIC(R1,/,2)", -3, ""},
      {-7, "RIC(R1,%,2)", -1, ""},
      {7, "RIC(R1,%,-2)", 1, ""},
      {INT_MAX, "RIC(R1,+,1)", INT_MIN, ""},
      {INT_MIN, "RIC(R1,-,1)", INT_MAX, ""},
      {65536, "RIC(R1,*,65536)", 0, ""},
      {INT_MIN, "RIC(R1,/,-1)", INT_MIN, ""},
      {INT_MIN, "RIC(R1,%,-1)", 0, ""},
      {9, "RIC(R1,/,0)", 9, "RC()命令で0による除算があります\nレジスタは変更されません。"},
      {9, "RIC(R1,%,0)", 9, "RC()命令で0による除算があります\nレジスタは変更されません。"},
      {9, "RIC(R1,^,2)", 9, "RC()命令の第二引数が不正です"},
      {9, "RIC(R1,+=,2)", 11, ""},  // the operator is its first byte
      {5, "RIC(R1,+,R2)", 8, ""},   // R2 holds 3
      {5, "RIC(R1,+, 4x)", 9, ""},  // numbers read as atoi reads them
      {5, "RIC(R1,=,x)", 0, ""},
  };
  for (const ArithCase& c : cases) {
    SetUp();
    Load(std::string(c.statement) + "\n%");
    R(1) = c.start;
    R(2) = 3;
    Run();
    EXPECT_EQ(R(1), c.expected) << c.statement;
    // A finished script adds its own closing report, so the message of the case must come before
    // it.
    std::vector<std::string> want = {"剧本结束"};
    if (*c.report) want.insert(want.begin(), c.report);
    EXPECT_EQ(Reports(), want) << c.statement;
  }
}

// A plain number as destination is taken as a register number: RIC(5,+,1) turns R5 from 10 into
// 11.
TEST_F(ControlCommands, ConstantDestinationsAreConvertedWithAMessage) {
  Load("RIC(5,+,1)\nRICJ(7,=,0,L)\nRIC(R1,=,1)\n&L&\n%");
  R(5) = 10;
  Run();
  EXPECT_EQ(R(5), 11);
  EXPECT_EQ(R(1), 0);  // R7 = 0, so the jump skipped the store
  ASSERT_GE(Reports().size(), 2u);
  EXPECT_EQ(Reports()[0], "RC()命令の第一引数が定数になっています\nレジスタナンバーに変換します。");
  EXPECT_EQ(Reports()[1],
            "RCJ()命令の第一引数が定数になっています\nレジスタナンバーに変換します。");
}

struct JumpCase {
  int32_t a;
  const char* op;
  const char* value;
  bool jumps;
  const char* report;
};

// Just the first byte of the operator counts, so "<=" acts as "<" and 2 <= 2 does not jump. An
// unknown operator never jumps, and its message differs between a constant and a register as the
// value.
TEST_F(ControlCommands, RicjConditionTable) {
  const JumpCase cases[] = {
      {3, "=", "3", true, ""},
      {3, "=", "4", false, ""},
      {3, "!", "0", true, ""},
      {0, "!", "0", false, ""},
      {-5, "<", "2", true, ""},
      {2, "<", "2", false, ""},
      {2, "<=", "2", false, ""},
      {3, ">", "-1", true, ""},
      {3, ">", "R2", false, ""},
      {3, "?", "1", false, "RICJ()命令の第二引数が不正です"},
      {3, "?", "R2", false, "RCJ()命令の第二引数が不正です"},
  };
  for (const JumpCase& c : cases) {
    SetUp();
    Load(std::string("RICJ(R1,") + c.op + "," + c.value + ",T)\nRIC(R9,=,1)\n&T&\n%");
    R(1) = c.a;
    R(2) = 7;
    Run();
    // The store to R9 stands between the jump and its label, so R9 stays 0 exactly when the jump
    // was taken.
    EXPECT_EQ(R(9), c.jumps ? 0 : 1) << c.a << c.op << c.value;
    std::vector<std::string> want = {"剧本结束"};
    if (*c.report) want.insert(want.begin(), c.report);
    EXPECT_EQ(Reports(), want) << c.a << c.op << c.value;
  }
}

// The condition ends a loop and is tested at SLPE, after the body: the outer loop stops when R1
// reaches 10, since 10 > 9. R2 is reset on each outer pass, giving 10 x 3 = 30 inner passes. SLPE
// uses just its fifth argument, the loop number; the first four may be anything.
TEST_F(ControlCommands, LoopsRepeatUntilTheirConditionHolds) {
  // The body runs ten times; the inner loop three times per outer pass.
  Load(
      "SLP(0,R1,>,9)\n"
      "RIC(R1,+,1)\n"
      "RIC(R2,=,0)\n"
      "SLP(1,R2,=,R3)\n"
      "RIC(R2,+,1)\n"
      "RIC(R4,+,1)\n"
      "SLPE(a,b,c,d,1)\n"
      "SLPE(0,0,0,0,0)\n%");
  R(3) = 3;
  Run();
  EXPECT_EQ(R(1), 10);
  EXPECT_EQ(R(4), 30);
  EXPECT_EQ(Reports(), std::vector<std::string>{"剧本结束"});
}

// After the first pass R1 is 1 and R3 is already 2, so the body runs once more. Had SLP kept the
// old value, it would take 100 passes.
TEST_F(ControlCommands, LoopOperandIsReadWhenTheLoopEnds) {
  // R3 is changed inside the body: the test at SLPE sees the new value.
  Load("SLP(0,R1,=,R3)\nRIC(R1,+,1)\nRIC(R3,=,2)\nSLPE(0,0,0,0,0)\n%");
  R(3) = 100;
  Run();
  EXPECT_EQ(R(1), 2);
}

TEST_F(ControlCommands, LoopMessagesAndBadOperator) {
  // A constant subject is converted; a bad operator returns to the start,
  // so the body runs until the statement limit.
  Load("SLP(2,1,>,2)\nRIC(R1,+,1)\nSLPE(0,0,0,0,2)\n%");
  Run();
  EXPECT_EQ(R(1), 3);
  EXPECT_EQ(Reports()[0],
            "SLP()命令の第二引数が定数になっています\nレジスタナンバーに変換します。");
  SetUp();
  Load("SLP(2,R1,~,2)\nRIC(R1,+,1)\nSLPE(0,0,0,0,2)\n%");
  // The limit is needed because this loop never ends by itself. After SLP, 29 statements remain:
  // 15 RIC and 14 SLPE.
  Run(30);
  EXPECT_EQ(R(1), 15);  // SLP, then RIC and SLPE in turn: 15 bodies in 30 statements
  EXPECT_EQ(Reports().front(), "SLP()命令の第三引数が不正です");
}

// The valid RCG(C,...) adds no report. Unlike RIC, TG does not turn a constant into a register
// number, so R5 stays 0.
TEST_F(ControlCommands, RegisterArgumentMessages) {
  Load("RIR(5)\nTG(0,5)\nRCG(X,1,2,3,4,5,6)\nRCG(C,1,2,3,4,5,6)\n%");
  Run();
  EXPECT_EQ(Reports(), (std::vector<std::string>{"RR()命令の第一引数が不正です",
                                                 "TG()命令の第二引数が定数になっています",
                                                 "RCG()命令の第一引数が不正です", "剧本结束"}));
  EXPECT_EQ(R(5), 0);
}

TEST_F(ControlCommands, TimersMeasureTheSimulatedClock) {
  // TS, its 1 ms statement end, 100 ms of STW and its statement end.
  Load("TS(3)\nSTW(100)\nTG(3,R1)\nRIR(R2)\n%");
  Run();
  EXPECT_EQ(R(1), 102);
  EXPECT_GE(R(2), 0);
  EXPECT_LT(R(2), 1000);
  // RIR gives the clock modulo 1000. It reads the clock 103 ms after TS: the 102 measured by TG
  // plus the end of the TG statement.
  EXPECT_EQ(static_cast<uint32_t>(R(2)), (static_cast<uint32_t>(Live().timers[3]) + 103) % 1000);
}

// One millisecond for the end of TS and one for each STW.
TEST_F(ControlCommands, StwCostsItsStatementEndEvenForZero) {
  Load("TS(0)\nSTW(0)\nSTW(0)\nTG(0,R1)\n%");
  Run();
  EXPECT_EQ(R(1), 3);
}

// TS costs 1 ms for its end; STW and NGW each cost 1 ms of pause and 1 ms of end, so 1 + 2 + 2 =
// 5.
TEST_F(ControlCommands, FastForwardShrinksPausesToOneMillisecond) {
  core::Input().skipActive = 1;
  Load("TS(0)\nSTW(5000)\nNGW(5000)\nTG(0,R1)\n%");
  core::Input().skipActive = 1;
  Run();
  EXPECT_EQ(R(1), 5);
}

// Each bad statement is reported and passed over and the script goes on. R1 stays 0 because
// neither a read from R5000 nor one from timer -1 stores anything. R1000 is the last valid
// register.
TEST_F(ControlCommands, OutOfRangeNumbersAreReportedAndHarmless) {
  Load(
      "RIC(R1001,=,5)\nRIC(R-1,=,5)\nRIC(R1,=,R5000)\nTS(10)\nTG(-1,R1)\nSLP(10,R1,=,0)\n"
      "SLPE(0,0,0,0,12)\nRIC(R1000,=,77)\n%");
  Run();
  EXPECT_EQ(R(1000), 77);
  EXPECT_EQ(R(1), 0);
  EXPECT_EQ(Reports(), (std::vector<std::string>{
                           "RIC()命令のレジスタ番号 1001 は範囲外です (R0～R1000)",
                           "RIC()命令のレジスタ番号 -1 は範囲外です (R0～R1000)",
                           "RIC()命令のレジスタ番号 5000 は範囲外です (R0～R1000)",
                           "TS()命令のタイマー番号 10 は範囲外です (0～9)",
                           "TG()命令のタイマー番号 -1 は範囲外です (0～9)",
                           "SLP()命令のループ番号 10 は範囲外です (0～9)",
                           "SLPE()命令のループ番号 12 は範囲外です (0～9)", "剧本结束"}));
}

// 127 bytes is the longest caption that fits, so it is kept whole and without a message.
TEST_F(ControlCommands, CaptionAndMenuMode) {
  std::string exact(127, 'c');
  Load("ST(" + exact + ")\nSTS(2)\n%");
  Run();
  EXPECT_EQ(std::string(Live().caption), exact);
  EXPECT_EQ(Live().menuMode, 2);
  EXPECT_EQ(Reports(), std::vector<std::string>{"剧本结束"});
}

// The text is 128 bytes long. A plain cut at 127 would leave the first half of the last character
// behind, so the caption ends at 126.
TEST_F(ControlCommands, LongCaptionIsCutWithoutSplittingACharacter) {
  // 126 ASCII bytes and a double-byte character: the character does not fit.
  std::string text(126, 'a');
  text += "\xC4\xE3";
  Load("ST(" + text + ")\n%");
  Run();
  EXPECT_EQ(std::string(Live().caption), std::string(126, 'a'));
  EXPECT_EQ(Reports().front(),
            "ST()命令の文字列が127バイトを超えています\n127バイトまでを使います。");
}

}  // namespace
}  // namespace vok::test
