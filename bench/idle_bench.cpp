// What waiting costs on the real clock, as processor time per second of
// waiting: a bare loop of 1 ms sleeps (the floor that the story's fixed
// 1 ms polls set on this machine) beside the click wait's own poll (the
// input latches, fast-forward, one WaitStep). The counter cpu_percent is
// the share of one core; scripts/idle-cpu measures the whole program.
#include <benchmark/benchmark.h>

#include <ctime>

#include "core/input.h"
#include "platform/clock.h"
#include "script/interpreter.h"

namespace {

using namespace vok;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <typename Poll>
void MeasureWaiting(benchmark::State& state, Poll poll) {
  platform::InitClock(false);
  core::ResetInput();
  const double cpu0 = ThreadCpuSeconds();
  const uint64_t wall0 = platform::ElapsedMs();
  for (auto _ : state) poll();
  const double cpu = ThreadCpuSeconds() - cpu0;
  const auto wallMs = static_cast<double>(platform::ElapsedMs() - wall0);
  state.counters["cpu_percent"] = wallMs > 0 ? 100.0 * cpu * 1000.0 / wallMs : 0.0;
}

void BM_BareOneMsSleeps(benchmark::State& state) {
  MeasureWaiting(state, [] { platform::SleepMs(1); });
}
BENCHMARK(BM_BareOneMsSleeps)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ClickWaitPolls(benchmark::State& state) {
  MeasureWaiting(state, [] {
    benchmark::DoNotOptimize(core::LeftPressed());
    benchmark::DoNotOptimize(core::RightPressed());
    benchmark::DoNotOptimize(core::SkipActive());
    benchmark::DoNotOptimize(script::WaitStep());
    benchmark::DoNotOptimize(platform::TickCount());
  });
}
BENCHMARK(BM_ClickWaitPolls)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
