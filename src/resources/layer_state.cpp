/*
 * Keeps the layer's single state object, built at first use, and resets it.
 */
#include "resources/layer_state.h"

namespace vok::resources {

ResourcesLayerState& ResourcesLayer() {
  static ResourcesLayerState state;
  return state;
}

void ResetResourcesLayer() { ResourcesLayer() = ResourcesLayerState{}; }

}  // namespace vok::resources
