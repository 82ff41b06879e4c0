// Stepping back through the pages read. At each click wait the checkpoint
// (what a save made in that wait would hold: the scene record with its
// registers and sound record) is kept in a ring in memory, and so is the
// scene after each choice. Left, Backspace or Shift+wheel up in a click
// wait bring back the step before the previous wait through RestoreScene,
// as a load does, so that the story plays that page again and waits there.
// Right, Enter or a click go on from there as ever, and as long as each
// step reached again holds what it held before, the later steps are kept
// (Right steps on only while there is one). A step
// that holds something else (another choice taken) drops them. A built-in
// screen, the minigame or a load clears the ring: a step back never
// crosses them. Only the ring is touched until a key is pressed, so a run
// without those keys draws and writes what it always did.
#pragma once
#include <cstddef>

#include "script/screen_result.h"
#include "state/records.h"

namespace vok::script {

// Up to 100 pages back. A page comes back from the step before its wait:
// the wait before it, or the choice taken on the way. The ring holds at
// most the steps of 101 waits and the one before the oldest, and never
// more than kMostSteps (choices without waits between them).
constexpr int kStepBackPages = 100;
constexpr int kMostSteps = 2 * (kStepBackPages + 2);

// What one pass of the step keys answers a click wait.
struct StepResult {
  enum : int {
    Closing = ScreenResult::Closing,    // the program began closing during the restore
    GoOn = ScreenResult::GoOn,          // nothing to do
    Forward = 2,                        // Right with a later step: the wait ends as by a click
    Replaced = ScreenResult::Replaced,  // a page back was restored
  };
};

// A click wait has begun and taken its checkpoint: the checkpoint goes into
// the ring (not while step-back is off or a scene is replayed).
void NoteClickWait();
// A choice's button was taken and stored: the scene as it stands goes into
// the ring, so that a step back to the page after it does not ask again.
void NoteChoiceTaken();
// One pass of a click wait: the latched step keys taken and served.
int ServeStepKeys();
// A built-in screen, the minigame or a load: the ring is emptied.
void ClearSteps();

// What the ring holds: its records, the index of the wait shown (-1 when
// none), and the bytes of the records.
int StepCount();
int StepIndex();
size_t StepBytes();

}  // namespace vok::script
