// Choices and mouse input: MW (wait for a click), MGP and MSP (read and move
// the cursor), MI (a click on a hit map), MC (a polled rectangle), SEGS and
// SEP (lay out, show and pick up to four choice buttons). They read only the
// input latches and queries, never window messages.
#pragma once
#include <cstdint>

#include "script/interpreter.h"

namespace vok::script {

void RegisterChoiceCommands(CommandHandler* table);

// The system menu that a right press opens in MW, MI and SEP. It answers 0
// when the program is closing (the thread ends), 255 when the story position
// has been replaced (the command ends at once), anything else when it was
// simply closed. Null until the system menu exists: the press is then
// consumed and the wait goes on.
using ChoiceMenuFn = int (*)();
ChoiceMenuFn& ChoiceMenuHook();
// Runs the hook for one right press: its answer, or 1 without a hook.
int OpenChoiceMenu();

// The button texts: grey in the normal look, white when highlighted.
inline constexpr uint32_t kChoiceTextColour = 11842740;
inline constexpr uint32_t kChoiceHighlightColour = 16777215;

}  // namespace vok::script
