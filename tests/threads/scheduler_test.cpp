// The program's threads together: the simulated clock's turn-taking, the
// cross-thread message hand-off, and the input latches shared by the main
// and script threads. Run under ThreadSanitizer by scripts/test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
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

TEST(ThreadsSimulatedClock, ThreadsKeepKeysOfTheirOwnAcrossTurns) {
  for (bool simulated : {true, false}) {
    SCOPED_TRACE(simulated ? "simulated clock" : "real clock");
    platform::InitClock(simulated, 0);
    const platform::ThreadKey mainKey = platform::CurrentThreadKey();
    platform::ThreadKey scriptKey = nullptr, audioKey = nullptr;
    std::atomic<bool> scriptSame{false}, audioSame{false};
    auto keep = [](platform::ThreadKey& key, std::atomic<bool>& same) {
      key = platform::CurrentThreadKey();
      platform::SleepMs(2);
      same = platform::CurrentThreadKey() == key;
    };
    platform::ThreadHandle script =
        platform::StartThread(platform::ThreadRole::Script, [&] { keep(scriptKey, scriptSame); });
    platform::ThreadHandle audio =
        platform::StartThread(platform::ThreadRole::Audio, [&] { keep(audioKey, audioSame); });
    platform::SleepMs(1);
    EXPECT_EQ(platform::CurrentThreadKey(), mainKey);
    platform::JoinThread(script);
    platform::JoinThread(audio);
    EXPECT_TRUE(scriptSame.load());
    EXPECT_TRUE(audioSame.load());
    EXPECT_NE(scriptKey, mainKey);
    EXPECT_NE(audioKey, mainKey);
    EXPECT_NE(scriptKey, audioKey);
  }
}

// A thread of the simulated clock has a stack as deep as a system thread's.
TEST(ThreadsSimulatedClock, ThreadsHaveTheStackOfASystemThread) {
  platform::InitClock(true, 0);
  std::atomic<int> sum{0};
  platform::ThreadHandle t = platform::StartThread(platform::ThreadRole::Script, [&] {
    char block[2 << 20];
    std::memset(block, 1, sizeof block);
    platform::SleepMs(1);  // the block stays whole across a turn
    int s = 0;
    for (size_t i = 0; i < sizeof block; i += 4096) s += block[i];
    sum = s;
  });
  platform::SleepMs(5);
  platform::JoinThread(t);
  EXPECT_EQ(sum.load(), (2 << 20) / 4096);
}

// A system thread outside the turns may join one of the clock's threads:
// the turns go on meanwhile, and the ended thread leaves them.
TEST(ThreadsSimulatedClock, AThreadOutsideTheTurnsJoinsOneOfThem) {
  platform::InitClock(true, 0);
  std::atomic<int> steps{0};
  platform::ThreadHandle t = platform::StartThread(platform::ThreadRole::Script, [&] {
    for (int i = 0; i < 3; ++i) {
      platform::SleepMs(10);
      ++steps;
    }
  });
  std::atomic<bool> joined{false};
  std::thread outside([&] {
    platform::JoinThread(t);
    joined = true;
  });
  while (!joined) platform::SleepMs(1);
  outside.join();
  EXPECT_EQ(steps.load(), 3);
  // The clock goes on with the main thread alone.
  const uint64_t before = platform::ElapsedMs();
  platform::SleepMs(7);
  EXPECT_EQ(platform::ElapsedMs(), before + 7);
}

// Calls seen by the window procedure, counted from each test's start.
int gCalls = 0;
// Set by the main thread's loop while it dispatches a message.
std::atomic<bool> gInMainDispatch{false};
std::atomic<int> gOutsideMainDispatch{0};

int32_t CountingProc(platform::Message& m) {
  int& calls = gCalls;
  if (m.id == platform::MsgId::User && !gInMainDispatch) ++gOutsideMainDispatch;
  if (m.id == platform::MsgId::User) return ++calls * 10 + m.wParam;
  return platform::DefaultWindowProc(m);
}

TEST(ThreadsWindow, MessagesSentFromTheScriptThreadRunOnTheMainThread) {
  for (bool simulated : {false, true}) {
    SCOPED_TRACE(simulated ? "simulated clock" : "real clock");
    platform::InitClock(simulated);
    gCalls = 0;
    gOutsideMainDispatch = 0;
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
      // A sent message runs inside the main thread's PeekMessage.
      gInMainDispatch = true;
      if (platform::PeekMessage(m)) platform::DispatchMessage(m);
      gInMainDispatch = false;
      platform::SleepMs(1);
    }
    platform::JoinThread(t);
    EXPECT_EQ(result.load(), 13);
    EXPECT_EQ(gOutsideMainDispatch.load(), 0);
  }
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
