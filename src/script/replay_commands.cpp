// ZHSS(unused): the scene replay. The screens carry it out (their rows are
// registered from above); here the story just goes on.
#include "script/commands.h"

namespace vok::script {
namespace {

Flow NoReplay() { return Flow::Next; }

}  // namespace

std::span<const CommandRow> ReplayCommands() {
  static constexpr CommandRow kRows[] = {
      {96, "ZHSS", 1, NoReplay},
  };
  return kRows;
}

}  // namespace vok::script
