// The simulated clock's turn hand-off, as a statement-bound script meets
// it: the script thread sleeps 1 ms after every statement while the main
// loop sleeps 5 ms a pass, so one statement in five hands the turn to the
// main thread and back. The time per script sleep is the cost of a
// statement's wait on the simulated clock.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

#include "platform/clock.h"

namespace {

using namespace vok::platform;

void BM_SimulatedScriptSleeps(benchmark::State& state) {
  InitClock(true);
  const int64_t statements = state.range(0);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::atomic<bool> done{false};
    ThreadHandle script = StartThread(ThreadRole::Script, [&] {
      for (int64_t i = 0; i < statements; ++i) SleepMs(1);
      done = true;
    });
    while (!done) SleepMs(5);
    JoinThread(script);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetItemsProcessed(state.iterations() * statements);
  state.counters["us_per_statement"] =
      seconds * 1e6 / static_cast<double>(state.iterations() * statements);
}
BENCHMARK(BM_SimulatedScriptSleeps)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hand-off alone: the main and script threads both sleep 1 ms at a
// time, so every sleep passes the turn to the other one.
void BM_SimulatedHandOffs(benchmark::State& state) {
  InitClock(true);
  const int64_t sleeps = state.range(0);
  for (auto _ : state) {
    ThreadHandle script = StartThread(ThreadRole::Script, [&] {
      for (int64_t i = 0; i < sleeps; ++i) SleepMs(1);
    });
    for (int64_t i = 0; i < sleeps; ++i) SleepMs(1);
    JoinThread(script);
  }
  state.SetItemsProcessed(state.iterations() * sleeps * 2);
}
BENCHMARK(BM_SimulatedHandOffs)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
