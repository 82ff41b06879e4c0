#include "core/report.h"

#include <cstdio>
#include <mutex>

#include "core/layer_state.h"
#include "formats/printable.h"
#include "formats/text.h"
#include "platform/dialogs.h"

namespace vok::core {

ReportLog& Reports() { return CoreLayer().data.reports; }

namespace {

std::string& Caption() { return CoreLayer().data.reportCaption; }

// A run of one text reported again and again (a damaged script repeats a
// report for every statement) is cut short.
constexpr int kMaxLinesInARow = 20;
constexpr int kMaxBoxesInARow = 3;

struct Repeats {
  std::mutex mutex;  // one whole line at a time from either thread
  std::string last;
  int inARow = 0;
  // Lines held back since the last notice; WriteDropped sets it to 0 again.
  long long dropped = 0;
};
Repeats& Rep() {
  static Repeats r;
  return r;
}

// A report names pictures, sounds and labels from the game's data: their
// control characters go out as escapes, never to the terminal itself.
std::string TerminalLine(std::string_view text) {
  return formats::Printable(platform::OneLine(text), formats::BadUtf8::Keep);
}

// With the mutex held.
void WriteDropped(Repeats& r) {
  if (r.dropped == 0) return;
  std::fprintf(stderr, "vok: %lld more identical reports in a row were not written\n", r.dropped);
  std::fflush(stderr);
  r.dropped = 0;
}

}  // namespace

void SetReportCaption(std::string_view caption) { Caption() = caption; }

void ReportError(std::string_view utf8Text) {
  bool showBox = true;
  {
    Repeats& r = Rep();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.inARow > 0 && r.last == utf8Text) {
      ++r.inARow;
    } else {
      WriteDropped(r);
      r.last = utf8Text;
      r.inARow = 1;
    }
    if (r.inARow <= kMaxLinesInARow) {
      std::string line = "report: " + TerminalLine(utf8Text) + "\n";
      std::string english = platform::MessageGloss(utf8Text);
      if (!english.empty()) line += "  (en) " + TerminalLine(english) + "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fflush(stderr);
    } else {
      ++r.dropped;
    }
    showBox = r.inARow <= kMaxBoxesInARow;
    if (Reports().enabled) {
      Reports().lines.emplace_back(utf8Text);
      if (showBox) ++Reports().boxes;
    }
  }
  if (showBox) platform::MessageBoxOk(utf8Text, Caption(), true);
}

void FlushReports() {
  Repeats& r = Rep();
  std::lock_guard<std::mutex> lock(r.mutex);
  WriteDropped(r);
}

void ResetReportRepeats() {
  Repeats& r = Rep();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.last.clear();
  r.inARow = 0;
  // The pending count is discarded without a notice.
  r.dropped = 0;
}

std::string LabelText(std::string_view bytes) {
  return formats::ToUtf8(formats::CodePage::Cp932, bytes);
}

std::string ScriptText(std::string_view bytes) {
  return formats::ToUtf8(formats::CodePage::Cp936, bytes);
}

}  // namespace vok::core
