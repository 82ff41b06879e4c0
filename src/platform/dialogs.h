// Message boxes and modal yes/no dialogs. From the script thread a call is
// handed to the main thread and waits for the answer. On the headless
// backend nothing waits: a message box returns at once and a yes/no dialog
// takes the next queued `answer` of the events file (yes without one).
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
};
// 1 yes, 2 no (closing the dialog or Escape count as no).
int YesNoDialog(const YesNoDialogText& dialog);

}  // namespace vok::platform
