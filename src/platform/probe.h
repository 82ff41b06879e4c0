// The system probe: MMX, processor clock and physical memory.
#pragma once
#include <cstdint>

namespace vok::platform {

struct SystemInfo {
  int32_t mmx = 0;
  float clockMHz = 0;  // measured over 500 ms; 0 without a time-stamp counter
  uint32_t totalPhys = 0;
};

// Fills the record; takes about 500 ms when the clock is measured. Returns 1.
// ZCPG and ZMEG run it again each time.
int ProbeSystem(SystemInfo& info);

// The record filled at window creation.
SystemInfo& ProbedSystem();

}  // namespace vok::platform
