// The in-game menu of the right button: over a darkened copy of the
// picture, a status page (or the item list / progress page) built from
// registers of the running story, and the buttons view, save, load,
// settings, skip and return to the title.
#pragma once

namespace vok::screens {

// The "return to the title" confirmation (dialog 136, "確認"):
// confirmAnswer := 0, then the answer, 1 yes or 2 no, which is also kept in
// the confirmAnswer latch.
int RunReturnToTitleConfirmation();

// A ScreenResult: Closing when the program is closing (the caller ends the
// script thread), GoOn when closed by a right press or the skip button,
// Replaced when the story's state was replaced (a load, or the return to
// the title). While a
// replayed scene runs or register 777 is not 0 it opens the settings
// screen with its return-to-start button instead.
int SystemMenu();

// Makes SystemMenu the menu that a right press in a script wait opens.
void InstallSystemMenu();

}  // namespace vok::screens
