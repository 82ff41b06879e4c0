/*
 * Keeps one shared state, built on first use.
 */
#include "archive/layer_state.h"

namespace vok::archive {

ArchiveLayerState& ArchiveLayer() {
  static ArchiveLayerState state;
  return state;
}

// Assigns in place, so references already held stay valid.
void ResetArchiveLayer() { ArchiveLayer() = ArchiveLayerState{}; }

}  // namespace vok::archive
