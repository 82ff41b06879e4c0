/*
 * Switches off both allocator test hooks (zero failures, negative pattern), then resets the focus.
 */
#include "platform/layer_state.h"

#include "platform/focus.h"
#include "platform/memory.h"

namespace vok::platform {

void ResetPlatformLayer() {
  InjectAllocFailures(0, 0);
  FillUnclearedBlocksForTests(-1);
  ResetFocus();
}

}  // namespace vok::platform
