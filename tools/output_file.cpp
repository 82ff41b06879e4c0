/*
 * Wraps a file replacement so that each failure is reported once, in one form. A file goes through
 * Begin, Write and Commit in that order, and WriteOutputFile runs all three, stopping at the first
 * that fails. Report returns false in every case, so a step can end in "|| Report()"; after its
 * first message it stays silent until Begin starts another file.
 */
#include "output_file.h"

#include <cstdio>

#include "platform/user_files.h"
#include "printable.h"

namespace vok::tool {

bool OutputFile::Report() {
  if (reported_) return false;
  reported_ = true;
  const std::string path = Printable(path_);
  if (file_.Refused()) {
    std::fprintf(stderr, "voktool: refused %s: a link or special file is there\n", path.c_str());
    return false;
  }
  // -1 means that no library failed, so the replacement's own error counts; 0 means a failure
  // without a known reason.
  const int error = libraryError_ >= 0 ? libraryError_ : file_.Error();
  const std::string reason = error > 0 ? platform::ErrorText(error) : "the write failed";
  std::fprintf(stderr, "voktool: cannot write %s: %s\n", path.c_str(), reason.c_str());
  return false;
}

bool OutputFile::Begin(const std::string& path, ReplaceRule rule) {
  path_ = path;
  libraryError_ = -1;
  reported_ = false;
  return file_.Begin(path, rule) || Report();
}

bool OutputFile::Write(std::string_view bytes) { return file_.Write(bytes) || Report(); }

bool OutputFile::LibraryWriteFailed(int error) {
  // Asked before Discard gives the temporary file up.
  if (error == 0) error = file_.WhyWritesFail();
  file_.Discard();
  libraryError_ = error;
  return Report();
}

bool OutputFile::Commit() { return file_.Commit() || Report(); }

bool WriteOutputFile(const std::string& path, std::string_view bytes, ReplaceRule rule) {
  OutputFile out;
  return out.Begin(path, rule) && out.Write(bytes) && out.Commit();
}

}  // namespace vok::tool
