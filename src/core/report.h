// ReportError: shows one of the program's messages to the user.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vok::core {

// Shows the text (UTF-8) in a modal message box owned by the main window
// and returns when it is dismissed; always also writes one line
// "report: TEXT" to standard error, line breaks written as \n.
void ReportError(std::string_view utf8Text);

// Test hook: every report also goes to this list (cleared by the test).
struct ReportLog {
  bool enabled = false;
  std::vector<std::string> lines;
};
ReportLog& Reports();

// Script bytes to UTF-8 for messages: labels are code page 932, every other
// text of the script code page 936.
std::string LabelText(std::string_view bytes);
std::string ScriptText(std::string_view bytes);

}  // namespace vok::core
