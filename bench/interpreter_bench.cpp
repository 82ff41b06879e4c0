// The interpreter's own cost: one statement without its 1 ms statement-end
// sleep, and a label jump that searches a full 10,000-label table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/report.h"
#include "script/interpreter.h"
#include "script/script_store.h"
#include "state/store.h"

namespace {

using namespace vok;

// The text must fit the script buffer, since its full size is copied as it stands. Both resets
// come first, so a benchmark starts from fresh script data and a fresh store.
void LoadText(const std::string& text) {
  script::ResetScriptData();
  state::ResetStore();
  std::memcpy(script::ScriptData().text, text.data(), text.size());
  script::Runtime().ended = false;
}

void BM_Statement(benchmark::State& state, const char* statement) {
  std::string text;
  const int count = 1000;
  for (int i = 0; i < count; ++i) text += std::string(statement) + "\r\n";
  LoadText(text);
  auto& live = state::Store().live;
  int done = 0;
  for (auto _ : state) {
    // The text holds 1000 statements, so the position returns to 0 before the 1001st and the run
    // stays inside the script. The rewind is timed too, but at most once in a thousand iterations.
    if (done == count) {
      live.position = 0;
      done = 0;
    }
    script::ExecuteStatement();
    ++done;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Statement, ric_add, "RIC(R1,+,R2)");
BENCHMARK_CAPTURE(BM_Statement, ricj_not_taken, "RICJ(R1,<,-5,NOWHERE)");
BENCHMARK_CAPTURE(BM_Statement, slp, "SLP(3,R1,>,R2)");

void FillLabelTable() {
  LoadText("%");
  auto& labels = script::ScriptData().labels;
  for (int i = 0; i < script::kLabelCount; ++i) {
    std::snprintf(labels[i].name, sizeof(labels[i].name), "label-%05d", i);
    labels[i].position = i;
  }
  script::IndexLabels();
}

void BM_JumpToLastOfFullLabelTable(benchmark::State& state) {
  FillLabelTable();
  for (auto _ : state) {
    bool found = script::JumpToLabel("label-09999");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_JumpToLastOfFullLabelTable);

// A name that no record holds: the lookup and the report it makes (a
// report repeated many times in a row goes no further than its text).
void BM_JumpToMissingLabelOfFullLabelTable(benchmark::State& state) {
  FillLabelTable();
  for (auto _ : state) {
    bool found = script::JumpToLabel("label-10000");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_JumpToMissingLabelOfFullLabelTable);

}  // namespace
