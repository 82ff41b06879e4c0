// The item and map calls: EFM opens the item screen, EMOV the map screen,
// which stores the chosen place in the register the command names.
#pragma once

#include "script/interpreter.h"

namespace vok::script {

void RegisterItemMapCommands(CommandHandler* table);

}  // namespace vok::script
