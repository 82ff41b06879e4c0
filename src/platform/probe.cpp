#include "platform/probe.h"

#include "platform/clock.h"
#include "platform/cpu.h"

namespace vok::platform {

SystemInfo& ProbedSystem() {
  static SystemInfo info;
  return info;
}

int ProbeSystem(SystemInfo& info) {
  info = SystemInfo{};
  info.totalPhys = TotalPhysicalMemory();
  if (!CpuidAvailable()) return 1;
  uint32_t regs[4] = {};
  Cpuid(0, regs);
  if (regs[0] < 1) return 1;
  Cpuid(1, regs);
  uint32_t features = regs[3];
  info.mmx = (features >> 23) & 1;
  if ((features & (1u << 4)) == 0) return 1;
  uint32_t first = static_cast<uint32_t>(ReadTimeStampCounter());
  uint32_t start = TickCount();
  // The counter runs on while we sleep, so 1 ms naps measure as well as a
  // busy loop does (and let the simulated clock advance).
  while (TickCount() - start < 500) SleepMs(1);
  uint32_t second = static_cast<uint32_t>(ReadTimeStampCounter());
  info.clockMHz = static_cast<float>(static_cast<uint32_t>(second - first) / 500000.0);
  return 1;
}

}  // namespace vok::platform
