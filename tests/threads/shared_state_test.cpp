// What the main thread reads of the script thread's state while the script
// thread runs on the real clock: the screen canvas for its repaint, the
// Windowed word of the settings, the slots for the save at shutdown. Each
// test also fails under the thread sanitizer (the Threads* suites) where
// the two threads meet without an order between them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "formats/text.h"
#include "platform/clock.h"
#include "platform/hot_spots.h"
#include "reset_state.h"
#include "resources/builtin.h"
#include "save/save_file.h"
#include "script/text_log.h"
#include "state/store.h"

namespace vok::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ThreadsShared : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InitClock(false);
    ResetAllState();
  }

  // Waits (at most 10 s) until `done` holds.
  template <class F>
  static bool Within10s(F done) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    return done();
  }
};

// A picture that the script thread draws a step at a time, each step one
// value throughout; the repaint checks that it never sees two values.
std::vector<uint8_t> gPicture(64 * 1024);
std::atomic<int> gTorn{0}, gLooks{0};
std::atomic<std::thread::id> gRanOn{};

void LookAtPicture() {
  const uint8_t first = gPicture[0];
  for (uint8_t b : gPicture) {
    if (b != first) {
      ++gTorn;
      break;
    }
  }
  ++gLooks;
  gRanOn = std::this_thread::get_id();
}

TEST_F(ThreadsShared, TheRepaintNeverSeesAStepHalfDrawn) {
  gTorn = 0;
  gLooks = 0;
  std::atomic<bool> done{false};
  platform::ThreadHandle script = platform::StartThread(platform::ThreadRole::Script, [&] {
    for (int step = 1; step <= 400; ++step) {
      std::memset(gPicture.data(), step & 0xFF, gPicture.size());
      platform::SleepMs(step % 4 == 0 ? 1 : 0);
    }
    done = true;
  });
  int atOnce = 0, left = 0;
  while (!done) {
    (platform::WhileScriptThreadWaits(LookAtPicture) ? atOnce : left)++;
    std::this_thread::sleep_for(100us);
  }
  platform::JoinThread(script);
  EXPECT_EQ(gTorn, 0) << gLooks << " looks";
  // Between its steps the script thread waits, and the look is taken then.
  EXPECT_GT(atOnce, 0);
  EXPECT_GE(gLooks, atOnce);
}

TEST_F(ThreadsShared, ALookLeftToABusyScriptThreadIsTakenAtItsNextWait) {
  gLooks = 0;
  gRanOn = std::thread::id{};
  std::atomic<bool> busy{false}, release{false};
  std::atomic<std::thread::id> scriptId{};
  platform::ThreadHandle script = platform::StartThread(platform::ThreadRole::Script, [&] {
    scriptId = std::this_thread::get_id();
    busy = true;
    while (!release) {
    }  // drawing: no wait inside the layer
    platform::SleepMs(1);
  });
  ASSERT_TRUE(Within10s([&] { return busy.load(); }));
  EXPECT_FALSE(platform::WhileScriptThreadWaits(LookAtPicture));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(gLooks, 0) << "taken while the script thread was drawing";
  release = true;
  EXPECT_TRUE(Within10s([&] { return gLooks.load() == 1; }));
  platform::JoinThread(script);
  EXPECT_EQ(gRanOn.load(), scriptId.load());
  // With the script thread gone, at once on the caller's own thread.
  EXPECT_TRUE(platform::WhileScriptThreadWaits(LookAtPicture));
  EXPECT_EQ(gLooks, 2);
  EXPECT_EQ(gRanOn.load(), std::this_thread::get_id());
}

TEST_F(ThreadsShared, TheSettingsAreCopiedWhileTheWindowProcedureStoresWindowed) {
  state::SystemData& sd = state::Store().systemData;
  sd.WindowedLocked = 7;
  sd.TextDelay = 42;
  sd.MasterVolume = 65536;
  std::atomic<bool> done{false};
  std::thread windowProcedure([&] {
    for (int i = 0; i < 20000; ++i) state::Windowed().store(i & 1);
    done = true;
  });
  int copies = 0;
  while (!done || copies == 0) {
    const state::SystemData copy = state::SystemDataCopy();
    ++copies;
    ASSERT_TRUE(copy.Windowed == 0 || copy.Windowed == 1) << copy.Windowed;
    ASSERT_EQ(copy.WindowedLocked, 7);
    ASSERT_EQ(copy.TextDelay, 42);
    ASSERT_EQ(copy.MasterVolume, 65536);
  }
  windowProcedure.join();
  EXPECT_EQ(state::SystemDataCopy().Windowed, 1);
  // The rest of the block is the block's own, byte for byte.
  state::SystemData copy = state::SystemDataCopy();
  EXPECT_EQ(std::memcmp(&copy, &sd, sizeof sd), 0);
}

