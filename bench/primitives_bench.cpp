// The drawing primitives over a full 640x480 canvas, each beside a memcpy of
// the same 921,600 bytes in the same run: the counter x_memcpy is the
// primitive's time over the memcpy's, memcpy_us the memcpy's own time.
//
// The keyed copies and blends run on two kinds of source: "picture", a
// background with the make-up of the game's art (its key, the bottom-left
// floor tile, covers about a sixth of it), and "sprite", a character
// picture standing on the key colour (about half of it key) with a shadow
// in the marker colour of the shaded sheet copy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "../tests/archive/picture_fixtures.h"
#include "beside_memcpy.h"
#include "graphics/canvas.h"
#include "graphics/primitives.h"

namespace {

using namespace vok;
using bench::BesideMemcpy;
using bench::kCanvasBytes;
using graphics::Canvas;

constexpr uint8_t kSpriteKey[3] = {255, 0, 255};  // blue, green, red
constexpr uint8_t kShadowMark[3] = {40, 40, 40};  // the marker colour
constexpr int kShadowR = 40, kShadowG = 40, kShadowB = 40;

// The full-screen source picture of the given kind, bottom-up rows.
std::vector<uint8_t> Source(int kind) {
  std::vector<uint8_t> px = archive::testing::TypicalPicturePixels();
  if (kind == 0) return px;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint8_t* p = px.data() + (static_cast<size_t>(479 - y) * 640 + x) * 3;
      const double bx = (x - 320) / 190.0, by = (y - 250) / 230.0;
      const double sx = (x - 320) / 200.0, sy = (y - 465) / 14.0;
      if (bx * bx + by * by <= 1.0) continue;  // the figure
      const uint8_t* c = sx * sx + sy * sy <= 1.0 ? kShadowMark : kSpriteKey;
      std::memcpy(p, c, 3);
    }
  }
  return px;
}

void PutOnCanvas(Canvas& c, const std::vector<uint8_t>& px) {
  std::memcpy(c.pixels, px.data(), kCanvasBytes);
}

// The sheet with the source picture at (320, 240), the rectangle the sheet
// benchmarks copy from.
void PutOnSheet(Canvas& sheet, const std::vector<uint8_t>& px) {
  for (int y = 0; y < 480; ++y) {
    std::memcpy(sheet.At(320, 240 + y), px.data() + static_cast<size_t>(479 - y) * 1920, 1920);
  }
}

graphics::Canvases& Setup() {
  graphics::AllocateCanvases();
  return graphics::ProgramCanvases();
}

void Kind(benchmark::internal::Benchmark* b) {
  b->ArgName("sprite")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}

void BM_Present(benchmark::State& state) {
  graphics::Canvases& c = Setup();
  PutOnCanvas(c.work, Source(0));
  BesideMemcpy(state, c.work.pixels, c.screen.pixels, [&] { graphics::Present(c.screen, c.work); });
}
BENCHMARK(BM_Present)->Unit(benchmark::kMicrosecond);

void BM_PresentToWindow(benchmark::State& state) {
  graphics::Canvases& c = Setup();
  PutOnCanvas(c.screen, Source(0));
  BesideMemcpy(state, c.screen.pixels, c.work.pixels,
               [&] { graphics::Present(graphics::kWindowDC, c.screen); });
}
BENCHMARK(BM_PresentToWindow)->Unit(benchmark::kMicrosecond);

void BM_CopyRect(benchmark::State& state) {
  graphics::Canvases& c = Setup();
  PutOnCanvas(c.background, Source(0));
  BesideMemcpy(state, c.background.pixels, c.work.pixels,
               [&] { graphics::CopyRect(c.work, 0, 0, 640, 480, c.background, 0, 0); });
}
BENCHMARK(BM_CopyRect)->Unit(benchmark::kMicrosecond);

void BM_CopyRectKeyed(benchmark::State& state) {
  graphics::Canvases& c = Setup();
  PutOnCanvas(c.overlay, Source(static_cast<int>(state.range(0))));
  BesideMemcpy(state, c.overlay.pixels, c.transition.pixels,
               [&] { graphics::CopyRectKeyed(c.work, 0, 0, 640, 480, c.overlay, 0, 0); });
}
BENCHMARK(BM_CopyRectKeyed)->Apply(Kind);

