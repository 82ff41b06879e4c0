// The item and map calls: EFM opens the item screen, EMOV the map screen.
// The screens carry them out (their rows are registered from above); here
// they only switch fast-forward off.
#include "script/commands.h"

namespace vok::script {

std::span<const CommandRow> ItemMapCommands() {
  static constexpr CommandRow kRows[] = {
      {70, "EFM", 10, NoScreen},
      {72, "EMOV", 1, NoScreen},
  };
  return kRows;
}

}  // namespace vok::script
