// Names and texts from game data, as voktool writes them to a terminal:
// control characters and bytes that are not UTF-8 as escapes.
#pragma once
#include "core/printable.h"

namespace vok::tool {

using core::Printable;

}  // namespace vok::tool
