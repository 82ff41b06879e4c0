// RestoreScene: a saved slot back into a running story. The record is
// copied into the live SceneState, everything it names is rebuilt (parts
// sheet, background, character layers, window frame, tint, message fonts,
// text cursor), its looping sounds restart, the picture comes in with the
// transition of TransitionStyle and a checkpoint is taken.
#pragma once

#include "graphics/canvas.h"
#include "graphics/transitions.h"
#include "state/records.h"

namespace vok::script {

// One step of the cell dissolve (graphics/transitions.h).
using graphics::CellDissolveStep;

// Restores slot n (1 to 10; 0 means the resume slot, 11) as the running
// scene. The slot's inUse is not looked at. 1 when the scene has been
// rebuilt and shown; 0 when the program began closing during the
// transition (the live record and slot 0 then hold the restored state, but
// the picture is not finished and no checkpoint is taken), and 0 without
// doing anything for a number outside the slot area.
int RestoreScene(int n);

// The looping sounds of the record started again (when music is on).
void RestartRecordedSounds(const state::SceneState& live);
// The record's message font selected into the screen and work canvases,
// scaled with the FontScale in force.
void SelectRecordedFonts(const state::SceneState& live);

}  // namespace vok::script
