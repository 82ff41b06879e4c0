// Scripts from anywhere, run: the input is compiled as script source (or,
// when it does not compile, taken as the script text itself, its label
// marks found as the compiler finds them), then the interpreter runs it in
// this process on the simulated clock, statement by statement, with the
// screens installed as the program installs them. A run ends at the end of
// the script, after a bounded number of statements, or when the program is
// asked to quit a fixed span of virtual time after the start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/input.h"
#include "core/report.h"
#include "graphics/canvas.h"
#include "headless_game.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/window.h"
#include "resources/items.h"
#include "screens/cg_gallery.h"
#include "screens/music_room.h"
#include "screens/save_pages.h"
#include "screens/scene_replay.h"
#include "screens/screen_calls.h"
#include "screens/system_menu.h"
#include "screens/title_screen.h"
#include "script/interpreter.h"
#include "script/script_compiler.h"
#include "script/script_store.h"
#include "script/title_commands.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace {

namespace fs = std::filesystem;
using namespace vok;

constexpr int kStatementLimit = 1000;
constexpr uint64_t kVirtualSpanMs = 1000;

// The label marks "&name&" of a text, as the compiler records them.
void MarkLabels(std::string_view text) {
  int n = 0;
  for (size_t p = text.find('&'); p != std::string_view::npos && n < script::kLabelCount;) {
    const size_t end = text.find('&', p + 1);
    if (end == std::string_view::npos) break;
    const std::string_view name = text.substr(p + 1, end - p - 1);
    if (name.size() < sizeof script::LabelRecord::name) {
      script::LabelRecord& r = script::ScriptData().labels[n++];
      std::memcpy(r.name, name.data(), name.size());
      r.name[name.size()] = '\0';
      r.position = static_cast<int32_t>(p);
    }
    p = text.find('&', end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadlessGame("vok_fuzz_interpreter");
  screens::InstallSystemMenu();
  screens::InstallScreenCalls();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (size >= script::kScriptTextSize) return 0;
  script::ResetScriptData();
  state::ResetStore();
  core::ResetInput();
  core::QuitRequested().store(0);
  script::Runtime().ended = false;
  state::Store().systemData.MmxEnabled = 1;
  state::Store().systemData.GlyphOutlineOk = 1;
  if (graphics::ProgramCanvases().screen.font) {
    const platform::TextMetrics tm =
        platform::GetTextMetrics(*graphics::ProgramCanvases().screen.font);
    state::Store().live.fontHeight = tm.height;
    state::Store().live.fontDescent = tm.descent;
  }

  script::CompileResult c = script::CompileScript(bytes);
  if (c.Ok() && c.text.size() < script::kScriptTextSize) {
    std::memcpy(script::ScriptData().text, c.text.data(), c.text.size());
    for (size_t i = 0; i < c.labels.size() && i < script::kLabelCount; ++i)
      script::ScriptData().labels[i] = c.labels[i];
  } else {
    std::memcpy(script::ScriptData().text, data, size);
    MarkLabels(bytes);
  }

  // The player clicks now and then (once with the right button, which
  // opens the menu); waits for the player end when the program is asked
  // to quit.
  const uint64_t start = platform::ElapsedMs();
  for (uint64_t t = 50; t < kVirtualSpanMs; t += 50) {
    platform::AtElapsed(start + t, [t] {
      core::InputState& in = core::Input();
      if (t == 500) {
        in.rightDown = 1;
        return;
      }
      in.leftDownX = static_cast<int32_t>(40 + t % 560);
      in.leftDownY = static_cast<int32_t>(40 + (t * 7) % 400);
      in.leftDown = 1;
      in.leftUp = 1;
    });
  }
  platform::AtElapsed(start + kVirtualSpanMs, [] { core::QuitRequested().store(1); });
  state::Store().live.position = 0;
  for (int n = 0; n < kStatementLimit && !script::Runtime().ended; ++n) {
    if (script::ExecuteStatement() == script::Flow::EndThread) break;
    if (!script::WaitStep()) break;
  }
  core::QuitRequested().store(1);
  sound::WaveStopChannel(0);
  sound::WaveStopChannel(1);
  sound::WaveStopChannel(2);
  sound::WaveStopChannel(3);
  core::QuitRequested().store(0);
  return 0;
}
