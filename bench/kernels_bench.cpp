// Each pixel kernel on a full 640x480 canvas under every path this
// processor runs (path 0 scalar, 1 SSE2, 2 AVX2), each beside a memcpy of
// the same 921,600 bytes in the same benchmark: x_memcpy is the kernel's
// time over the memcpy's. Scalar and vector ratios of one run sit side by
// side, so the speed-up of a path is their quotient.
//
// Sources as in primitives_bench: "picture" (kind 0) has the make-up of
// the game's art, "sprite" (kind 1) stands on the key colour with a shadow
// in the marker colour.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "../tests/archive/picture_fixtures.h"
#include "beside_memcpy.h"
#include "graphics/canvas.h"
#include "graphics/pixel_kernels.h"
#include "graphics/primitives.h"
#include "graphics/transitions.h"

namespace {

using namespace vok;
using bench::BesideMemcpy;
using bench::kCanvasBytes;
using graphics::Canvas;
using graphics::KernelPath;

constexpr uint8_t kSpriteKey[3] = {255, 0, 255};
// Must stay equal to the three 40s passed to CopySheetRectShaded, or that benchmark's shadow
// pixels would no longer match its marker.
constexpr uint8_t kShadowMark[3] = {40, 40, 40};

// Builds the pixels with the bottom row first. For the sprite, an ellipse around (320, 250) keeps
// the picture, about 45% of the canvas, and the rest is overwritten. The bottom-left pixel, first
// in the buffer, ends up in the key colour.
std::vector<uint8_t> Source(int kind) {
  std::vector<uint8_t> px = archive::testing::TypicalPicturePixels();
  if (kind == 0) return px;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint8_t* p = px.data() + (static_cast<size_t>(479 - y) * 640 + x) * 3;
      const double bx = (x - 320) / 190.0, by = (y - 250) / 230.0;
      const double sx = (x - 320) / 200.0, sy = (y - 465) / 14.0;
      // The figure is tested before the shadow, so it hides the shadow where they overlap: (320,
      // 465) keeps its picture pixel, while (440, 465) lies outside the figure but inside the
      // shadow and gets the marker.
      if (bx * bx + by * by <= 1.0) continue;
      std::memcpy(p, sx * sx + sy * sy <= 1.0 ? kShadowMark : kSpriteKey, 3);
    }
  }
  return px;
}

// Copies the buffer as it stands, bottom row first; px must hold at least kCanvasBytes.
void PutOnCanvas(Canvas& c, const std::vector<uint8_t>& px) {
  std::memcpy(c.pixels, px.data(), kCanvasBytes);
}

void PutOnSheet(Canvas& sheet, const std::vector<uint8_t>& px) {
  for (int y = 0; y < 480; ++y) {
    // Goes row by row because the picture is only a part of the sheet, which must reach at least
    // 960 by 720. Row y from the top is buffer row 479 - y, and 1920 is 640 pixels of 3 bytes.
    std::memcpy(sheet.At(320, 240 + y), px.data() + static_cast<size_t>(479 - y) * 1920, 1920);
  }
}

// A fixed seed yields the same bytes in every run, so all paths work on identical input; different
// seeds keep the canvases unlike.
void Noise(Canvas& c, uint32_t seed) {
  std::mt19937 rng(seed);
  for (size_t i = 0; i < kCanvasBytes; ++i) c.pixels[i] = static_cast<uint8_t>(rng());
}

graphics::Canvases& Setup() {
  graphics::AllocateCanvases();
  return graphics::ProgramCanvases();
}

// Switches to the benchmark's path for its duration; skips a path the
// processor lacks.
struct OnPath {
  // Must stay declared before ok: members are initialised in declaration order, and ok's
  // initialiser already switches the path, so the old one has to be read first.
  KernelPath saved = graphics::ActiveKernelPath();
  bool ok;
  OnPath(benchmark::State& state, int arg)
      : ok(graphics::SetKernelPath(static_cast<KernelPath>(arg))) {
    // This only marks the run as skipped and cannot leave the benchmark function, so each user
    // must test ok and return before doing any work.
    if (!ok) state.SkipWithError("path not supported here");
    state.SetLabel(graphics::KernelPathName(static_cast<KernelPath>(arg)));
  }
  // Also runs on the early return. The object has to be a named local that outlives the timing; a
  // temporary would restore the old path at once.
  ~OnPath() { graphics::SetKernelPath(saved); }
};

