// A progress line for the long runs of voktool ("pack build" of thousands
// of pictures, "lzss encode" of a big file, "text apply"): one line on
// standard error, rewritten in place, and only when that is a terminal.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/terminal.h"

namespace vok::tool {

class Progress {
 public:
  Progress(std::string label, size_t total)
      : label_(std::move(label)), total_(total), shown_(platform::StandardErrorIsTerminal()) {}
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() { Finish(); }

  // Redraws when the whole percentage changes, so that a tight loop costs
  // little.
  void Update(size_t done) {
    if (!shown_ || total_ == 0) return;
    const int percent = static_cast<int>(done * 100 / total_);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    std::fprintf(stderr, "\r%s: %zu/%zu (%d%%)", label_.c_str(), done, total_, percent);
    std::fflush(stderr);
  }

  void Finish() {
    if (!shown_ || finished_) return;
    finished_ = true;
    Update(total_);
    if (lastPercent_ >= 0) std::fputc('\n', stderr);
  }

 private:
  std::string label_;
  size_t total_;
  bool shown_;
  bool finished_ = false;
  int lastPercent_ = -1;
};

}  // namespace vok::tool
