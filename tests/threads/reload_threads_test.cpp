// A script reloaded, and a jump asked for, from the main thread while the
// script thread plays on the real clock: the script thread takes each
// between two statements. Fails under the thread sanitizer (the Threads*
// suites) where the two threads meet without an order between them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/input.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "reset_state.h"
#include "script/interpreter.h"
#include "script/reload.h"
#include "script/script_compiler.h"
#include "script/script_store.h"
#include "state/store.h"

namespace vok::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void Load(const std::string& source) {
  const script::CompileResult r = script::CompileScript(source);
  ASSERT_TRUE(r.Ok());
  script::ResetScriptData();
  std::memcpy(script::ScriptData().labels, r.labels.data(),
              r.labels.size() * sizeof(script::LabelRecord));
  std::memcpy(script::ScriptData().text, r.text.data(), r.text.size());
  script::IndexLabels();
}

template <class F>
bool Within10s(F done) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  return done();
}

TEST(ThreadsReload, ReloadsAndJumpsAreTakenBetweenStatements) {
  platform::InitClock(false);
  ResetAllState();
  const fs::path dir =
      fs::temp_directory_path() / ("vok-reload-threads-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "script");
  script::ReloadSetup setup;
  setup.sourceDir = dir.string();
  setup.watch = false;
  ASSERT_TRUE(script::EnableReload(setup));
  // The loop counts in R1; each version counts its rounds in a register of
  // its own, and b counts in R9.
  auto version = [](int k) {
    return "&a&\nRIC(R1,+,1)\nRIC(R" + std::to_string(10 + k % 5) + ",+,1)\nSTW(1)\nSJ(a)\n%\n" +
           "&b&\nRIC(R9,+,1)\nSTW(1)\nSJ(b)\n%\n";
  };
  Load(version(0));
  state::SceneState& live = state::Store().live;
  // A register read while the script thread waits (a read left queued
  // runs on the script thread later: the words it shares are atomic).
  static std::atomic<int32_t> value{0};
  static std::atomic<int> wanted{0};
  auto reg = [](int n) {
    wanted = n;
    while (!platform::WhileScriptThreadWaits(
        [] { value = state::Store().live.registers[wanted.load()]; })) {
      std::this_thread::sleep_for(1ms);
    }
    return value.load();
  };
  script::StartScriptThread();
  for (int k = 1; k <= 20; ++k) {
    ASSERT_TRUE(platform::WriteWholeFile((dir / "script" / "00.txt").string(), version(k)));
    script::ReloadNow();
    const int r = 10 + k % 5;
    const int32_t before = reg(r);
    ASSERT_TRUE(Within10s([&] { return reg(r) > before; })) << "version " << k << " runs";
  }
  script::JumpBeforeNextStatement("b");
  EXPECT_TRUE(Within10s([&] { return reg(9) > 2; }));
  core::QuitRequested() = 1;
  script::JoinScriptThread();
  EXPECT_STREQ(live.labelName, "b");
  // Each of the 20 versions ran a round at least (the first script may
  // not have, on a loaded machine).
  EXPECT_GE(live.registers[1], 20);
  script::ResetReload();
  fs::remove_all(dir);
  core::QuitRequested() = 0;
}

}  // namespace
}  // namespace vok::test
