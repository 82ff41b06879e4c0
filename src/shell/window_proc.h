// The window procedure of the main window, the display-mode handling and
// the two confirmation dialogs.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/window.h"

namespace vok::shell {

int32_t MainWindowProc(platform::Message& msg);

// Dialog 129 ("終了確認"): 1 yes, 2 no; also kept in confirmAnswer.
int RunExitConfirmation();
// Dialog 136 ("確認", return to the title): confirmAnswer := 0, then the
// answer, 1 yes or 2 no.
int RunReturnToTitleConfirmation();

// What the destroy handling calls besides the shell's own steps, in the
// order of the shutdown sequence. Filled by start-up.
struct ShutdownSteps {
  void (*writeSaveFile)() = nullptr;
  void (*closePack)() = nullptr;
  void (*stopWaveOutput)() = nullptr;
};
ShutdownSteps& Shutdown();

}  // namespace vok::shell
