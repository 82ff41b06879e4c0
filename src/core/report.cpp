#include "core/report.h"

#include <cstdio>
#include <mutex>

#include "platform/dialogs.h"
#include "platform/text.h"
#include "resources/builtin.h"

namespace vok::core {

ReportLog& Reports() {
  static ReportLog log;
  return log;
}

void ReportError(std::string_view utf8Text) {
  std::string line = "report: ";
  for (char c : utf8Text) {
    if (c == '\n') {
      line += "\\n";
    } else if (c != '\r') {
      line += c;
    }
  }
  line += '\n';
  {
    static std::mutex mutex;  // one whole line at a time from either thread
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (Reports().enabled) Reports().lines.emplace_back(utf8Text);
  }
  platform::MessageBoxOk(utf8Text, resources::Settings().title, true);
}

std::string LabelText(std::string_view bytes) {
  return platform::ToUtf8(platform::CodePage::Cp932, bytes);
}

std::string ScriptText(std::string_view bytes) {
  return platform::ToUtf8(platform::CodePage::Cp936, bytes);
}

}  // namespace vok::core
