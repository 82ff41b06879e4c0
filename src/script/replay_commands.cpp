#include "screens/scene_replay.h"
#include "script/interpreter.h"

namespace vok::script {
namespace {

// ZHSS(unused): the scene replay. A chosen scene has already moved the
// position to its label; the statement loop goes on from there.
Flow Zhss() {
  ReadArgs(1);
  if (screens::SceneReplay() == screens::kReplayClosing) return Flow::EndThread;
  return Flow::Next;
}

}  // namespace

void RegisterReplayCommands(CommandHandler* table) { table[96] = Zhss; }

}  // namespace vok::script
