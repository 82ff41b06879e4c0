// Each save test runs in a directory of its own on the simulated clock,
// with the headless backend (whose message boxes go to standard error).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/report.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "reset_state.h"
#include "resources/builtin.h"
#include "save/save_file.h"
#include "state/store.h"

namespace vok::test {

namespace fs = std::filesystem;

// The simulated clock starts at 1000: the first seed byte is 1000 mod 255 = 235.
constexpr uint32_t kClockStart = 1000;

class SaveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool once = [] {
      platform::InitClock(true, kClockStart);
      platform::AutomationOptions options;
      EXPECT_TRUE(platform::SelectBackend("headless", options));
      return true;
    }();
    (void)once;
  }
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(VOK_BINARY_DIR) / "save-tests" /
           (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
    ResetAllState();
    core::Reports().enabled = true;
  }
  void TearDown() override {
    save::TestHooks() = {};
    platform::InjectAllocFailures(0, 0);
    core::Reports().enabled = false;
    fs::current_path(previous_);
  }

  static std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<std::string>& Reports() { return core::Reports().lines; }
  static state::SaveStore& S() { return state::Store(); }
  static std::string_view Key() { return resources::Settings().saveKey; }

  // Something in every block, so that a misplaced byte shows; the settings
  // that a sound file keeps within their ranges get values of those ranges.
  static void FillPattern(state::SystemData& d, state::SceneState* slots, uint32_t salt) {
    auto* p = reinterpret_cast<uint8_t*>(&d);
    for (size_t i = 0; i < sizeof d; ++i) p[i] = static_cast<uint8_t>(i * 7 + salt);
    d.Windowed = static_cast<int32_t>(salt % 2);
    d.TextDelay = static_cast<int32_t>(salt % 101);
    d.TransitionStyle = static_cast<int32_t>(salt % 3);
    d.MasterVolume = static_cast<int32_t>(salt * 655 % 65536);
    d.MusicOn = static_cast<int32_t>(salt % 2);
    d.VoiceOn = static_cast<int32_t>((salt + 1) % 2);
    d.EffectsOn = static_cast<int32_t>(salt % 2);
    d.OptionFlag = static_cast<int32_t>((salt + 1) % 2);
    for (int n = 0; n < state::kSlotCount; ++n) {
      auto* q = reinterpret_cast<uint8_t*>(&slots[n]);
      for (size_t i = 0; i < sizeof(state::SceneState); ++i) {
        q[i] = static_cast<uint8_t>(i * 13 + n * 31 + salt);
      }
    }
  }

  fs::path dir_;
  fs::path previous_;
};

}  // namespace vok::test
