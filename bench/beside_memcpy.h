// Times a pixel operation beside a memcpy of one whole 640x480 canvas, in
// the same run, so that the ratio can be read off one benchmark run.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vok::bench {

constexpr size_t kCanvasBytes = 640 * 480 * 3;

// Times `body` once per benchmark iteration, then as many memcpy calls of
// the canvas bytes from `from` to `to`, and reports the ratio (x_memcpy).
template <class Body>
void BesideMemcpy(benchmark::State& state, const uint8_t* from, uint8_t* to, Body body) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
  }
  const auto t1 = Clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    std::memcpy(to, from, kCanvasBytes);
    benchmark::ClobberMemory();
  }
  const auto t2 = Clock::now();
  const double timed = std::chrono::duration<double>(t1 - t0).count();
  const double copy = std::chrono::duration<double>(t2 - t1).count();
  state.counters["x_memcpy"] = copy > 0 ? timed / copy : 0;
  state.counters["memcpy_us"] = copy * 1e6 / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kCanvasBytes));
}

}  // namespace vok::bench