void Paths(benchmark::internal::Benchmark* b) {
  b->ArgName("path")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
}
void PathsAndKinds(benchmark::internal::Benchmark* b) {
  // Six runs, every path with both kinds: range(0) is the path and range(1) the kind.
  b->ArgNames({"path", "sprite"})->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);
}
void PathsAndArg(benchmark::internal::Benchmark* b, const char* name, std::vector<int64_t> args) {
  b->ArgNames({"path", name})->ArgsProduct({{0, 1, 2}, args})->Unit(benchmark::kMicrosecond);
}

void BM_CopyRectKeyed(benchmark::State& state) {
  OnPath path(state, static_cast<int>(state.range(0)));
  if (!path.ok) return;
  graphics::Canvases& c = Setup();
  PutOnCanvas(c.overlay, Source(static_cast<int>(state.range(1))));
  // The memcpy writes to transition, which the kernel does not use, so the reference copy leaves
  // the kernel's canvases alone.
  BesideMemcpy(state, c.overlay.pixels, c.transition.pixels,
               [&] { graphics::CopyRectKeyed(c.work, 0, 0, 640, 480, c.overlay, 0, 0); });
}
BENCHMARK(BM_CopyRectKeyed)->Apply(PathsAndKinds);

void BM_CopySheetRectKeyed(benchmark::State& state) {
  OnPath path(state, static_cast<int>(state.range(0)));
  if (!path.ok) return;
  graphics::Canvases& c = Setup();
  PutOnSheet(c.sheet, Source(static_cast<int>(state.range(1))));
  // The memcpy reads background rather than the sheet, because it needs one unbroken run of
  // kCanvasBytes; only the amount copied matters, not the content.
  BesideMemcpy(state, c.background.pixels, c.transition.pixels,
               [&] { graphics::CopySheetRectKeyed(c.work, 0, 0, 640, 480, c.sheet, 320, 240); });
}
BENCHMARK(BM_CopySheetRectKeyed)->Apply(PathsAndKinds);

void BM_BlendRectKeyed(benchmark::State& state) {
  OnPath path(state, static_cast<int>(state.range(0)));
  if (!path.ok) return;
  graphics::Canvases& c = Setup();
  PutOnCanvas(c.background, Source(0));
  // Only the overlay changes with the kind; the background is the plain picture in both runs.
  PutOnCanvas(c.overlay, Source(static_cast<int>(state.range(1))));
  BesideMemcpy(state, c.overlay.pixels, c.transition.pixels, [&] {
    graphics::BlendRectKeyed(c.work, c.background, 0, 0, 640, 480, c.overlay, 0, 0, 128);
  });
}
BENCHMARK(BM_BlendRectKeyed)->Apply(PathsAndKinds);

void BM_DarkenRect(benchmark::State& state) {
  OnPath path(state, static_cast<int>(state.range(0)));
  if (!path.ok) return;
  graphics::Canvases& c = Setup();
  PutOnCanvas(c.work, Source(0));
  // Works in place, so each iteration darkens the result of the one before.
  BesideMemcpy(state, c.background.pixels, c.transition.pixels,
               [&] { graphics::DarkenRect(c.work, 0, 0, 640, 480, 255); });
}
BENCHMARK(BM_DarkenRect)->Apply(Paths);

void BM_CopySheetRectShaded(benchmark::State& state) {
  OnPath path(state, static_cast<int>(state.range(0)));
  if (!path.ok) return;
  graphics::Canvases& c = Setup();
  PutOnSheet(c.sheet, Source(static_cast<int>(state.range(1))));
  PutOnCanvas(c.work, Source(0));
  BesideMemcpy(state, c.background.pixels, c.transition.pixels, [&] {
    graphics::CopySheetRectShaded(c.work, 0, 0, 640, 480, c.sheet, 320, 240, 128, 40, 40, 40);
  });
}
BENCHMARK(BM_CopySheetRectShaded)->Apply(PathsAndKinds);

void BM_CopyWhereMask(benchmark::State& state) {
  OnPath path(state, static_cast<int>(state.range(0)));
  if (!path.ok) return;
  graphics::Canvases& c = Setup();
  PutOnCanvas(c.overlay, Source(0));
  for (int y = 0; y < 480; ++y) {
    // Eight bands 80 pixels wide, with the level in all three bytes. The value 3 selects x from
    // 240 to 319, an eighth of the canvas.
    for (int x = 0; x < 640; ++x) std::memset(c.mask.At(x, y), x / 80, 3);
  }
  BesideMemcpy(state, c.overlay.pixels, c.transition.pixels,
               [&] { graphics::CopyWhereMask(c.work, c.overlay, c.mask, 3); });
}
BENCHMARK(BM_CopyWhereMask)->Apply(Paths);

