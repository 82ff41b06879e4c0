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
FocusState& F() {
  static FocusState* state = new FocusState;  // the audio thread may read it to the end
  return *state;
}

// Under F().m.
void ApplyLocked() {
  FocusState& f = F();
  FocusAction action = FocusAction::Play;
  if (f.minimised) {
    action = f.policy.minimised;
  } else if (!f.focused) {
    action = f.policy.unfocused;
  }
  f.muted = action != FocusAction::Play;
  detail::HoldGameClock(action == FocusAction::Pause);
}

}  // namespace

void SetFocusPolicy(const FocusPolicy& policy) {
  std::lock_guard<std::mutex> lock(F().m);
  F().policy = policy;
  ApplyLocked();
}

FocusPolicy CurrentFocusPolicy() {
  std::lock_guard<std::mutex> lock(F().m);
  return F().policy;
}

void NoteWindowFocus(bool focused) {
  std::lock_guard<std::mutex> lock(F().m);
  F().focused = focused;
  ApplyLocked();
}

void NoteWindowMinimised(bool minimised) {
  std::lock_guard<std::mutex> lock(F().m);
  F().minimised = minimised;
  ApplyLocked();
}

bool MixMuted() { return F().muted.load(std::memory_order_relaxed); }

void ResetFocus() {
  std::lock_guard<std::mutex> lock(F().m);
  F().policy = FocusPolicy{};
  F().focused = true;
  F().minimised = false;
  F().muted = false;
  detail::ResetGameClockHold();
}

}  // namespace vok::platform
