// Runs script text in-process on the simulated clock, statement by statement.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/comfort.h"
#include "core/input.h"
#include "core/report.h"
#include "platform/clock.h"
#include "reset_state.h"
#ifdef VOK_TEST_LINKS_SCREENS
#include "screens/screen_calls.h"
#endif
#include "script/interpreter.h"
#include "script/script_store.h"
#include "script/text_log.h"
#include "state/store.h"

namespace vok::test {

// The label "Ｈシーントップ" in code page 932.
inline constexpr char kReplayLabel[] = "\x82\x67\x83\x56\x81\x5B\x83\x93\x83\x67\x83\x62\x83\x76";

class ScriptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool clock = [] {
      platform::InitClock(true, 1000);
      return true;
    }();
    (void)clock;
  }
  void SetUp() override {
    ResetAllState();
#ifdef VOK_TEST_LINKS_SCREENS
    // Where the screens are linked, they answer the commands that open them;
    // the script's own tests see the null calls.
    screens::InstallScreenCalls();
#endif
    core::Reports().enabled = true;
    core::Reports().lines.clear();
  }
  void TearDown() override { core::Reports().enabled = false; }

  // Loads the text (CR LF line ends written as \n here) and labels found by
  // their marks "&name&".
  void Load(std::string text, bool crlf = true) {
    if (crlf) {
      std::string out;
      for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
      }
      text = out;
    }
    ASSERT_LT(text.size(), script::kScriptTextSize);
    std::memcpy(script::ScriptData().text, text.data(), text.size());
    int n = 0;
    for (size_t p = text.find('&'); p != std::string::npos;) {
      size_t end = text.find('&', p + 1);
      if (end == std::string::npos) break;
      std::string name = text.substr(p + 1, end - p - 1);
      if (name.size() < 132) {
        script::LabelRecord& r = script::ScriptData().labels[n++];
        std::memcpy(r.name, name.c_str(), name.size() + 1);
        r.position = static_cast<int32_t>(p);
      }
      p = text.find('&', end + 1);
    }
  }

  // Runs statements (each followed by its statement-end wait) until the
  // end of the script or `limit` statements.
  int Run(int limit = 100000) {
    int n = 0;
    while (!script::Runtime().ended && n < limit) {
      if (script::ExecuteStatement() == script::Flow::EndThread) return -1;
      if (!script::WaitStep()) return -1;
      ++n;
    }
    return n;
  }

  int32_t& R(int n) { return state::Store().live.registers[n]; }
  state::SceneState& Live() { return state::Store().live; }
  std::vector<std::string>& Reports() { return core::Reports().lines; }
};

}  // namespace vok::test
