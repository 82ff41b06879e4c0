/*
 * Builds the core state on first use and resets it in place, so references to it stay valid.
 */
#include "core/layer_state.h"

namespace vok::core {

CoreLayerState& CoreLayer() {
  static CoreLayerState state;
  return state;
}

void ResetCoreLayer() {
  CoreLayerState& s = CoreLayer();
  s.data = CoreData{};
  ResetInput();
  ResetComfort();
  ResetReportRepeats();
  s.displayKeyChoice = -1;
  s.scriptThreadAlive = 0;
}

}  // namespace vok::core