void BM_CrossFadeRows(benchmark::State& state) {
  OnPath path(state, static_cast<int>(state.range(0)));
  if (!path.ok) return;
  graphics::Canvases& c = Setup();
  Noise(c.work, 1);
  Noise(c.background, 2);
  int alpha = 16;
  const int mode = static_cast<int>(state.range(1));
  BesideMemcpy(state, c.work.pixels, c.transition.pixels, [&] {
    graphics::CrossFadeRows(mode, c.screen, c.work, c.background, 0, 480, alpha);
    // Cycles through the 16 values 16, 32, up to 256, so the time is an average over a whole fade.
    // BesideMemcpy copies the lambda, but the capture by reference keeps alpha advancing between
    // calls.
    alpha = alpha == 256 ? 16 : alpha + 16;
  });
}
BENCHMARK(BM_CrossFadeRows)->Apply([](auto* b) { PathsAndArg(b, "mode", {0, 1}); });

void BM_RuleWipe(benchmark::State& state) {
  OnPath path(state, static_cast<int>(state.range(0)));
  if (!path.ok) return;
  graphics::Canvases& c = Setup();
  Noise(c.work, 1);
  Noise(c.background, 2);
  // Noise in the mask gives neighbouring pixels unrelated values, so the wipe has no large even
  // areas to work on.
  Noise(c.mask, 4);
  int t = -32;
  BesideMemcpy(state, c.work.pixels, c.transition.pixels, [&] {
    graphics::RuleWipe(1, c.screen, c.work, c.background, c.mask, 0, 480, t);
    // Covers 19 positions, from -32 to 256 in steps of 16, then starts again.
    t = t >= 256 ? -32 : t + 16;
  });
}
BENCHMARK(BM_RuleWipe)->Apply(Paths);

void BM_Mosaic(benchmark::State& state) {
  OnPath path(state, static_cast<int>(state.range(0)));
  if (!path.ok) return;
  graphics::Canvases& c = Setup();
  Noise(c.work, 1);
  const int level = static_cast<int>(state.range(1));
  BesideMemcpy(state, c.work.pixels, c.transition.pixels,
               [&] { graphics::Mosaic(c.screen, c.work, level); });
}
BENCHMARK(BM_Mosaic)->Apply([](auto* b) { PathsAndArg(b, "level", {0, 7}); });

void BM_BlurRowsFullScreen(benchmark::State& state) {
  OnPath path(state, static_cast<int>(state.range(0)));
  if (!path.ok) return;
  graphics::Canvases& c = Setup();
  Noise(c.work, 1);
  // The source stays unchanged because the result goes to screen, so the blur does not build up
  // over the iterations.
  BesideMemcpy(state, c.work.pixels, c.transition.pixels,
               [&] { graphics::BlurRows(c.screen, c.work, 0, 0, 640, 480, 20); });
}
BENCHMARK(BM_BlurRowsFullScreen)->Apply(Paths);

void BM_CellDissolveStep(benchmark::State& state) {
  OnPath path(state, static_cast<int>(state.range(0)));
  if (!path.ok) return;
  graphics::Canvases& c = Setup();
  Noise(c.work, 1);
  int step = 0;
  BesideMemcpy(state, c.work.pixels, c.transition.pixels, [&] {
    graphics::CellDissolveStep(c.screen, c.work, step);
    // One iteration draws one of eight steps, so the reported time is the mean over the steps.
    step = (step + 1) % 8;
  });
}
BENCHMARK(BM_CellDissolveStep)->Apply(Paths);

// The step as it was drawn before, one CopyPixel per cell position, for
// comparison with the kernels above.
void BM_CellDissolveStepByCopyPixel(benchmark::State& state) {
  graphics::Canvases& c = Setup();
  Noise(c.work, 1);
  int step = 0;
  BesideMemcpy(state, c.work.pixels, c.transition.pixels, [&] {
    // Step s draws order entries 2s and 2s + 1: step 0 takes 0 and 1, step 7 takes 14 and 15, so
    // eight steps use all 16 entries.
    for (int p = 2 * step; p <= 2 * step + 1; ++p) {
      const int column = graphics::kCellDissolveOrder[p][0];
      const int line = graphics::kCellDissolveOrder[p][1];
      for (int row = 0; row < 120; ++row) {
        for (int col = 0; col < 160; ++col) {
          // Offsets from 0 to 3 keep this on the canvas: the last cell reaches 4 * 159 + 3 = 639
          // and 4 * 119 + 3 = 479. A step copies 2 * 19,200 = 38,400 pixels, an eighth of what the
          // memcpy beside it moves.
          graphics::CopyPixel(c.screen, c.work, 4 * col + column, 4 * row + line);
        }
      }
    }
    step = (step + 1) % 8;
  });
}
BENCHMARK(BM_CellDissolveStepByCopyPixel)->Unit(benchmark::kMicrosecond);

}  // namespace
