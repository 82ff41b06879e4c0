// F5, F9 and the automatic saves, served by the waits in which the story
// can be saved (a click wait, a choice). What they save is the checkpoint,
// as the save page does; a load goes through RestoreScene as the load page
// does. They are off while the system menu offers no saving (a scene
// replay, register 777 set).
#pragma once

#include "state/records.h"

namespace vok::script {

// One pass of a wait: a quick save on F5; on F9 the quick save loaded after
// the yes/no dialog; an automatic save when autosave-minutes of play have
// passed since the last one. A ScreenResult: Replaced when a save was
// loaded, Closing when the program began closing during the load, else
// GoOn.
int ServeQuickSaves();

// The automatic save made as a choice is shown.
void AutoSaveBeforeChoice();

// A save read from a one-slot file loaded as F9 loads the quick save:
// through the resume slot and RestoreScene, the automatic saves' clock
// started over. Replaced, or Closing when the program began closing.
int LoadOneSlotRecord(const state::SceneState& record);

}  // namespace vok::script
