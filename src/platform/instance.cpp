#include "platform/instance.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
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

void GoOnWithout(const std::string& path, int error) {
  std::fprintf(stderr,
               "vok: cannot open the lock file %s: %s; going on without the check for "
               "another copy\n",
               path.empty() ? "(no runtime, state or home directory)" : path.c_str(),
               std::strerror(error));
  std::fflush(stderr);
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
  if (!MakePlayerDirs(LockDir())) {
    GoOnWithout(path, errno);
    return true;
  }
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    GoOnWithout(path, errno);
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return false;  // another copy holds it
    GoOnWithout(path, error);
    return true;
  }
  static const bool dropped = pthread_atfork(nullptr, nullptr, DropLockInChild) == 0;
  (void)dropped;
  gLockFd = fd;
  return true;  // the descriptor stays open until the process ends
}

}  // namespace vok::platform
