// A page of translated Latin text typeset (shaped, broken into lines) and
// drawn, beside today's two-byte typing of a page of as many characters on
// the glyph path. The pages are 150 characters: three lines of 50 on the
// glyph path, four or so of English, both at the 24-pixel em of a CS size of 18.
#include <benchmark/benchmark.h>

#include <string>

#include "graphics/canvas.h"
#include "graphics/glyph_text.h"
#include "graphics/typeset.h"
#include "platform/fonts.h"
#include "state/store.h"

namespace {

using namespace vok;

constexpr int kCharacters = 150;

std::string LatinPage() {
  const std::string words =
      "The rain had stopped. Only I was left on the platform, and far away a train "
      "whistled; the one on the timetable had long since gone, and the night was cold. ";
  return words.substr(0, kCharacters);
}

// Fifty hanzi of code page 936, as the two-byte bench draws them.
std::string TwoByteLine(int line) {
  std::string text;
  for (int i = 0; i < 50; ++i) {
    text += static_cast<char>(0xB0 + (i + line) % 40 / 2);
    text += static_cast<char>(0xA1 + (i * 7 + line) % 94);
  }
  return text;
}

graphics::TypesetOptions PageOptions() {
  graphics::TypesetOptions options;
  options.area = {44, 300, 596, 470};
  options.lineStep = 30;
  return options;
}

void SetupCanvases() {
  state::ResetStore();
  graphics::AllocateCanvases();
  int failed = 0;
  graphics::CreateTextFonts(failed);
  // The em of a CS size of 18, as the translated text has it.
  graphics::SelectScaledFont(18, 400, graphics::kFaceHeiti, graphics::ProgramCanvases().screen);
  state::SceneState& live = state::Store().live;
  const platform::TextMetrics tm =
      platform::GetTextMetrics(*graphics::ProgramCanvases().screen.font);
  live.fontHeight = tm.height;
  live.fontDescent = tm.descent;
  live.charStep = 24;
  state::Store().systemData.GlyphOutlineOk = 1;
}

// Shape, break and draw: what a page of a translation costs.
void BM_TypesetPage(benchmark::State& state) {
  SetupCanvases();
  const graphics::TypesetFace face = graphics::OpenTypesetFace("", graphics::TypesetPixelSize(18));
  if (!face) {
    state.SkipWithError("no face for translated text");
    return;
  }
  const std::string text = LatinPage();
  graphics::Canvas& screen = graphics::ProgramCanvases().screen;
  for (auto _ : state) {
    const graphics::TypesetPage page = graphics::Typeset(face, text, PageOptions(), 44, 300);
    graphics::DrawClusters(screen, face, page, 0, page.clusters.size(), graphics::kWhite);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
  graphics::ReleaseTextFonts();
}
BENCHMARK(BM_TypesetPage);

// The layout alone (shaping and line breaks).
void BM_TypesetLayout(benchmark::State& state) {
  const graphics::TypesetFace face = graphics::OpenTypesetFace("", graphics::TypesetPixelSize(18));
  if (!face) {
    state.SkipWithError("no face for translated text");
    return;
  }
  const std::string text = LatinPage();
  for (auto _ : state) {
    benchmark::DoNotOptimize(graphics::Typeset(face, text, PageOptions(), 44, 300));
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_TypesetLayout);

// The drawing alone, one cluster at a time as typing draws it.
void BM_TypesetDrawByCluster(benchmark::State& state) {
  SetupCanvases();
  const graphics::TypesetFace face = graphics::OpenTypesetFace("", graphics::TypesetPixelSize(18));
  if (!face) {
    state.SkipWithError("no face for translated text");
    return;
  }
  const graphics::TypesetPage page = graphics::Typeset(face, LatinPage(), PageOptions(), 44, 300);
  graphics::Canvas& screen = graphics::ProgramCanvases().screen;
  for (auto _ : state) {
    for (size_t k = 0; k < page.clusters.size(); ++k) {
      graphics::DrawClusters(screen, face, page, k, k + 1, graphics::kWhite);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
  graphics::ReleaseTextFonts();
}
BENCHMARK(BM_TypesetDrawByCluster);

// Today's two-byte typing of a page as long: three lines of fifty, in the
// font of the same CS size.
void BM_TwoBytePage(benchmark::State& state) {
  SetupCanvases();
  const std::string lines[3] = {TwoByteLine(0), TwoByteLine(1), TwoByteLine(2)};
  graphics::Canvas& screen = graphics::ProgramCanvases().screen;
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) {
      graphics::DrawTextLine(screen, 44, 300 + 30 * k, graphics::kWhite, lines[k]);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
  graphics::ReleaseTextFonts();
}
BENCHMARK(BM_TwoBytePage);

}  // namespace
