// Message boxes and modal yes/no dialogs. From the script thread a call is
// handed to the main thread and waits for the answer. On the headless
// backend, and in a window driven by an events file or a stop time, nothing
// waits: a message box returns at once and a yes/no dialog takes the next
// queued `answer` of the events file (yes without one).
//
// In a window, when the system's message box cannot be shown, the layer
// draws the dialog itself inside the window; when even that fails, a yes/no
// dialog takes its `unasked` answer, the one that loses nothing.
#pragma once
#include <string_view>

namespace vok::platform {

// `echoed`: the text has already gone to standard error (a report), so the
// headless backend, whose message boxes are lines on standard error, skips it.
void MessageBoxOk(std::string_view textUtf8, std::string_view captionUtf8, bool echoed = false);

struct YesNoDialogText {
  std::string_view caption;
  std::string_view text;
  std::string_view yes;
  std::string_view no;
  bool yesIsDefault;
  // The answer when nobody can be asked: 2 (no) unless saying yes is what
  // keeps the player's work (the quit question of a close request).
  int unasked = 2;
};
// 1 yes, 2 no (closing the dialog or Escape count as no).
int YesNoDialog(const YesNoDialogText& dialog);

}  // namespace vok::platform
