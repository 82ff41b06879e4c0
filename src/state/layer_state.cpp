/*
 * Forwards the layer's reset to ResetStore; the slots mutex stays untouched.
 */
#include "state/layer_state.h"

#include "state/store.h"

namespace vok::state {

void ResetStateLayer() { ResetStore(); }

}  // namespace vok::state
