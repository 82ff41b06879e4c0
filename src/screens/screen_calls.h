// The commands that open the built-in screens, carried out here, where the
// screens are.
#pragma once
#include <span>

#include "script/commands.h"

namespace vok::screens {

// The rows of ZTIT (the title screen), EFM (the item screen), EMOV (the map
// screen), ZOTH (the minigame) and ZHSS (the scene replay).
std::span<const script::CommandRow> ScreenCommands();

// Registers those rows with the interpreter and makes the text log the one
// that a click wait opens.
void InstallScreenCalls();

}  // namespace vok::screens
