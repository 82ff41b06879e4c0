// ReportError: shows one of the program's messages to the user.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vok::core {

// Shows the text (UTF-8) in a modal message box owned by the main window
// and returns when it is dismissed; also writes one line "report: TEXT" to
// standard error, line breaks written as \n and other control characters
// as escapes (formats/printable.h), followed by "  (en) ENGLISH" where the
// message table has the text. A text reported again and again is
// written 20 times in a row at most (the next different report, or
// FlushReports, says how many more were left out), and shown in a box
// 3 times in a row at most.
void ReportError(std::string_view utf8Text);
// Writes the line about reports left out, if any are pending (at exit).
void FlushReports();
// Test hook: forgets the run of repeated reports.
void ResetReportRepeats();

// The message box's caption: the game's title, which start-up sets (before
// any thread but the main one runs) and again once the settings file has
// been read. "" until then.
void SetReportCaption(std::string_view caption);

// Test hook: every report also goes to this list (cleared by the test).
struct ReportLog {
  bool enabled = false;
  std::vector<std::string> lines;
  int boxes = 0;  // the reports that went to a message box
};
ReportLog& Reports();

// Script bytes to UTF-8 for messages: labels are code page 932, every other
// text of the script code page 936.
std::string LabelText(std::string_view bytes);
std::string ScriptText(std::string_view bytes);

}  // namespace vok::core
