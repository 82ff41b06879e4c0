#include "script/layer_state.h"

#include "script/commands.h"
#include "script/reload.h"
#include "script/script_store.h"
#include "script/shown_language.h"

namespace vok::script {

ScriptLayerState& ScriptLayer() {
  static ScriptLayerState state;
  return state;
}

void ResetScriptLayer() {
  ScriptLayer().modules = ScriptModules{};
  ClearTextLog();
  // Those that cannot be assigned, each through its own module.
  ResetScriptData();
  Runtime() = ScriptRuntime{};
  ResetOutsideJump();
  ResetTranslations();
  ResetCommandRows();
  ResetReload();
}

}  // namespace vok::script
