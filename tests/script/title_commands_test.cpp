// The progress commands run as script statements: the flags they set, the
// item and map words, the register copies with their constant-argument
// messages, and where the story goes on after ZHSR.
#include "script/title_commands.h"

#include <gtest/gtest.h>

#include "platform/probe.h"
#include "resources/items.h"
#include "script/text_log.h"
#include "title_commands_fixture.h"

namespace vok::test {
namespace {

TEST_F(TitleCommands, UnlockFlagsAccumulate) {
  RunText("ZCGF(12,3)\nZCGF(0,0)\nZCGF(299,9)\nZHSF(4)\nZHSF(99)\nZHSF(4)");
  EXPECT_EQ(Sd().CgFlagTable[123], 1);
  EXPECT_EQ(Sd().CgFlagTable[0], 1);
  EXPECT_EQ(Sd().CgFlagTable[2999], 1);
  EXPECT_EQ(Sd().SceneFlagTable[4], 1);
  EXPECT_EQ(Sd().SceneFlagTable[99], 1);
  int set = 0;
  for (int32_t f : Sd().CgFlagTable) set += f;
  EXPECT_EQ(set, 3);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(TitleCommands, IndexesOutsideTheirTablesWriteNothing) {
  const state::SaveStore before = state::Store();
  struct Case {
    const char* statement;
    const char* report;
  } cases[] = {
      {"ZCGF(300,0)", "ZCGF()命令のCG番号 3000 は範囲外です (0～2999)"},
      {"ZCGF(0,-1)", "ZCGF()命令のCG番号 -1 は範囲外です (0～2999)"},
      {"ZCGF(214748364,7)", "ZCGF()命令のCG番号 2147483647 は範囲外です (0～2999)"},
      {"ZHSF(100)", "ZHSF()命令のシーン番号 100 は範囲外です (0～99)"},
      {"ZHSF(-1)", "ZHSF()命令のシーン番号 -1 は範囲外です (0～99)"},
      {"EFMI(30,R1)", "EFMI()命令のアイテム番号 30 は範囲外です (0～29)"},
      {"EFPG(-2,R1)", "EFPG()命令のアイテム番号 -2 は範囲外です (0～29)"},
      {"EMCS(7,1,2,3)", "EMCS()命令のスロット番号 7 は範囲外です (0～6)"},
  };
  R(1) = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.statement);
    Reports().clear();
    RunText(k.statement);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], k.report);
  }
  EXPECT_EQ(std::memcmp(&before.systemData, &Sd(), sizeof before.systemData), 0);
  EXPECT_EQ(std::memcmp(before.live.itemOwned, Live().itemOwned, 12496 - 12232), 0);
  EXPECT_EQ(std::memcmp(before.live.mapTables, Live().mapTables, sizeof Live().mapTables), 0);
  EXPECT_EQ(R(1), 1);
}

TEST_F(TitleCommands, AnItemGetsItsDefaultPriceOnlyWhenItBecomesOwned) {
  // The price comes from the game's item table in force.
  resources::Items()[3].defaultPrice = 307;
  R(1) = 1;
  RunText("EFMI(3,R1)");
  EXPECT_EQ(Live().itemOwned[3], 1);
  EXPECT_EQ(Live().itemWords[3], 307);
  // A price set on the item screen in between is kept by a second EFMI.
  Live().itemWords[3] = 55;
  RunText("EFMI(3,R1)\nEFPG(3,R9)");
  EXPECT_EQ(Live().itemWords[3], 55);
  EXPECT_EQ(R(9), 55);
  // Given away, then owned again: the default price comes back.
  R(2) = 0;
  RunText("EFMI(3,R2)\nEFPG(3,R8)\nEFMI(3,R1)\nEFPG(3,R9)");
  EXPECT_EQ(R(8), 55);  // no longer owned, the price stays until then
  EXPECT_EQ(R(9), 307);
  EXPECT_EQ(Live().itemOwned[3], 1);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(TitleCommands, OwnershipFollowsTheRegistersValue) {
  R(5) = -4;
  R(6) = 0;
  Live().itemOwned[7] = 1;
  const uint32_t start = platform::TickCount();
  RunText("EFMI(2,R5)\nEFMI(7,R6)\nEFMI(9,5)");
  // Each EFMI sleeps 1 ms on top of the statement-end wait.
  EXPECT_GE(platform::TickCount() - start, 6u);
  EXPECT_EQ(Live().itemOwned[2], 1);
  EXPECT_EQ(Live().itemOwned[7], 0);
  // "5" names register 5 after the message.
  EXPECT_EQ(Live().itemOwned[9], 1);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], Constant("EFMI", "第一"));
  // A newly owned item gets the price of the table in force.
  EXPECT_EQ(Live().itemWords[2], resources::Items()[2].defaultPrice);
  EXPECT_NE(Live().itemWords[2], 0);
}

