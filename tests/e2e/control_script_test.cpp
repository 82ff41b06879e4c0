// The control-flow, register, timer and state commands, run as a whole
// game: reports, the state dump at exit and the save file that SS wrote.
#include <climits>

#include "e2e_support.h"
#include "json_lite.h"

namespace vok::test {
namespace {

// Each register records one behaviour. Loop 1 lies inside loop 0, and both run until their
// condition holds: R10 counts to 5, R11 restarts at 0 and reaches 2 on each pass, so R12 ends at 5
// * 2 = 10. R13, R14 and R19 stay 0 if the jumps and the closing % skip them. The jump to どこにも has
// a false condition (5 < 5), so its missing label goes unreported; the one to 存在しない is true (5 is
// not 10) and is reported, after which the script goes on.
const char kScript[] = R"(&初期設定&
ST(first caption)
STS(1)
TS(2)
RIC(R1,=,10)
RIC(R1,+,5)
RIC(R1,-,3)
RIC(R1,*,-4)
RIC(R1,/,5)
RIC(R2,=,R1)
RIC(R2,%,4)
RIC(3,=,77)
RIC(R4,?,1)
RIC(R5,=,2147483647)
RIC(R5,+,1)
RIC(R6,=,8)
RIC(R6,/,0)
SLP(0,R10,>,4)
RIC(R10,+,1)
RIC(R11,=,0)
SLP(1,R11,=,2)
RIC(R11,+,1)
RIC(R12,+,1)
SLPE(0,0,0,0,1)
SLPE(0,0,0,0,0)
RICJ(R10,=,5,跳び先)
RIC(R13,=,1)
&跳び先&
RICJ(R10,<,5,どこにも)
RICJ(R10,!,R12,存在しない)
RICJ(9,=,0,後半)
&後半&
RICJ(R1,#,1,後半)
RICJ(R1,#,R2,後半)
SJ(終盤)
RIC(R14,=,1)
&終盤&
RIR(R15)
RIR(15)
TG(2,R16)
TG(2,16)
RCG(X,,,,,,)
BOGUS(1)
STW(100)
NGW(50)
TG(2,R17)
ST(saved here)
SS()
RIC(R18,=,1)
%
RIC(R19,=,1)
&Ｈシーントップ&
)";

// In script order, one report for each faulty statement and a last one for the end of the script.
// The doubled backslashes match the escaped line breaks on stderr. The operator # appears twice
// because a constant and a register operand give different texts.
const std::vector<std::string> kReports = {
    "RC()命令の第一引数が定数になっています\\nレジスタナンバーに変換します。",
    "RC()命令の第二引数が不正です",
    "RC()命令で0による除算があります\\nレジスタは変更されません。",
    " 不存在剧本编号 存在しない ",
    "RCJ()命令の第一引数が定数になっています\\nレジスタナンバーに変換します。",
    "RICJ()命令の第二引数が不正です",
    "RCJ()命令の第二引数が不正です",
    "RR()命令の第一引数が不正です",
    "TG()命令の第二引数が定数になっています",
    "RCG()命令の第一引数が不正です",
    "&終盤&内に無効な文字列があります BOGUS1)",
    "剧本结束",
};

// Every test gets its own game directory with a fresh pack and script. A failed ASSERT in SetUp
// keeps the test body from running.
class ControlScript : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.WriteIni("INSTMODE=0\n");
    ASSERT_EQ(game_.BuildPack().exitCode, 0);
    RunResult c = game_.CompileScript(kScript);
    ASSERT_EQ(c.exitCode, 0) << c.err;
  }
  GameDir game_;
};

TEST_F(ControlScript, RunsToItsEndWithTheExpectedStateReportsAndSave) {
  RunResult r =
      game_.RunVok("--stop-at 3000 --dump-state " + Quote((game_ / "state.json").string()));
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // Start-up may report a missing pack or picture first; the script's own
  // reports come last, in order.
  ASSERT_GE(r.reports.size(), kReports.size()) << r.err;
  // The size check above must come first: with fewer reports than expected this range would start
  // before the beginning of the vector.
  std::vector<std::string> tail(r.reports.end() - kReports.size(), r.reports.end());
  EXPECT_EQ(tail, kReports) << r.err;

  Json dump = Json::Parse(ReadFileText(game_ / "state.json"));
  const Json& live = dump["SceneState"];
  const Json& reg = live["registers"];
  struct Expect {
    int n;
    long long v;
  };
  // R1 goes 10, 15, 12, -48 and then -9, since division drops the fraction of -9.6; R2 is -9 % 4 =
  // -1. R5 wraps from the largest int to the smallest. R4 and R6 keep their values after a bad
  // operator and a division by zero, while the constant 3 is taken as R3.
  for (Expect e : std::vector<Expect>{{1, -9},
                                      {2, -1},
                                      {3, 77},
                                      {4, 0},
                                      {5, INT_MIN},
                                      {6, 8},
                                      {9, 0},
                                      {10, 5},
                                      {11, 2},
                                      {12, 10},
                                      {13, 0},
                                      {14, 0},
                                      {18, 1},
                                      {19, 0}}) {
    EXPECT_EQ(reg[e.n].Int(), e.v) << "R" << e.n;
  }
  EXPECT_GE(reg[15].Int(), 0);
  EXPECT_LT(reg[15].Int(), 1000);
  // From TG(2,R16) to TG(2,R17): four statements, 100 + 50 ms of pauses,
  // and a statement end after each.
  EXPECT_EQ(reg[17].Int() - reg[16].Int(), 156);
  EXPECT_EQ(live["labelName"].text, "終盤");
  EXPECT_EQ(live["caption"].text, "saved here");
  EXPECT_EQ(live["menuMode"].Int(), 1);
  // The loop's record outlives the loop and holds its arguments as the script wrote them, not
  // their values.
  EXPECT_EQ(live["loops"][1]["subject"].text, "R11");
  EXPECT_EQ(live["loops"][1]["operator"].text, "=");
  EXPECT_EQ(live["loops"][1]["operand"].text, "2");

  // SS copied the live record into the checkpoint and resume slots.
  RunResult d =
      RunCommand(Quote(VoktoolPath()) + " save dump --json " + Quote((game_ / "Save.sav").string()),
                 game_ / "dump.err", game_ / "save.json");
  ASSERT_EQ(d.exitCode, 0) << d.err;
  Json save = Json::Parse(ReadFileText(game_ / "save.json"));
  for (int slot : {0, 11}) {
    const Json& s = save["slots"][slot];
    EXPECT_EQ(s["caption"].text, "saved here") << slot;
    EXPECT_EQ(s["registers"][17].Int(), reg[17].Int()) << slot;
    EXPECT_EQ(s["registers"][18].Int(), 0) << slot;  // set after SS
  }
}

TEST_F(ControlScript, SameRunTwiceGivesTheSameBytes) {
  std::string a, b, saveA, saveB;
  for (int i = 0; i < 2; ++i) {
    // Without this the second run would start with the save file of the first. The dump includes
    // R15, which RIR filled, so the random numbers have to repeat as well.
    std::filesystem::remove(game_ / "Save.sav");
    RunResult r = game_.RunVok("--stop-at 2500 --dump-state " +
                               Quote((game_ / ("state" + std::to_string(i) + ".json")).string()));
    ASSERT_EQ(r.exitCode, 1) << r.err;
    (i == 0 ? a : b) = ReadFileText(game_ / ("state" + std::to_string(i) + ".json"));
    (i == 0 ? saveA : saveB) = ReadFileText(game_ / "Save.sav");
  }
  // Two empty dumps would compare equal too.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_EQ(saveA.size(), 264749u);
  EXPECT_EQ(saveA, saveB);
}

TEST_F(ControlScript, TimersWrapAroundTheClock) {
  // First find when TS runs, then start the clock so that it wraps 20 ms
  // after that: the timer differences must not change.
  RunResult r = game_.RunVok("--stop-at 3000 --dump-state " + Quote((game_ / "a.json").string()));
  ASSERT_EQ(r.exitCode, 1) << r.err;
  Json a = Json::Parse(ReadFileText(game_ / "a.json"));
  // If TS(2) ran at 1000, the clock starts at 2^32 - 1020 and reads 2^32 - 20 when TS(2) runs
  // again. The cast takes the dumped timer as an unsigned 32-bit value, whatever its sign in the
  // dump.
  long long startedAt = static_cast<uint32_t>(a["SceneState"]["timers"][2].Int());
  unsigned long long clockStart = (1ull << 32) - static_cast<unsigned long long>(startedAt) - 20;
  r = game_.RunVok("--stop-at 3000 --clock-start " + std::to_string(clockStart) + " --dump-state " +
                   Quote((game_ / "b.json").string()));
  ASSERT_EQ(r.exitCode, 1) << r.err;
  Json b = Json::Parse(ReadFileText(game_ / "b.json"));
  EXPECT_EQ(static_cast<uint32_t>(b["SceneState"]["timers"][2].Int()), 0xFFFFFFFFu - 19);
  const Json& ra = a["SceneState"]["registers"];
  const Json& rb = b["SceneState"]["registers"];
  EXPECT_EQ(rb[16].Int(), ra[16].Int());
  EXPECT_EQ(rb[17].Int(), ra[17].Int());
  // More than 20 ms on the timer shows that the clock really passed zero before TG read it;
  // otherwise the equal values would prove nothing.
  EXPECT_GT(rb[17].Int(), 20);
}

}  // namespace
}  // namespace vok::test
