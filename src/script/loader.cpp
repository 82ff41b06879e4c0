#include "script/loader.h"

#include <cstring>

#include "save/save_types.h"
#include "script/interpreter.h"
#include "script/script_file.h"
#include "script/script_store.h"

namespace vok::script {

int LoadScript() {
  if (LoadScriptFile("script.chs", ScriptData()) == 0) return 0;
  std::memset(save::Store().live.registers, 0, sizeof(save::Store().live.registers));
  StartScriptThread();
  return 1;
}

}  // namespace vok::script
