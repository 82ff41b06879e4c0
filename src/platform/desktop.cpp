/*
 * Finds the pictures folder from the environment or a helper program's output, wraps file-system
 * checks so that their errors come back as false, and turns quit signals into calls on a watcher
 * thread. The watch has to start before other threads do, since each thread inherits the signal
 * mask of its creator.
 */
#include "platform/desktop.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace vok::platform {
namespace {

// The first line `xdg-user-dir PICTURES` prints; "" when it cannot be run.
std::string AskUserDirs() {
  int fds[2];
  if (pipe(fds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  char arg0[] = "xdg-user-dir", arg1[] = "PICTURES";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "xdg-user-dir", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The parent's copy of the write end must go before the read loop, which ends only when no
  // writer is left.
  close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
      out.append(buf, static_cast<size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
  }
  close(fds[0]);
  size_t nl = out.find('\n');
  if (nl != std::string::npos) out.resize(nl);
  return out;
}

void (*gOnSignal)() = nullptr;

}  // namespace

std::string PicturesDir() {
  const char* xdg = std::getenv("XDG_PICTURES_DIR");
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return "";
  std::string asked = AskUserDirs();
  std::error_code ec;
  // equivalent compares the folders themselves, not their spelling, so "/home/a/" also matches
  // "/home/a"; if it fails, the answer counts as different.
  if (!asked.empty() && asked[0] == '/' && !std::filesystem::equivalent(asked, home, ec)) {
    return asked;
  }
  return std::string(home) + "/Pictures";
}

bool MakeDirectories(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return std::filesystem::is_directory(dir, ec);
}

bool PathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

void StartSignalWatch(void (*onSignal)()) {
  static bool started = false;
  // A later call only swaps the callback; the one watcher thread goes on.
  gOnSignal = onSignal;
  if (started) return;
  started = true;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  // Blocked before the thread is created, so that the watcher inherits the mask sigwait relies on.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    for (;;) {
      int sig = 0;
      if (sigwait(&set, &sig) != 0) continue;
      if (gOnSignal) gOnSignal();
    }
  }).detach();
}

}  // namespace vok::platform
