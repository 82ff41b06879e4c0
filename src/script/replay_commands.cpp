#include "script/interpreter.h"
#include "script/screen_calls.h"

namespace vok::script {
namespace {

// ZHSS(unused): the scene replay. A chosen scene has already moved the
// position to its label; the statement loop goes on from there.
Flow Zhss() {
  if (Screens().sceneReplay == nullptr) return Flow::Next;
  if (Screens().sceneReplay() == SceneReplayResult::Closing) return Flow::EndThread;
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
