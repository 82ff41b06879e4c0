// A 40-character line of message text drawn with DrawTextLine onto the
// screen canvas in the window's font, on the glyph path and on the plain
// text path.
#include <benchmark/benchmark.h>

#include <string>

#include "graphics/canvas.h"
#include "graphics/glyph_text.h"
#include "platform/fonts.h"
#include "state/store.h"

namespace {

using namespace vok;

std::string FortyCharacters() {
  // Hanzi of code page 936 from the first rows of its table, and two
  // full-width digits.
  std::string text;
  for (int i = 0; i < 38; ++i) {
    text += static_cast<char>(0xB0 + i % 40 / 2);
    text += static_cast<char>(0xA1 + (i * 7) % 94);
  }
  text += "\xA3\xB1\xA3\xB2";
  return text;
}

void Setup() {
  state::ResetStore();
  graphics::AllocateCanvases();
  int failed = 0;
  graphics::CreateTextFonts(failed);
  state::SceneState& live = state::Store().live;
  platform::TextMetrics tm = platform::GetTextMetrics(*graphics::ProgramCanvases().screen.font);
  live.fontHeight = tm.height;
  live.fontDescent = tm.descent;
  live.charStep = 15;
}

void BM_DrawTextLine(benchmark::State& state) {
  Setup();
  state::Store().systemData.GlyphOutlineOk = static_cast<int32_t>(state.range(0));
  const std::string text = FortyCharacters();
  graphics::Canvas& screen = graphics::ProgramCanvases().screen;
  for (auto _ : state) {
    graphics::DrawTextLine(screen, 10, 400, graphics::kWhite, text);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 40);
  graphics::ReleaseTextFonts();
}
BENCHMARK(BM_DrawTextLine)->Arg(1)->Arg(0)->ArgName("glyphOutline");

}  // namespace
