// Names and texts from game data, as voktool writes them to a terminal:
// control characters and bytes that are not UTF-8 as escapes.
#pragma once
#include "formats/printable.h"

namespace vok::tool {

using formats::Printable;

}  // namespace vok::tool
