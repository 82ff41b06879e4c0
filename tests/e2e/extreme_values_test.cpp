// Values at the ends of the 32-bit range, from the script and from the
// events file, run to the end of the story: no arithmetic on them may
// overflow (the sanitizer build stops on the first report).
#include "e2e_support.h"

namespace vok::test {
namespace {

TEST(ExtremeValues, TextMetricsAndPointerPositionsAtTheEndsOfTheRange) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  // A character step of -2^31 and a line far off the left edge: the
  // register digits are copied to the window one step wide each.
  ASSERT_EQ(game.CompileScript("&初期設定&\nCS(-2147483648,30,1,18,4)\nRIC(R1,=,1205)\n"
                               "CPL(255,255,255,-5000000,10,R1)\nCPL(255,255,255,2147483647,"
                               "2147483647,R1)\nSTW(3000)\n%\n")
                .exitCode,
            0);
  WriteFileText(game / "events.txt",
                "500 move 2147483647 2147483647\n"
                "600 click -2147483648 -2147483648\n"
                "700 rclick 2147483647 -2147483648\n"
                "800 down -2147483648 2147483647\n"
                "900 up 2147483647 2147483647\n");
  RunResult r =
      game.RunVok("--events " + Quote((game / "events.txt").string()) + " --stop-at 6000");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  ASSERT_FALSE(r.reports.empty()) << r.err;
  EXPECT_EQ(r.reports.back(), "剧本结束") << r.err;
}

}  // namespace
}  // namespace vok::test
