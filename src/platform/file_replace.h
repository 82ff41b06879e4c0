// A file written beside the path it is meant for and renamed over that path
// only once all of it is on the disk: a run that fails half way (a full
// disk, a size limit, a signal) leaves the old file as it was, and the
// reader of the path sees either the old file or the whole new one.
#pragma once
#include <string>
#include <string_view>

namespace vok::platform {

// What a replacement does with what is already at its path.
enum class ReplaceRule {
  // A symbolic link is followed: the file it names is replaced. A FIFO or a
  // device (a pipe, /dev/stdout) has nothing to replace and is written
  // straight through.
  FollowLinks,
  // Only a regular file with no other names is replaced; a symbolic link, a
  // file with other hard links, a directory, a FIFO or a device is left
  // alone and refused.
  OwnFileOnly,
};

class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();  // discards what was not committed

  // Creates the temporary file for `path` in the same directory. False when
  // it cannot: Refused() or Error() says why.
  bool Begin(const std::string& path, ReplaceRule rule);
  bool Write(std::string_view bytes);
  // Where the bytes go until Commit, for a library that writes a file by
  // name (it may truncate and rewrite the file; Commit still flushes it).
  const std::string& TemporaryPath() const { return temporary_; }
  // Flushes the file to the disk and renames it over the path.
  bool Commit();
  // Removes the temporary file; the old file stays.
  void Discard();
  // After a library's write by name came out short without saying why:
  // the errno of one more block written at the file's end, which meets the
  // same full disk or size limit (0 when that write goes through).
  int WhyWritesFail();

  bool Refused() const { return refused_; }
  // The errno of the step that failed (0 when a library's own write failed
  // without one).
  int Error() const { return error_; }

 private:
  bool Fail(int error);

  std::string target_;
  std::string temporary_;
  ReplaceRule rule_ = ReplaceRule::FollowLinks;
  int fd_ = -1;
  bool direct_ = false;  // a FIFO or a device, written straight through
  bool refused_ = false;
  int error_ = 0;
};

}  // namespace vok::platform
