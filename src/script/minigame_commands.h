// ZOTH: the Reversi minigame. ZOTH(Ra, Rb, Rc) plays one game with Ra's
// value saying who moves first (1: the player) and Rb's how many reply
// pairs the computer looks ahead, and stores the result (1 the player won,
// 2 the computer, 3 a draw) in Rc.
#pragma once
#include "script/interpreter.h"

namespace vok::script {

void RegisterMinigameCommands(CommandHandler* table);

}  // namespace vok::script
