// The commands that hand the story upward, to a built-in screen, without
// the layer above registered: the story goes on with the next statement;
// and the probe, which is the platform's own.
#include <gtest/gtest.h>

#include "platform/cpu.h"
#include "platform/probe.h"
#include "screen_calls_fixture.h"
#include "script/commands.h"

namespace vok::test {
namespace {

TEST_F(ScreenCallsTest, WithoutTheScreensTheStoryGoesOn) {
  struct Case {
    const char* statement;
    bool skipOff;  // fast-forward is switched off before the screen would open
  };
  const Case cases[] = {
      {"ZTIT(0)", true},  {"EFM(1,0,0,0,0,0,0,0,0,0)", true},
      {"EMOV(R5)", true}, {"ZOTH(R1,R2,R3)", true},
      {"ZHSS(0)", false},
  };
  for (const Case& c : cases) {
    const char* statement = c.statement;
    SetUp();
    core::Input().autoSkip = 1;
    Load(std::string(statement) + "\nRIC(R9,=,7)\n%");
    EXPECT_GE(Run(), 2) << statement;  // the thread did not end
    EXPECT_EQ(R(9), 7) << statement;
    EXPECT_EQ(core::Input().autoSkip, c.skipOff ? 0 : 1) << statement;
    EXPECT_EQ(R(3), 0) << statement;
  }
}

TEST_F(ScreenCallsTest, TheProbeFiguresGoIntoTheRegister) {
  // The probe is the platform's own: no layer above has to be there. On
  // the simulated clock the time-stamp counter runs at 1,000 MHz.
  Load("ZCPG(R3)\nZMEG(R4)\n%");
  R(3) = R(4) = -1;
  Run();
  platform::SystemInfo probe;
  platform::ProbeSystem(probe);
  EXPECT_EQ(R(3), static_cast<int32_t>(probe.clockMHz));
  if (platform::CpuidAvailable()) {
    EXPECT_EQ(R(3), 1000);
  }
  EXPECT_EQ(R(4), static_cast<int32_t>(platform::TotalPhysicalMemory()));
  EXPECT_NE(R(4), 0);
}

TEST_F(ScreenCallsTest, AnInstalledScreenDecidesWhetherTheThreadEnds) {
  static constexpr script::CommandRow kItemScreen[] = {
      {70, "EFM", 10,
       [] { return script::ArgInt(1) == 1 ? script::Flow::Next : script::Flow::EndThread; }},
  };
  script::RegisterCommandRows(kItemScreen);
  Load("EFM(1,0,0,0,0,0,0,0,0,0)\nRIC(R9,=,7)\nEFM(0,0,0,0,0,0,0,0,0,0)\nRIC(R9,=,8)\n%");
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(R(9), 7);
}

}  // namespace
}  // namespace vok::test
