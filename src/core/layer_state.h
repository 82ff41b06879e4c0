// The core layer's mutable state in one struct: the input latches, the
// reading comforts, the report log. Each module's accessor (Input(),
// Comfort(), ComfortConfig(), Reports(), ...) returns a reference into it;
// ResetCoreLayer puts all of it back to where a fresh run begins.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "core/comfort.h"
#include "core/input.h"
#include "core/report.h"

namespace vok::core {

// What a plain assignment puts back.
struct CoreData {
  ReportLog reports;
  std::string reportCaption;  // the message box caption (the game's title)
  ComfortSettings comfortSettings;
  PageTextFn pageTextHook = nullptr;
};

struct CoreLayerState {
  CoreData data;
  // Words the window procedure, the script thread and the audio thread
  // share: atomics cannot be assigned, so the reset stores each one.
  InputState input;
  ComfortInput comfort;
  std::atomic<int32_t> displayKeyChoice{-1};
  std::atomic<int32_t> quitRequested{0};
  std::atomic<int32_t> scriptThreadAlive{0};
  // The run of repeated reports lives in report.cpp beside its mutex
  // (ResetReportRepeats).
};
CoreLayerState& CoreLayer();

// Every core word, list and setting back to a fresh run's value, the page
// text hook to null.
void ResetCoreLayer();

}  // namespace vok::core
