// The scene commands: GS (background), GM (character layers), GPL, GF, GT
// (darkening), GE (the eight transitions), GWS and GWP (the message-window
// frame) and GSPS (the parts sheet). They build the background and work
// canvases, bring the work canvas on screen, and record in the scene record
// everything that a restored game needs to rebuild the same picture.
#pragma once
#include <cstdint>

#include "script/interpreter.h"

namespace vok::script {

// Names are kept in 20-byte fields: at most 19 bytes and a NUL.
inline constexpr int kSceneNameBytes = 19;

}  // namespace vok::script
