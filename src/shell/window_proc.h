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
// The one call from the shell up to the program: at shutdown, just before
// the sound player stops. The base class is the null implementation.
class ProgramEvents {
 public:
  virtual ~ProgramEvents() = default;
  virtual void SoundStopping() {}
};
// Null: the null implementation. Set before RunProgram.
void SetProgramEvents(ProgramEvents* events);

}  // namespace vok::shell
