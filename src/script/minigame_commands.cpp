// ZOTH: the Reversi minigame. The screens carry it out (their rows are
// registered from above); here it only switches fast-forward off.
#include "script/commands.h"

namespace vok::script {

std::span<const CommandRow> MinigameCommands() {
  static constexpr CommandRow kRows[] = {
      {91, "ZOTH", 3, NoScreen},
  };
  return kRows;
}

}  // namespace vok::script
