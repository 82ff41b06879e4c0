#include "platform/instance.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/player_config.h"

namespace vok::platform {
namespace {

std::string LockDir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/vok";
  return PlayerStateDir();
}

void GoOnWithout(const std::string& path, const std::string& why) {
  std::fprintf(stderr,
               "vok: cannot open the lock file %s: %s; going on without the check for "
               "another copy\n",
               path.empty() ? "(no runtime, state or home directory)" : path.c_str(), why.c_str());
  std::fflush(stderr);
}

void GoOnWithout(const std::string& path, int error) { GoOnWithout(path, std::strerror(error)); }

// Why a lock folder or file that another user made, or may change or hold,
// is not used; "" when it is the player's own. `open` is the mode bits that
// let another user in too far.
std::string NotOurOwn(const struct stat& st, const std::string& subject, mode_t open) {
  if (st.st_uid != geteuid()) {
    return subject + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  }
  if ((st.st_mode & open) != 0) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return subject + " is open to other users (mode " + mode + ")";
  }
  return "";
}

// The lock folder, opened without following a link; -1 after saying why.
int OpenLockDir(const std::string& dir, const std::string& path) {
  struct stat st {};
  if (lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    GoOnWithout(path, "the folder " + dir + " is a symbolic link");
    return -1;
  }
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    GoOnWithout(path, errno);
    return -1;
  }
  std::string why = fstat(fd, &st) != 0 ? std::strerror(errno)
                                        : NotOurOwn(st, "the folder " + dir, S_IWGRP | S_IWOTH);
  if (!why.empty()) {
    close(fd);
    GoOnWithout(path, why);
    return -1;
  }
  return fd;
}

// The lock's descriptor. A child forked from the program (a library's
// helper process) must not hold it: the lock would outlive the program.
int gLockFd = -1;

void DropLockInChild() {
  if (gLockFd >= 0) close(gLockFd);
  gLockFd = -1;
}

}  // namespace

std::string InstanceLockPath(std::string_view name) {
  const std::string dir = LockDir();
  if (dir.empty()) return "";
  // The name may hold any text; the lock file is named by its hash.
  uint64_t h = 1469598103934665603ull;
  // Unsigned arithmetic wraps modulo 2^64, so a name of any length ends as 16 hex digits.
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  char file[32];
  std::snprintf(file, sizeof file, "/%016llx.lock", static_cast<unsigned long long>(h));
  return dir + file;
}

bool AcquireInstanceLock(std::string_view name) {
  const std::string path = InstanceLockPath(name);
  if (path.empty()) {
    GoOnWithout(path, ENOENT);
    return true;
  }
  const std::string dir = LockDir();
  if (!MakePlayerDirs(dir)) {
    GoOnWithout(path, errno);
    return true;
  }
  const int dirFd = OpenLockDir(dir, path);
  if (dirFd < 0) return true;
  // Within the folder just checked, whatever its name leads to meanwhile.
  const std::string file = path.substr(dir.size() + 1);
  int fd = openat(dirFd, file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  const int openError = errno;
  close(dirFd);
  if (fd < 0) {
    GoOnWithout(path, openError);
    return true;
  }
  struct stat st {};
  std::string why = fstat(fd, &st) != 0    ? std::strerror(errno)
                    : !S_ISREG(st.st_mode) ? std::string("it is not a regular file")
                                           : NotOurOwn(st, "it", S_IRWXG | S_IRWXO);
  if (!why.empty()) {
    close(fd);
    GoOnWithout(path, why);
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) {
      std::fprintf(stderr, "vok: another copy of the game runs: it holds the lock file %s\n",
                   path.c_str());
      std::fflush(stderr);
      return false;
    }
    GoOnWithout(path, error);
    return true;
  }
  static const bool dropped = pthread_atfork(nullptr, nullptr, DropLockInChild) == 0;
  (void)dropped;
  gLockFd = fd;
  return true;  // the descriptor stays open until the process ends
}

}  // namespace vok::platform
