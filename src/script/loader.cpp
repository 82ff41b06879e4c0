/*
 * Loads script.chs into the shared store, indexes its labels, and starts the script thread with
 * zeroed registers.
 */
#include "script/loader.h"

#include <cstring>

#include "script/interpreter.h"
#include "script/script_file.h"
#include "script/script_store.h"
#include "state/store.h"

namespace vok::script {

int ReadScript() {
  if (LoadScriptFile("script.chs", ScriptData()) == 0) return 0;
  IndexLabels();
  return 1;
}

int StartScript() {
  // Done before the thread starts, so no statement sees old values.
  std::memset(state::Store().live.registers, 0, sizeof(state::Store().live.registers));
  StartScriptThread();
  return 1;
}

}  // namespace vok::script
