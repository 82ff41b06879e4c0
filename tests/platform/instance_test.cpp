// The one-copy lock: where it lies, a second holder, and a lock file that
// cannot be had.
#include "platform/instance.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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
  // Locks go by name, so holding one game's leaves another's free.
  EXPECT_TRUE(OtherCopyGetsIt("Another game"));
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

}  // namespace
