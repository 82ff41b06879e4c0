// The program's threads together: the simulated clock's turn-taking, the
// cross-thread message hand-off, and the input latches shared by the main
// and script threads. Run under ThreadSanitizer by scripts/test.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/input.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace vok::test {
namespace {

TEST(ThreadsSimulatedClock, TurnsFollowWakeUpTimesAndRepeatExactly) {
  platform::InitClock(true, 0);
  // Only one thread runs at a time, so the log needs no lock.
  std::vector<std::string> log;
  auto body = [&log](const char* who, uint32_t step, int count) {
    for (int i = 0; i < count; ++i) {
      log.push_back(std::string(who) + "@" + std::to_string(platform::ElapsedMs()));
      platform::SleepMs(step);
    }
  };
  platform::ThreadHandle script =
      platform::StartThread(platform::ThreadRole::Script, [&] { body("s", 3, 4); });
  platform::ThreadHandle audio =
      platform::StartThread(platform::ThreadRole::Audio, [&] { body("a", 5, 3); });
  body("m", 4, 3);
  platform::JoinThread(script);
  platform::JoinThread(audio);
  // Ties at the same time go main, script, audio.
  const std::vector<std::string> want = {"m@0", "s@0", "a@0", "s@3", "m@4",
                                         "a@5", "s@6", "m@8", "s@9", "a@10"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(platform::ElapsedMs(), 15u);  // joined after audio's last sleep
}

TEST(ThreadsSimulatedClock, SignalsHandTheTurnOver) {
  platform::InitClock(true, 0);
  platform::Signal ready;
  std::atomic<int> value{0};
  platform::ThreadHandle t = platform::StartThread(platform::ThreadRole::Script, [&] {
    platform::SleepMs(50);
    value = 7;
    ready.Set();
  });
  ready.Wait();
  EXPECT_EQ(value.load(), 7);
  EXPECT_EQ(platform::ElapsedMs(), 50u);
  platform::JoinThread(t);
}

// Calls seen by the window procedure, counted from each test's start.
int gCalls = 0;

int32_t CountingProc(platform::Message& m) {
  int& calls = gCalls;
  if (m.id == platform::MsgId::User) return ++calls * 10 + m.wParam;
  return platform::DefaultWindowProc(m);
}

TEST(ThreadsWindow, MessagesSentFromTheScriptThreadRunOnTheMainThread) {
  platform::InitClock(false);
  gCalls = 0;
  ASSERT_TRUE(platform::SelectBackend("headless", {}));
  ASSERT_TRUE(platform::CreateMainWindow("threads-test", CountingProc));
  std::atomic<int32_t> result{0};
  std::atomic<bool> done{false};
  platform::ThreadHandle t = platform::StartThread(platform::ThreadRole::Script, [&] {
    result = platform::SendMessage(platform::MsgId::User, 3);
    done = true;
  });
  platform::Message m;
  while (!done) {
    if (platform::PeekMessage(m)) platform::DispatchMessage(m);
    platform::SleepMs(1);
  }
  platform::JoinThread(t);
  EXPECT_EQ(result.load(), 13);
}

TEST(ThreadsInput, LatchesSetByOneThreadAndConsumedByTheOther) {
  platform::InitClock(false);
  core::ResetInput();
  constexpr int kPresses = 200;
  std::atomic<int> consumed{0};
  platform::ThreadHandle t = platform::StartThread(platform::ThreadRole::Script, [&] {
    while (consumed < kPresses) {
      if (core::LeftPressed()) ++consumed;
    }
  });
  for (int i = 0; i < kPresses; ++i) {
    core::Input().leftDownX = i;
    core::Input().leftDown = 1;
    while (core::Input().leftDown == 1) {
    }
  }
  platform::JoinThread(t);
  EXPECT_EQ(consumed.load(), kPresses);
}

}  // namespace
}  // namespace vok::test