TEST_F(TitleCommands, ChosenItemsAreTestedByNumber) {
  const int32_t chosen[5] = {4, 11, 255, 0, 29};
  std::memcpy(Live().itemCommandWords, chosen, sizeof chosen);
  R(3) = 9;
  RunText("EFPI(11,R1)\nEFPI(29,R2)\nEFPI(5,R3)\nEFPI(255,R4)\nEFPI(0,7)");
  EXPECT_EQ(R(1), 1);
  EXPECT_EQ(R(2), 1);
  EXPECT_EQ(R(3), 0);
  EXPECT_EQ(R(4), 1);
  EXPECT_EQ(R(7), 1);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], Constant("EFPI", "第一"));
}

TEST_F(TitleCommands, MapWords) {
  RunText("EMLV(3)\nEMCS(0,1,11,5)\nEMCS(6,1,4,2)\nEMCS(0,0,2,1)\nEMHS(1)");
  EXPECT_EQ(Live().mapWord, 3);
  EXPECT_EQ(Live().mapTables[0][0], 0);
  EXPECT_EQ(Live().mapTables[1][0], 2);
  EXPECT_EQ(Live().mapTables[2][0], 1);
  EXPECT_EQ(Live().mapTables[0][6], 1);
  EXPECT_EQ(Live().mapTables[1][6], 4);
  EXPECT_EQ(Live().mapTables[2][6], 2);
  EXPECT_EQ(Sd().MapMode, 1);
}

TEST_F(TitleCommands, RegisterCopiesOfTheOptionAndTheMachine) {
  Sd().OptionFlag = 1;
  platform::SystemInfo probe;
  platform::ProbeSystem(probe);
  const uint32_t start = platform::TickCount();
  RunText("ZGRF(R1)\nZGRF(2)\nZCPG(R3)\nZMEG(R4)\nZCPG(5)\nZMEG(6)");
  // Each probe measures the clock over half a second.
  EXPECT_GE(platform::TickCount() - start, 4 * 500u);
  EXPECT_EQ(R(1), 1);
  EXPECT_EQ(R(2), 1);
  EXPECT_EQ(R(3), static_cast<int32_t>(probe.clockMHz));
  EXPECT_EQ(R(4), static_cast<int32_t>(probe.totalPhys));
  EXPECT_EQ(R(5), R(3));
  EXPECT_EQ(R(6), R(4));
  const std::vector<std::string> expected = {Constant("ZGRF", "第一"), Constant("ZCPG", "第三"),
                                             Constant("ZMEG", "第三")};
  EXPECT_EQ(Reports(), expected);
}

TEST_F(TitleCommands, ZhsrGoesBackOnlyFromAReplayedScene) {
  const std::string text =
      std::string("ZHSR()\nRIC(R1,=,1)\n%\n&") + kReplayLabel + "&\nRIC(R2,=,2)\n";
  RunText(text);
  EXPECT_EQ(R(1), 1);
  EXPECT_EQ(R(2), 0);

  SetUp();
  script::ReplayActive() = 1;
  RunText(text);
  EXPECT_EQ(script::ReplayActive(), 0);
  EXPECT_EQ(R(1), 0);
  EXPECT_EQ(R(2), 2);

  // Without the label: reported, the flag cleared, the story goes on.
  SetUp();
  script::ReplayActive() = 1;
  RunText("ZHSR()\nRIC(R1,=,1)");
  EXPECT_EQ(script::ReplayActive(), 0);
  EXPECT_EQ(R(1), 1);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], " 不存在剧本编号 Ｈシーントップ ");
}

}  // namespace
}  // namespace vok::test
