/*
 * Turns the window's focus and minimised state, together with the player's policy, into a mute
 * flag and a hold on the game clock. Each setter changes one input under the mutex and then
 * recomputes both results.
 */
#include "platform/focus.h"

#include <atomic>
#include <mutex>

#include "platform/clock.h"

namespace vok::platform {
namespace {

struct FocusState {
  std::mutex m;
  FocusPolicy policy;
  bool focused = true;
  bool minimised = false;
  std::atomic<bool> muted{false};
};
FocusState& Focus() {
  static FocusState* state = new FocusState;  // the audio thread may read it to the end
  return *state;
}

// Under Focus().m.
void ApplyLocked() {
  FocusState& f = Focus();
  FocusAction action = FocusAction::Play;
  // Minimised outranks unfocused: with the default policy, a window that is both gets Mute, not
  // Play.
  if (f.minimised) {
    action = f.policy.minimised;
  } else if (!f.focused) {
    action = f.policy.unfocused;
  }
  f.muted = action != FocusAction::Play;
  // Runs with the non-recursive mutex held, so the clock must not call back into the setters here.
  detail::HoldGameClock(action == FocusAction::Pause);
}

}  // namespace

void SetFocusPolicy(const FocusPolicy& policy) {
  std::lock_guard<std::mutex> lock(Focus().m);
  Focus().policy = policy;
  ApplyLocked();
}

FocusPolicy CurrentFocusPolicy() {
  std::lock_guard<std::mutex> lock(Focus().m);
  return Focus().policy;
}

void NoteWindowFocus(bool focused) {
  std::lock_guard<std::mutex> lock(Focus().m);
  Focus().focused = focused;
  ApplyLocked();
}

void NoteWindowMinimised(bool minimised) {
  std::lock_guard<std::mutex> lock(Focus().m);
  Focus().minimised = minimised;
  ApplyLocked();
}

// Takes no lock, so a reader never waits for a setter; relaxed order suffices because the flag
// publishes no other data.
bool MixMuted() { return Focus().muted.load(std::memory_order_relaxed); }

void ResetFocus() {
  std::lock_guard<std::mutex> lock(Focus().m);
  Focus().policy = FocusPolicy{};
  Focus().focused = true;
  Focus().minimised = false;
  Focus().muted = false;
  detail::ResetGameClockHold();
}

}  // namespace vok::platform
