#include "shell/probe.h"

#include "platform/clock.h"
#include "platform/cpu.h"

namespace vok::shell {

script::MachineFigures ProbeMachineFigures() {
  SystemInfo info;
  ProbeSystem(info);
  return {info.clockMHz, info.totalPhys};
}

SystemInfo& ProbedSystem() {
  static SystemInfo info;
  return info;
}

int ProbeSystem(SystemInfo& info) {
  info = SystemInfo{};
  info.totalPhys = platform::TotalPhysicalMemory();
  if (!platform::CpuidAvailable()) return 1;
  uint32_t regs[4] = {};
  platform::Cpuid(0, regs);
  if (regs[0] < 1) return 1;
  platform::Cpuid(1, regs);
  uint32_t features = regs[3];
  info.mmx = (features >> 23) & 1;
  if ((features & (1u << 4)) == 0) return 1;
  uint32_t first = static_cast<uint32_t>(platform::ReadTimeStampCounter());
  uint32_t start = platform::TickCount();
  // The counter runs on while we sleep, so 1 ms naps measure as well as a
  // busy loop does (and let the simulated clock advance).
  while (platform::TickCount() - start < 500) platform::SleepMs(1);
  uint32_t second = static_cast<uint32_t>(platform::ReadTimeStampCounter());
  info.clockMHz = static_cast<float>(static_cast<uint32_t>(second - first) / 500000.0);
  return 1;
}

}  // namespace vok::shell
