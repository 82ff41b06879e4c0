// Every file voktool writes goes through here: it is written beside its
// path and renamed over it only when all of it is on the disk, so a run
// that fails (a full disk, a size limit) leaves the old file as it was.
// A failure is written to standard error as "voktool: cannot write PATH:
// REASON", or "voktool: refused PATH: a link or special file is there".
#pragma once
#include <string>
#include <string_view>

#include "platform/file_replace.h"

namespace vok::tool {

using platform::ReplaceRule;

class OutputFile {
 public:
  // False (reported) when the file cannot be started.
  bool Begin(const std::string& path, ReplaceRule rule = ReplaceRule::FollowLinks);
  // False (reported once) when the bytes cannot be written; later calls do nothing.
  bool Write(std::string_view bytes);
  // For a library that writes a file by name: where it writes until Commit.
  const std::string& TemporaryPath() const { return file_.TemporaryPath(); }
  // The library's write failed: reported (with errno's reason when it set one).
  bool LibraryWriteFailed(int error);
  // False (reported) when the file cannot be put in place.
  bool Commit();
  void Discard() { file_.Discard(); }
  bool Refused() const { return file_.Refused(); }

 private:
  bool Report();

  platform::FileReplacement file_;
  std::string path_;
  int libraryError_ = -1;
  bool reported_ = false;
};

// The whole file at once.
bool WriteOutputFile(const std::string& path, std::string_view bytes,
                     ReplaceRule rule = ReplaceRule::FollowLinks);

}  // namespace vok::tool
