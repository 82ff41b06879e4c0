// A full page of message text typed by CP with TextDelay 0: four lines of
// twenty characters with a register display, drawn into the screen canvas
// and presented once at the end; and the same page cleared by a new page.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "core/input.h"
#include "graphics/canvas.h"
#include "graphics/glyph_text.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "script/interpreter.h"
#include "script/script_store.h"
#include "state/store.h"

namespace {

using namespace vok;

std::string Page() {
  std::string text;
  for (int line = 0; line < 4; ++line) {
    for (int i = 0; i < 20; ++i) {
      text += static_cast<char>(0xB0 + (line * 20 + i) / 94);
      text += static_cast<char>(0xA1 + (line * 20 + i) % 94);
    }
    text += "\r\n";
  }
  return text + "R7";
}

void Setup(const std::string& script) {
  static bool clock = [] {
    platform::InitClock(false);
    return true;
  }();
  (void)clock;
  state::ResetStore();
  script::ResetScriptData();
  core::ResetInput();
  graphics::AllocateCanvases();
  int failed = 0;
  graphics::CreateTextFonts(failed);
  state::SceneState& live = state::Store().live;
  const platform::TextMetrics tm =
      platform::GetTextMetrics(*graphics::ProgramCanvases().screen.font);
  live.fontHeight = tm.height;
  live.fontDescent = tm.descent;
  live.charStep = 30;
  live.lineStep = 36;
  live.registers[7] = 1205;
  state::Store().systemData.GlyphOutlineOk = 1;
  state::Store().systemData.TextDelay = 0;
  std::memcpy(script::ScriptData().text, script.data(), script.size());
}

void BM_CpFullPage(benchmark::State& state) {
  const std::string text = "CPS(10,300)\r\nCP(" + Page() + ")\r\n";
  Setup(text);
  state::SceneState& live = state::Store().live;
  for (auto _ : state) {
    live.position = 0;
    script::ExecuteStatement();  // CPS
    script::ExecuteStatement();  // CP
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 84);
  graphics::ReleaseTextFonts();
}
BENCHMARK(BM_CpFullPage)->Unit(benchmark::kMicrosecond);

void BM_CpFullPageAndNewPage(benchmark::State& state) {
  // Fast-forward ends the click wait at once.
  const std::string text = "CPS(10,300)\r\nCP(" + Page() + ")\r\nCW(2)\r\n";
  Setup(text);
  core::Input().skipActive = 1;
  state::SceneState& live = state::Store().live;
  for (auto _ : state) {
    live.position = 0;
    script::ExecuteStatement();
    script::ExecuteStatement();
    script::ExecuteStatement();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 84);
  graphics::ReleaseTextFonts();
}
BENCHMARK(BM_CpFullPageAndNewPage)->Unit(benchmark::kMicrosecond);

}  // namespace
