/*
 * Keeps copies of whole scene records in a ring and puts one back when the player asks for an
 * earlier page. Click waits and choices add their copies through Note, which either moves the
 * index on to an equal later step or drops the later steps and appends. A step back copies a kept
 * record into the resume slot under SlotsMutex and then calls RestoreScene.
 */
#include "script/step_back.h"

#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "core/comfort.h"
#include "script/layer_state.h"
#include "script/scene_restore.h"
#include "script/text_commands.h"
#include "state/store.h"

namespace vok::script {
namespace {

using Record = StepRing::Record;
using Step = StepRing::Step;

StepRing& Ring() { return ScriptLayer().modules.steps; }

bool StepsOn() { return core::ComfortConfig().stepBack && ReplayActive() == 0; }

Record TakeRecord(const state::SceneState& from) {
  StepRing& r = Ring();
  Record out = r.spare ? std::move(r.spare) : std::make_unique<state::SceneState>();
  std::memcpy(out.get(), &from, sizeof *out);
  return out;
}

// One record is kept for TakeRecord to reuse instead of allocating; when the spare place is
// filled, the record is freed as the parameter goes out of scope.
void GiveBack(Record record) {
  if (!Ring().spare) Ring().spare = std::move(record);
}

void DropAfter(int at) {
  StepRing& r = Ring();
  while (static_cast<int>(r.steps.size()) > at + 1) {
    r.waits -= r.steps.back().wait ? 1 : 0;
    GiveBack(std::move(r.steps.back().record));
    r.steps.pop_back();
  }
}

// The waits after the oldest step: the pages that can be gone back to,
// and the one shown.
int WaitsAfterOldest() {
  const StepRing& r = Ring();
  return r.steps.empty() ? 0 : r.waits - (r.steps.front().wait ? 1 : 0);
}

void Note(Record record, bool wait) {
  StepRing& r = Ring();
  const int next = r.at + 1;
  if (next < static_cast<int>(r.steps.size()) && r.steps[next].wait == wait &&
      std::memcmp(r.steps[next].record.get(), record.get(), sizeof *record) == 0) {
    r.at = next;  // the same page as before: the later steps still hold
    GiveBack(std::move(record));
    return;
  }
  DropAfter(r.at);
  r.steps.push_back({std::move(record), wait});
  r.waits += wait ? 1 : 0;
  // If the oldest step is a wait, 102 waits fit: WaitsAfterOldest is then 101, and one wait more
  // makes it 102 and removes the front.
  while (static_cast<int>(r.steps.size()) > kMostSteps || WaitsAfterOldest() > kStepBackPages + 1) {
    r.waits -= r.steps.front().wait ? 1 : 0;
    GiveBack(std::move(r.steps.front().record));
    r.steps.pop_front();
  }
  r.at = static_cast<int>(r.steps.size()) - 1;
}

int StepBack() {
  StepRing& r = Ring();
  // The wait before the one shown; the step before that brings back its
  // page from the start.
  int before = r.at - 1;
  while (before >= 0 && !r.steps[before].wait) --before;
  // With waits at 0, 1 and 2 and the last one shown, before is 1 and the index becomes 0: the
  // record of wait 0 brings back the page that ends at wait 1. A wait at index 0 has no step
  // before it to restore.
  if (before < 1) return StepResult::GoOn;
  r.at = before - 1;
  {
    std::lock_guard<std::mutex> lock(state::SlotsMutex());
    std::memcpy(&state::Store().slots[state::kResumeSlot], r.steps[r.at].record.get(),
                sizeof(state::SceneState));
  }
  return RestoreScene(0) == 1 ? StepResult::Replaced : StepResult::Closing;
}

}  // namespace

void NoteClickWait() {
  if (!StepsOn()) return;
  Record record;
  {
    std::lock_guard<std::mutex> lock(state::SlotsMutex());
    record = TakeRecord(state::Store().slots[state::kCheckpointSlot]);
  }
  Note(std::move(record), true);
}

void NoteChoiceTaken() {
  if (StepsOn()) Note(TakeRecord(state::Store().live), false);
}

int ServeStepKeys() {
  // Taken before StepsOn is asked, so a press made while stepping is off is not served later.
  const uint32_t keys = core::TakeStepKeys();
  if (keys == 0 || !StepsOn()) return StepResult::GoOn;
  if ((keys & core::kStepBackKey) != 0) return StepBack();
  const StepRing& r = Ring();
  if ((keys & core::kStepForwardKey) != 0 && r.at + 1 < static_cast<int>(r.steps.size())) {
    return StepResult::Forward;
  }
  return StepResult::GoOn;
}

void ClearSteps() {
  DropAfter(-1);
  Ring().at = -1;
}

int StepCount() { return static_cast<int>(Ring().steps.size()); }
int StepIndex() { return Ring().at; }
size_t StepBytes() { return Ring().steps.size() * sizeof(state::SceneState); }

}  // namespace vok::script
