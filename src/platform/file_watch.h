// Watching a folder of sources for changes: inotify on Linux, a scan of the
// files' sizes and times elsewhere (the web build has no inotify).
#pragma once
#include <memory>
#include <string>

namespace vok::platform {

class FileWatch {
 public:
  // Watches `dir` and every folder under it (folders made later too).
  explicit FileWatch(const std::string& dir);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;
  // False when the folder cannot be watched (not there, no watches left).
  bool Ok() const;
  // Whether a file under the folder was written, made, moved or removed
  // since the last call. Never waits.
  bool Changed();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vok::platform
