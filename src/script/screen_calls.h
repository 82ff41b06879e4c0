// The calls that commands make upward: the built-in screens that ZTIT, EFM,
// EMOV, ZOTH and ZHSS hand the story to, and the system probe that ZCPG and
// ZMEG run again. The screens and the program sit above the script, so they
// fill these in at start-up (screens::InstallScreenCalls, and vok's main for
// the probe), as they do the system menu's hook.
#pragma once
#include <cstdint>

#include "script/screen_result.h"

namespace vok::script {

// A null entry: the command has read its arguments and the story goes on
// as if the screen had been closed.
struct ScreenCalls {
  int (*titleScreen)() = nullptr;                           // a ScreenResult
  int (*itemScreen)(int allowFewer) = nullptr;              // a ScreenResult
  int (*mapScreen)(int registerNumber) = nullptr;           // a ScreenResult
  int (*reversiGame)(int depth, int humanFirst) = nullptr;  // a ReversiResult
  int (*sceneReplay)() = nullptr;                           // a SceneReplayResult
};
ScreenCalls& Screens();

// What a run of the system probe measured: the processor clock in MHz (0
// without a time-stamp counter) and the physical memory in bytes.
struct MachineFigures {
  float clockMHz = 0;
  uint32_t totalPhys = 0;
};
// Null: both figures read 0.
using MachineProbeFn = MachineFigures (*)();
MachineProbeFn& MachineProbeHook();

}  // namespace vok::script
