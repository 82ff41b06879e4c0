#include "platform/cpu.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

#include "platform/clock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define VOK_X86 1
#endif

namespace vok::platform {

bool CpuidAvailable() {
#ifdef VOK_X86
  return true;
#else
  return false;
#endif
}

void Cpuid(uint32_t leaf, uint32_t regs[4]) {
#ifdef VOK_X86
  __cpuid(leaf, regs[0], regs[1], regs[2], regs[3]);
#else
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
#endif
}

uint64_t ReadTimeStampCounter() {
  // On the simulated clock the processor is a virtual 1,000 MHz one, so
  // that measurements repeat exactly.
  if (ClockIsSimulated()) return ElapsedMs() * 1000000ull;
#ifdef VOK_X86
  return __rdtsc();
#else
  return 0;
#endif
}

uint32_t TotalPhysicalMemory() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  unsigned long long total = static_cast<unsigned long long>(info.totalram) * info.mem_unit;
  return total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

void SetProcessPriority(int level) {
  // Raising needs privileges that a player rarely has; lowering always works.
  // Either way the result does not matter to the program.
  int nice = level > 0 ? -5 : (level < 0 ? 10 : 0);
  (void)setpriority(PRIO_PROCESS, 0, nice);
}

}  // namespace vok::platform
