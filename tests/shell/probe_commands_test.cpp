// ZCPG and ZMEG with the system probe that the program installs.
#include <gtest/gtest.h>

#include "script/title_commands_fixture.h"
#include "shell/probe.h"

namespace vok::test {
namespace {

TEST_F(TitleCommands, RegisterCopiesOfTheOptionAndTheMachine) {
  Sd().OptionFlag = 1;
  script::MachineProbeHook() = shell::ProbeMachineFigures;
  shell::SystemInfo probe;
  shell::ProbeSystem(probe);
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

}  // namespace
}  // namespace vok::test
