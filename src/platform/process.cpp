#include "platform/process.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

extern char** environ;

namespace vok::platform {
namespace {

std::atomic<bool> gChildrenEnd{false};
pid_t gForkingProcess = 0;

void BeforeFork() { gForkingProcess = getpid(); }

// In the child, where only calls safe after a fork may be made.
void InForkedChild() {
  sigset_t quit;
  sigemptyset(&quit);
  sigaddset(&quit, SIGTERM);
  sigaddset(&quit, SIGINT);
  sigaddset(&quit, SIGHUP);
  pthread_sigmask(SIG_UNBLOCK, &quit, nullptr);
  if (!gChildrenEnd.load()) return;
#if defined(__linux__)
  // (A browser runs no processes of its own; elsewhere the child outlives
  // its parent as it always did.)
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The program may have ended before the line above took effect.
  if (getppid() != gForkingProcess) _exit(1);
#endif
}

const bool gAtForkSet = pthread_atfork(BeforeFork, nullptr, InForkedChild) == 0;

}  // namespace

void SetForkedChildrenEndWithProgram(bool on) {
  (void)gAtForkSet;
  gChildrenEnd = on;
}

int RunProcess(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The quit signals are taken by a thread of ours; the program started
  // gets them back.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vok::platform
