/*
 * Keeps the layer's state in one static, which a reset overwrites in place.
 */
#include "screens/layer_state.h"

#include "screens/console.h"

namespace vok::screens {

ScreensLayerState& ScreensLayer() {
  static ScreensLayerState state;
  return state;
}

void ResetScreensLayer() {
  ScreensLayer() = ScreensLayerState{};
  ResetConsole();
}

}  // namespace vok::screens
