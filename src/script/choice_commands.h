// Choices and mouse input: MW (wait for a click), MGP and MSP (read and move
// the cursor), MI (a click on a hit map), MC (a polled rectangle), SEGS and
// SEP (lay out, show and pick up to four choice buttons). They read only the
// input latches and queries, never window messages. A right press in MW, MI
// and SEP opens the system menu (OpenSystemMenu).
#pragma once
#include <cstdint>

#include "script/interpreter.h"

namespace vok::script {

// The button texts: grey in the normal look, white when highlighted.
inline constexpr uint32_t kChoiceTextColour = 11842740;
inline constexpr uint32_t kChoiceHighlightColour = 16777215;

}  // namespace vok::script
