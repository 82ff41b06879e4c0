// One full-screen frame of each transition effect, as the scene commands
// and screens compute them between two presents.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/transitions.h"

namespace {

using vok::graphics::Canvas;

struct Screen {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(640 * 480 * 3);
  Canvas c;
  explicit Screen(uint32_t seed) {
    std::mt19937 rng(seed);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    c.pixels = bytes.data();
    c.width = 640;
    c.height = 480;
    c.stride = 1920;
  }
};

// The floor for a full-canvas frame: a plain copy of the 921,600 bytes.
void BM_CanvasMemcpy(benchmark::State& state) {
  Screen work(1), out(3);
  for (auto _ : state) {
    std::memcpy(out.bytes.data(), work.bytes.data(), work.bytes.size());
    benchmark::DoNotOptimize(out.bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 921600);
}
BENCHMARK(BM_CanvasMemcpy);

void BM_CrossFadeRows(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  Screen work(1), screen(2), out(3);
  int alpha = 16;
  for (auto _ : state) {
    vok::graphics::CrossFadeRows(mode, out.c, work.c, screen.c, 0, 480, alpha);
    benchmark::DoNotOptimize(out.bytes.data());
    alpha = alpha == 256 ? 16 : alpha + 16;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 921600);
}
BENCHMARK(BM_CrossFadeRows)->Arg(0)->Arg(1);

void BM_RuleWipe(benchmark::State& state) {
  Screen work(1), screen(2), rule(4), out(3);
  int t = -32;
  for (auto _ : state) {
    vok::graphics::RuleWipe(1, out.c, work.c, screen.c, rule.c, 0, 480, t);
    benchmark::DoNotOptimize(out.bytes.data());
    t = t >= 256 ? -32 : t + 16;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 921600);
}
BENCHMARK(BM_RuleWipe);

void BM_Mosaic(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  Screen src(1), out(3);
  for (auto _ : state) {
    vok::graphics::Mosaic(out.c, src.c, level);
    benchmark::DoNotOptimize(out.bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 921600);
}
BENCHMARK(BM_Mosaic)->Arg(0)->Arg(7);

// The title's blur band (columns 100-399 of the top 50 lines) and, for
// scale, the whole screen, at the widest radius the title uses.
void BM_BlurRows(benchmark::State& state) {
  const bool whole = state.range(0) != 0;
  Screen src(1), out(3);
  for (auto _ : state) {
    if (whole) {
      vok::graphics::BlurRows(out.c, src.c, 0, 0, 640, 480, 20);
    } else {
      vok::graphics::BlurRows(out.c, src.c, 100, 430, 300, 50, 20);
    }
    benchmark::DoNotOptimize(out.bytes.data());
  }
}
BENCHMARK(BM_BlurRows)->Arg(0)->Arg(1);

}  // namespace
