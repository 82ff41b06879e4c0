/*
 * Gives callers the resource layer's settings by reference, so changes persist.
 */
#include "resources/builtin.h"

#include "resources/layer_state.h"

namespace vok::resources {

GameSettings& Settings() { return ResourcesLayer().settings; }

}  // namespace vok::resources
