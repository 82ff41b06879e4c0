/*
 * Builds the layer's state on first use and resets it.
 */
#include "save/layer_state.h"

namespace vok::save {

SaveLayerState& SaveLayer() {
  static SaveLayerState state;
  return state;
}

void ResetSaveLayer() {
  SaveLayer().hooks = SaveFileHooks{};
  ResetSaveFileState();
}

}  // namespace vok::save
