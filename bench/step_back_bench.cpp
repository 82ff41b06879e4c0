// The ring of steps back on a demo-like run: the bytes that a hundred pages
// back hold, and the time of one capture at a click wait beside a memcpy of
// the same bytes (one scene record), in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "script/layer_state.h"
#include "script/step_back.h"
#include "state/store.h"

namespace {

using namespace vok;

// A demo-like page: the scene's names and the text cursor change, a
// register counts the pages, and every seventh page follows a choice.
void ReachWait(int page) {
  state::SceneState& live = state::Store().live;
  std::snprintf(live.backgroundName, sizeof live.backgroundName, "bg%02d", page % 12);
  live.registers[5] = page;
  live.cursorX = 44 + (page * 48) % 500;
  live.cursorY = 350 + (page % 3) * 28;
  live.position = 1000 + page * 120;
  if (page % 7 == 0) {
    live.registers[40] = page % 4;
    script::NoteChoiceTaken();
  }
  state::Store().slots[state::kCheckpointSlot] = live;  // the wait's checkpoint
  script::NoteClickWait();
}

void BM_StepCaptureBesideMemcpy(benchmark::State& state) {
  state::ResetStore();
  script::ResetScriptLayer();
  int page = 0;
  // A full ring first: every capture then also lets the oldest step go.
  while (page < 3 * script::kStepBackPages) ReachWait(++page);
  state.counters["ring_bytes"] = static_cast<double>(script::StepBytes());
  state.counters["ring_steps"] = script::StepCount();
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    script::NoteClickWait();
    benchmark::ClobberMemory();
  }
  const auto t1 = Clock::now();
  auto from = std::make_unique<state::SceneState>();
  auto to = std::make_unique<state::SceneState>();
  std::memcpy(from.get(), &state::Store().live, sizeof *from);
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    std::memcpy(to.get(), from.get(), sizeof *to);
    benchmark::ClobberMemory();
  }
  const auto t2 = Clock::now();
  const double capture = std::chrono::duration<double>(t1 - t0).count();
  const double copy = std::chrono::duration<double>(t2 - t1).count();
  state.counters["x_memcpy"] = copy > 0 ? capture / copy : 0;
  state.counters["memcpy_ns"] = copy * 1e9 / static_cast<double>(state.iterations());
  state.counters["record_bytes"] = sizeof(state::SceneState);
}
BENCHMARK(BM_StepCaptureBesideMemcpy);

}  // namespace
