// The main loop on the real clock waits while its passes find nothing to
// do, and whatever another thread hands it ends the wait. The wait limit
// is set to an hour here, so that a source that fails to wake the loop
// shows as a case that never gets its pass (reported after a minute).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/input.h"
#include "platform/backend.h"
#include "platform/backends.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "shell/startup.h"

namespace vok::test {
namespace {

struct Loop {
  std::atomic<int> passes{0};
  int exitCode = 0;
};

bool CountedPass(void* context) {
  auto& loop = *static_cast<Loop*>(context);
  ++loop.passes;
  return shell::RunOnePass(loop.exitCode);
}

int32_t UserProc(platform::Message& m) { return platform::DefaultWindowProc(m); }

uint8_t gPixels[3 * 4 * 4];

TEST(ThreadsIdleLoop, EachWakeSourceEndsTheWait) {
  platform::InitClock(false);
  core::ResetInput();
  ASSERT_TRUE(platform::SelectBackend("headless", {}));
  ASSERT_TRUE(platform::CreateMainWindow("idle-loop-test", UserProc));
  platform::detail::SetIdleWaitLimit(3'600'000);

  struct Case {
    std::string name;
    std::function<void()> wake;
    std::function<bool()> seen;  // after the pass; null: any pass will do
  };
  std::vector<Case> cases = {
      {"a posted message", [] { platform::PostMessage(platform::MsgId::User, 0); }, nullptr},
      {"a changed picture copied to the window",
       [] {
         for (uint8_t& b : gPixels) ++b;
         platform::BlitToWindow(gPixels, 12, 4, 0, 0, 4, 4, 0, 0);
       },
       nullptr},
      {"a new caption", [] { platform::SetWindowCaptionSuffix(" - idle"); }, nullptr},
      {"auto-skip switched on, then polled",
       [] {
         core::Input().autoSkip = 1;
         core::SkipActive();
       },
       [] { return core::Input().skipActive == 1; }},
      {"auto-skip switched off, then polled",
       [] {
         core::Input().autoSkip = 0;
         core::SkipActive();
       },
       [] { return core::Input().skipActive == 0; }},
      {"a clock hook added", [] { platform::AtElapsed(platform::ElapsedMs() + 20, [] {}); },
       nullptr},
  };

  Loop loop;
  std::vector<std::string> missed;
  platform::ThreadHandle t = platform::StartThread(platform::ThreadRole::Script, [&] {
    for (const Case& c : cases) {
      // The loop first settles into its wait.
      while (!platform::detail::MainLoopWaiting()) platform::SleepMs(1);
      const int before = loop.passes;
      c.wake();
      const uint32_t start = platform::TickCount();
      while (loop.passes == before || (c.seen && !c.seen())) {
        if (platform::TickCount() - start > 60'000) {
          missed.push_back(c.name);
          break;
        }
        platform::SleepMs(1);
      }
    }
    platform::PostMessage(platform::MsgId::Quit, 0);
  });
  platform::RunMainLoop(CountedPass, &loop, 5);
  platform::JoinThread(t);
  platform::detail::SetIdleWaitLimit(platform::detail::kIdleWaitMs);
  EXPECT_TRUE(missed.empty()) << "not woken by: " << ::testing::PrintToString(missed);
  EXPECT_EQ(loop.exitCode, 1);
}

}  // namespace
}  // namespace vok::test
