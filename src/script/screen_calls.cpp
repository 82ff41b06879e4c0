#include "script/screen_calls.h"

namespace vok::script {

ScreenCalls& Screens() {
  static ScreenCalls calls;
  return calls;
}

MachineProbeFn& MachineProbeHook() {
  static MachineProbeFn hook = nullptr;
  return hook;
}

}  // namespace vok::script
