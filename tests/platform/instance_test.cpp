// The one-copy lock: where it lies, a second holder, and a lock file that
// cannot be had or that another user could have taken first.
#include "platform/instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Points every directory variable the tests rely on into a temporary directory, so that the real
// user's lock files are not touched. The variables are set anew before each test, which also
// undoes the changes one of the tests makes to them.
class InstanceLock : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vok-lock-" + std::to_string(getpid()));
    // Clears what an earlier process with the same number may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "runtime");
    setenv("HOME", (dir_ / "home").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
  }
  void TearDown() override {
    fs::permissions(dir_ / "runtime", fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  // Whether a child process (another copy) gets the lock.
  static bool OtherCopyGetsIt(const std::string& name) {
    pid_t pid = fork();
    // The child leaves through _exit, so it runs none of the test program's exit handlers and
    // flushes none of its copied output buffers. Status 0 means that it got the lock.
    if (pid == 0) _exit(vok::platform::AcquireInstanceLock(name) ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal counts as not having got the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  fs::path dir_;
};

TEST_F(InstanceLock, LiesInTheRuntimeDirectoryAndKeepsASecondCopyOut) {
  const std::string path = vok::platform::InstanceLockPath("Game");
  EXPECT_EQ(fs::path(path).parent_path(), dir_ / "runtime" / "vok");
  EXPECT_TRUE(OtherCopyGetsIt("Game"));  // nobody holds it yet
  ASSERT_TRUE(vok::platform::AcquireInstanceLock("Game"));
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(OtherCopyGetsIt("Game"));
  EXPECT_TRUE(OtherCopyGetsIt("Another game"));
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "runtime" / "vok").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(InstanceLock, WithoutARuntimeDirectoryItLiesInThePlayersStateDirectory) {
  // Unset, empty and relative values all count as no runtime directory. The last one is still in
  // force when the lock is taken below.
  for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    if (runtime) {
      setenv("XDG_RUNTIME_DIR", runtime, 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    const std::string path = vok::platform::InstanceLockPath("Game");
    EXPECT_EQ(fs::path(path).parent_path(), dir_ / "state" / "vok");
  }
  ASSERT_TRUE(vok::platform::AcquireInstanceLock("Game"));
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "state" / "vok").c_str(), &st), 0);
  // The mask drops the file type bits. Only the owner may enter the directory.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(OtherCopyGetsIt("Game"));
}

// A link planted where the lock file goes is never followed: the game says
// so and runs without the check.
TEST_F(InstanceLock, ALockFileThatCannotBeOpenedIsSaidAndTheGameGoesOn) {
  const std::string path = vok::platform::InstanceLockPath("Game");
  fs::create_directories(fs::path(path).parent_path());
  // The target does not exist, so opening the link in the usual way would create it. The last
  // check shows that this did not happen.
  fs::create_symlink(dir_ / "elsewhere", path);
  ::testing::internal::CaptureStderr();
  // True here means that the game may run, not that a lock is held.
  EXPECT_TRUE(vok::platform::AcquireInstanceLock("Game"));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("vok: cannot open the lock file " + path), std::string::npos) << err;
  EXPECT_NE(err.find("going on without the check"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
}

// In a runtime directory that other users share, what another user made of
// the lock folder or the lock file is not used, held open or not: the game
// says why and runs without the check, rather than end at once or follow
// the other user's link.
TEST_F(InstanceLock, ALockAnotherUserCouldHaveTakenIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another user need root to make";
  constexpr uid_t kOther = 65534;
  const fs::path folder = dir_ / "runtime" / "vok";
  const fs::path theirs = dir_ / "theirs";
  const std::string lock = vok::platform::InstanceLockPath("Game");
  auto plantLock = [&](mode_t mode, uid_t owner) {
    fs::create_directories(folder);
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT, mode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchmod(fd, mode), 0);
    ASSERT_EQ(fchown(fd, owner, owner), 0);
    close(fd);
  };
  const struct {
    const char* what;
    std::function<void()> plant;
    std::string says;
  } cases[] = {
      {"a folder that is another user's link",
       [&] {
         fs::create_directories(theirs);
         ASSERT_EQ(chown(theirs.c_str(), kOther, kOther), 0);
         fs::create_symlink(theirs, folder);
       },
       "the folder " + folder.string() + " is a symbolic link"},
      {"another user's folder",
       [&] {
         fs::create_directories(folder);
         ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
         ASSERT_EQ(chown(folder.c_str(), kOther, kOther), 0);
       },
       "the folder " + folder.string() + " belongs to another user (uid 65534)"},
      {"a folder anyone may write to",
       [&] {
         fs::create_directories(folder);
         ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
       },
       "the folder " + folder.string() + " is open to other users (mode 0777)"},
      {"another user's lock file anyone may write to", [&] { plantLock(0666, kOther); },
       "it belongs to another user (uid 65534)"},
      {"a lock file others may open", [&] { plantLock(0644, geteuid()); },
       "it is open to other users (mode 0644)"},
      {"a FIFO in the lock file's place",
       [&] {
         fs::create_directories(folder);
         ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
       },
       "it is not a regular file"},
  };
  for (const auto& c : cases) {
    fs::remove_all(folder);
    fs::remove_all(theirs);
    c.plant();
    // The other user holds what was planted, as a running copy would.
    const int held = open(lock.c_str(), O_RDONLY | O_NONBLOCK);
    if (held >= 0) flock(held, LOCK_EX | LOCK_NB);
    ::testing::internal::CaptureStderr();
    const bool goesOn = vok::platform::AcquireInstanceLock("Game");
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (held >= 0) close(held);
    EXPECT_TRUE(goesOn) << c.what;
    EXPECT_NE(err.find("vok: cannot open the lock file " + lock + ": " + c.says +
                       "; going on without the check"),
              std::string::npos)
        << c.what << "\n"
        << err;
    EXPECT_TRUE(!fs::exists(theirs) || fs::is_empty(theirs)) << c.what;
  }
}

// A copy that finds the lock held says which file holds it before it ends.
TEST_F(InstanceLock, ASecondCopyNamesTheLockFile) {
  ASSERT_TRUE(vok::platform::AcquireInstanceLock("Game"));
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 2);
    _exit(vok::platform::AcquireInstanceLock("Game") ? 0 : 1);
  }
  close(pipeFds[1]);
  std::string err;
  char buf[256];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) err.append(buf, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(err, "vok: another copy of the game runs: it holds the lock file " +
                     vok::platform::InstanceLockPath("Game") + "\n");
}

}  // namespace
