// Processor identification and time-stamp counter, where the processor has them.
#pragma once
#include <cstdint>

namespace vok::platform {

// True when the identification instruction is available (on x86-64 it
// always is; elsewhere false).
bool CpuidAvailable();
// Runs identification leaf `leaf`; regs receives EAX, EBX, ECX, EDX.
void Cpuid(uint32_t leaf, uint32_t regs[4]);
// The time-stamp counter; on the simulated clock a virtual 1,000 MHz one.
uint64_t ReadTimeStampCounter();
// Total physical memory in bytes, capped to 32 bits as the original
// memory-status call reports it.
uint32_t TotalPhysicalMemory();
// Raise / lower the process priority (best effort).
void SetProcessPriority(int level);  // 1 high, 0 normal, -1 idle

}  // namespace vok::platform
