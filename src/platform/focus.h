// What the program does while its window is not the one the player looks
// at: the mix may go silent, or the game's clock may stand still (TickCount
// stops; ElapsedMs, which the automation counts in, goes on). The window
// layer tells this service when the window loses or gains the focus and
// when it is minimised or restored; the player's choice comes from the
// reading comforts' settings.
#pragma once

namespace vok::platform {

enum class FocusAction { Play, Mute, Pause };

struct FocusPolicy {
  FocusAction unfocused = FocusAction::Play;  // focus elsewhere, window still shown
  FocusAction minimised = FocusAction::Mute;
};
void SetFocusPolicy(const FocusPolicy& policy);
FocusPolicy CurrentFocusPolicy();

// The window's state as the backend (or the events file) reports it; each
// call applies the policy at once. A window starts focused and shown.
void NoteWindowFocus(bool focused);
void NoteWindowMinimised(bool minimised);

// Whether the mix is silenced now (Mute, and Pause too: a game standing
// still makes no sound).
bool MixMuted();

// Test hook: focused, shown, the default policy, the clock running.
void ResetFocus();

}  // namespace vok::platform