TEST_F(ThreadsShared, ACopyOfThePageNeverSeesItHalfWritten) {
  // Ctrl+C copies on the main thread while the script thread writes the
  // log: each page here is one character over and over, so a copy that
  // mixes two characters, or runs past 20 of them, saw pages half changed.
  const std::string rain = "\xD3\xEA", stop = "\xCD\xA3";  // two characters of code page 936
  const std::string rainUtf8 = formats::ToUtf8(formats::CodePage::Cp936, rain);
  const std::string stopUtf8 = formats::ToUtf8(formats::CodePage::Cp936, stop);
  std::atomic<bool> done{false};
  std::thread scriptThread([&] {
    for (int k = 0; k < 3000; ++k) {
      for (int i = 0; i < 20; ++i) script::LogCharacter(0xFFFFFF, k % 2 ? rain : stop);
      script::LogPageBreak();
    }
    done = true;
  });
  // One page as it may be copied: up to 20 of one of the two characters.
  auto whole = [&](const std::string& text) {
    const std::string first = text.substr(0, rainUtf8.size());
    if (text.size() > 20 * first.size() || (first != rainUtf8 && first != stopUtf8)) return false;
    for (size_t i = 0; i < text.size(); i += first.size()) {
      if (text.compare(i, first.size(), first) != 0) return false;
    }
    return true;
  };
  int copies = 0;
  std::string torn;
  while ((!done || copies == 0) && torn.empty()) {
    const std::string text = script::CurrentPageText();
    ++copies;
    if (!text.empty() && !whole(text)) torn = text;
  }
  scriptThread.join();
  EXPECT_EQ(torn, "");
}

TEST_F(ThreadsShared, TheControllersHotSpotsAreNeverSeenHalfPublished) {
  // The screens publish their buttons on the script thread, nested as they
  // open one another; the controller reads them on the main thread. Set k
  // is k + 1 buttons, each at x = k: a reading that mixes two sets, or has
  // the wrong length, saw one half published.
  std::atomic<bool> done{false};
  std::thread scriptThread([&] {
    for (int k = 0; k < 2000; ++k) {
      const std::vector<platform::HotSpot> outer(static_cast<size_t>(k % 7 + 1),
                                                 platform::HotSpot{k % 7, 0, 1, 1});
      const platform::HotSpotScope screen(outer);
      const std::vector<platform::HotSpot> inner(static_cast<size_t>(k % 5 + 1),
                                                 platform::HotSpot{k % 5, 1, 1, 1});
      const platform::HotSpotScope nested(inner);
    }
    done = true;
  });
  int readings = 0, torn = 0;
  while (!done || readings == 0) {
    const std::vector<platform::HotSpot> spots = platform::CurrentHotSpots();
    ++readings;
    if (spots.empty()) continue;
    if (spots.size() != static_cast<size_t>(spots[0].x + 1)) ++torn;
    for (const platform::HotSpot& s : spots) torn += s.x != spots[0].x || s.y != spots[0].y;
  }
  scriptThread.join();
  EXPECT_EQ(torn, 0);
  EXPECT_TRUE(platform::CurrentHotSpots().empty());
}

TEST_F(ThreadsShared, TheSaveAtShutdownNeverHoldsACheckpointHalfTaken) {
  const fs::path dir = fs::path(VOK_BINARY_DIR) / "test_tmp" / "threads" / "checkpoint";
  fs::remove_all(dir);
  fs::create_directories(dir);
  save::SetSaveDirectory(dir.string());
  ASSERT_EQ(save::LoadSaveFile(), 1);  // made anew
  std::atomic<bool> stop{false};
  std::atomic<int> taken{0};
  platform::ThreadHandle script = platform::StartThread(platform::ThreadRole::Script, [&] {
    state::SceneState& live = state::Store().live;
    for (int k = 1; !stop; ++k) {
      // A scene whose every byte tells which checkpoint it was.
      std::memset(&live, k & 0x7F, sizeof live);
      save::TakeCheckpoint();
      ++taken;
      if (k % 8 == 0) platform::SleepMs(0);
    }
  });
  ASSERT_TRUE(Within10s([&] { return taken.load() > 0; }));
  const std::string key = resources::Settings().saveKey;
  for (int write = 0; write < 30; ++write) {
    SCOPED_TRACE("write " + std::to_string(write));
    ASSERT_EQ(save::WriteSaveFile(), 1);
    std::ifstream in(dir / "Save.sav", std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    state::SystemData settings;
    std::vector<state::SceneState> slots(state::kSlotCount);
    ASSERT_TRUE(save::ParseSaveImage(image, key, settings, slots.data()));
    // The checkpoint and its copy in the resume slot: one scene, whole.
    const auto* checkpoint = reinterpret_cast<const uint8_t*>(&slots[state::kCheckpointSlot]);
    const auto* resume = reinterpret_cast<const uint8_t*>(&slots[state::kResumeSlot]);
    bool whole = true;
    for (size_t i = 0; i < sizeof(state::SceneState); ++i) {
      whole &= checkpoint[i] == checkpoint[0] && resume[i] == checkpoint[0];
    }
    ASSERT_TRUE(whole) << "slot 0 or 11 was taken in the middle of a checkpoint";
  }
  stop = true;
  platform::JoinThread(script);
}

}  // namespace
}  // namespace vok::test
