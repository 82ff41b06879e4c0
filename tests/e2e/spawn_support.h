// Programs run beside the test: started with their own environment, then
// waited for with a time limit, so that a test can act on them meanwhile
// (send a signal, press keys in their window).
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vok::test {

class Spawned {
 public:
  // argv[0] is a path; `env` entries NAME=VALUE are added to (or replace
  // those of) the test's own environment. Standard error goes to errFile.
  Spawned(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& errFile) {
    std::vector<std::string> envs = env;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('='));
      bool replaced = false;
      for (const std::string& mine : env) replaced |= mine.rfind(name + "=", 0) == 0;
      if (!replaced) envs.push_back(entry);
    }
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Spawned() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;

  bool Started() const { return pid_ > 0; }
  void Signal(int sig) const {
    if (pid_ > 0 && !ended_) kill(pid_, sig);
  }
  bool Running() {
    Poll();
    return pid_ > 0 && !ended_;
  }
  // The exit code once the program has ended within ms; -1 when it did not
  // end normally, -2 when it was still running.
  int Wait(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (Running() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended_) return -2;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  void Poll() {
    if (pid_ <= 0 || ended_) return;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  }
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

}  // namespace vok::test