void BM_BlendRectKeyed(benchmark::State& state) {
  graphics::Canvases& c = Setup();
  PutOnCanvas(c.background, Source(0));
  PutOnCanvas(c.overlay, Source(static_cast<int>(state.range(0))));
  BesideMemcpy(state, c.overlay.pixels, c.transition.pixels, [&] {
    graphics::BlendRectKeyed(c.work, c.background, 0, 0, 640, 480, c.overlay, 0, 0, 128);
  });
}
BENCHMARK(BM_BlendRectKeyed)->Apply(Kind);

void BM_DarkenRect(benchmark::State& state) {
  graphics::Canvases& c = Setup();
  PutOnCanvas(c.work, Source(0));
  // The factor keeps the bytes from reaching zero quickly; the loop has no
  // branch on them anyway.
  BesideMemcpy(state, c.background.pixels, c.transition.pixels,
               [&] { graphics::DarkenRect(c.work, 0, 0, 640, 480, 255); });
}
BENCHMARK(BM_DarkenRect)->Unit(benchmark::kMicrosecond);

void BM_CopySheetRect(benchmark::State& state) {
  graphics::Canvases& c = Setup();
  PutOnSheet(c.sheet, Source(0));
  BesideMemcpy(state, c.background.pixels, c.work.pixels,
               [&] { graphics::CopySheetRect(c.work, 0, 0, 640, 480, c.sheet, 320, 240); });
}
BENCHMARK(BM_CopySheetRect)->Unit(benchmark::kMicrosecond);

void BM_CopySheetRectKeyed(benchmark::State& state) {
  graphics::Canvases& c = Setup();
  PutOnSheet(c.sheet, Source(static_cast<int>(state.range(0))));
  BesideMemcpy(state, c.background.pixels, c.transition.pixels,
               [&] { graphics::CopySheetRectKeyed(c.work, 0, 0, 640, 480, c.sheet, 320, 240); });
}
BENCHMARK(BM_CopySheetRectKeyed)->Apply(Kind);

void BM_CopySheetRectShaded(benchmark::State& state) {
  graphics::Canvases& c = Setup();
  PutOnSheet(c.sheet, Source(static_cast<int>(state.range(0))));
  PutOnCanvas(c.work, Source(0));
  // The shadow darkens the same pixels again each time; the loop has no
  // branch on the destination's bytes, so that costs the same.
  BesideMemcpy(state, c.background.pixels, c.transition.pixels, [&] {
    graphics::CopySheetRectShaded(c.work, 0, 0, 640, 480, c.sheet, 320, 240, 128, kShadowR,
                                  kShadowG, kShadowB);
  });
}
BENCHMARK(BM_CopySheetRectShaded)->Apply(Kind);

// A region map of eight vertical bands of levels 0 to 7; value 3 copies one.
void BM_CopyWhereMask(benchmark::State& state) {
  graphics::Canvases& c = Setup();
  PutOnCanvas(c.overlay, Source(0));
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) std::memset(c.mask.At(x, y), x / 80, 3);
  }
  BesideMemcpy(state, c.overlay.pixels, c.transition.pixels,
               [&] { graphics::CopyWhereMask(c.work, c.overlay, c.mask, 3); });
}
BENCHMARK(BM_CopyWhereMask)->Unit(benchmark::kMicrosecond);

// One call per pixel, all 307,200 of them, beside a memcpy of the canvas;
// items per second are calls per second.
void BM_GetMaskValuePerCall(benchmark::State& state) {
  graphics::Canvases& c = Setup();
  PutOnCanvas(c.mask, Source(0));
  BesideMemcpy(state, c.mask.pixels, c.transition.pixels, [&] {
    unsigned sum = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) sum += graphics::GetMaskValue(x, y, c.mask);
    }
    benchmark::DoNotOptimize(sum);
  });
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_GetMaskValuePerCall)->Unit(benchmark::kMicrosecond);

void BM_CopyPixelPerCall(benchmark::State& state) {
  graphics::Canvases& c = Setup();
  PutOnCanvas(c.background, Source(0));
  BesideMemcpy(state, c.background.pixels, c.transition.pixels, [&] {
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) graphics::CopyPixel(c.work, c.background, x, y);
    }
  });
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_CopyPixelPerCall)->Unit(benchmark::kMicrosecond);

}  // namespace
