// The state layer's mutable state is one struct, SaveStore (Store(): the
// system data and the slots, the scene record among them). It is made
// once and never destroyed, as is the slots mutex (SlotsMutex()), because
// the script thread and the shutdown may still save while statics are torn
// down; ResetStateLayer zeroes its bytes, where a fresh run begins.
#pragma once

namespace vok::state {

void ResetStateLayer();

}  // namespace vok::state
