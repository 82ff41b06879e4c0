// The per-frame work of the scene commands that is not a transition
// primitive: one step of the cell dissolve (38,400 pixel copies), one step
// of the blinds (strips copied to the window surface) and the bit-block
// copy of a whole canvas between canvases, beside memcpy of the canvas.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "graphics/canvas.h"
#include "graphics/primitives.h"
#include "graphics/transitions.h"
#include "script/canvas_commands.h"
#include "script/scene_commands.h"

namespace {

using vok::graphics::ProgramCanvases;

void Fill() {
  static bool once = [] {
    vok::graphics::AllocateCanvases();
    std::mt19937 rng(7);
    for (vok::graphics::Canvas* c : {&ProgramCanvases().work, &ProgramCanvases().screen}) {
      for (size_t i = 0; i < c->Bytes(); ++i) c->pixels[i] = static_cast<uint8_t>(rng());
    }
    return true;
  }();
  (void)once;
}

void BM_CanvasMemcpy(benchmark::State& state) {
  Fill();
  for (auto _ : state) {
    std::memcpy(ProgramCanvases().screen.pixels, ProgramCanvases().work.pixels,
                ProgramCanvases().work.Bytes());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 921600);
}
BENCHMARK(BM_CanvasMemcpy);

void BM_BlitCanvas(benchmark::State& state) {
  Fill();
  for (auto _ : state) {
    vok::script::BlitCanvas(ProgramCanvases().screen, 0, 0, 640, 480, ProgramCanvases().work, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 921600);
}
BENCHMARK(BM_BlitCanvas);

void BM_DissolveStep(benchmark::State& state) {
  Fill();
  int s = 0;
  for (auto _ : state) {
    vok::graphics::CellDissolveStep(ProgramCanvases().screen, ProgramCanvases().work, s);
    benchmark::ClobberMemory();
    s = (s + 1) % 8;
  }
}
BENCHMARK(BM_DissolveStep);

// The widest step of the vertical blinds: all 32 strips, 2 x 43 columns at most.
void BM_BlindsStep(benchmark::State& state) {
  Fill();
  for (auto _ : state) {
    for (int k = 0; k < 32; ++k)
      vok::script::BlitWindow(20 * k, 0, 2 * (43 - k), 480, ProgramCanvases().work, 20 * k, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlindsStep);

}  // namespace
