#include "screens/scene_replay.h"
#include "script/interpreter.h"

namespace vok::script {
namespace {

// ZHSS(unused): the scene replay. A chosen scene has already moved the
// position to its label; the statement loop goes on from there.
Flow Zhss() {
  if (screens::SceneReplay() == screens::kReplayClosing) return Flow::EndThread;
  return Flow::Next;
}

}  // namespace

std::span<const CommandRow> ReplayCommands() {
  static constexpr CommandRow kRows[] = {
      {96, "ZHSS", 1, Zhss},
  };
  return kRows;
}

}  // namespace vok::script
