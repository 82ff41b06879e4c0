#include "platform/file_replace.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vok::platform {
namespace {

// A temporary name keeps this much of the final name, so that a long name
// does not make the temporary one too long for the file system.
constexpr size_t kKeptNameBytes = 180;
constexpr int kMaxLinkHops = 40;

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that `path` names once its links are followed; a link that
// leads nowhere gives the path where its file would be made. "" (errno
// set) on a loop or an unreadable link.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0) return "";
    const std::string to(buf, static_cast<size_t>(n));
    const std::string dir = DirectoryOf(path);
    path = to[0] == '/' || dir.empty() ? to : dir + "/" + to;
  }
  errno = ELOOP;
  return "";
}

void FlushDirectory(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The file is in place already; a file system that cannot flush a
  // directory has nothing more to do.
  ::fsync(fd);
  ::close(fd);
}

bool OwnRegularFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }

}  // namespace

FileReplacement::~FileReplacement() { Discard(); }

bool FileReplacement::Fail(int error) {
  Discard();
  error_ = error;
  return false;
}

bool FileReplacement::Begin(const std::string& path, ReplaceRule rule) {
  Discard();
  refused_ = false;
  error_ = 0;
  direct_ = false;
  rule_ = rule;
  target_ = path;
  struct stat st {};
  bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists && rule == ReplaceRule::OwnFileOnly && !OwnRegularFile(st)) {
    refused_ = true;
    return false;
  }
  if (exists && S_ISLNK(st.st_mode)) {
    // The system follows a link to a pipe (/dev/stdout) or a file; a link
    // that leads nowhere is followed here to where its file would be made.
    exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISREG(st.st_mode)) {
      char* real = ::realpath(path.c_str(), nullptr);
      if (!real) return Fail(errno);
      target_ = real;
      std::free(real);
    } else if (!exists) {
      target_ = FollowLinks(path);
      if (target_.empty()) return Fail(errno);
    }
  }
  if (exists && S_ISDIR(st.st_mode)) return Fail(EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    // Nothing to replace: the bytes go to the pipe or the device itself.
    fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return Fail(errno);
    direct_ = true;
    temporary_ = path;
    return true;
  }
  // A file that could not be written in place is not replaced either.
  if (exists && ::access(target_.c_str(), W_OK) != 0) return Fail(errno);
  const std::string dir = DirectoryOf(target_);
  const std::string stem = (dir.empty()  ? ""
                            : dir == "/" ? "/"
                                         : dir + "/") +
                           "." + NameOf(target_).substr(0, kKeptNameBytes) + ".tmp" +
                           std::to_string(::getpid()) + "-";
  for (int n = 0; fd_ < 0 && n < 100; ++n) {
    temporary_ = stem + std::to_string(n);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int error = errno;
    temporary_.clear();
    return Fail(error);
  }
  // The new file keeps the permissions of the one it replaces.
  if (exists) ::fchmod(fd_, st.st_mode & 07777);
  return true;
}

bool FileReplacement::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return Fail(w < 0 ? errno : EIO);
    done += static_cast<size_t>(w);
  }
  return true;
}

bool FileReplacement::Commit() {
  if (fd_ < 0) return false;
  const int fd = fd_;
  fd_ = -1;
  if (direct_) {
    const bool closed = ::close(fd) == 0;
    temporary_.clear();
    return closed || Fail(errno);
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return Fail(error);
  }
  if (::close(fd) != 0) return Fail(errno);
  // What appeared at the path meanwhile is refused as it would have been
  // at the start.
  struct stat st {};
  if (rule_ == ReplaceRule::OwnFileOnly && ::lstat(target_.c_str(), &st) == 0 &&
      !OwnRegularFile(st)) {
    Discard();
    refused_ = true;
    return false;
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(errno);
  temporary_.clear();
  FlushDirectory(DirectoryOf(target_));
  return true;
}

int FileReplacement::WhyWritesFail() {
  if (fd_ < 0 || direct_ || ::lseek(fd_, 0, SEEK_END) < 0) return 0;
  static constexpr char kBlock[4096] = {};
  const ssize_t w = ::write(fd_, kBlock, sizeof kBlock);
  return w < 0 ? errno : 0;
}

void FileReplacement::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!direct_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace vok::platform
