// The in-game menu of the right button: over a darkened copy of the
// picture, a status page (or the item list / progress page) built from
// registers of the running story, and the buttons view, save, load,
// settings, skip and return to the title.
#pragma once

namespace vok::screens {

// The pages the menu opens that live elsewhere. A null step is skipped
// (its button does nothing).
struct SystemMenuSteps {
  // The save page: ScreenResult::Closing when the program is closing, else
  // GoOn.
  int (*savePage)() = nullptr;
  // The load page: ScreenResult::Closing when the program is closing,
  // Replaced after a completed load (the live SceneState has been
  // replaced), else GoOn.
  int (*loadPage)() = nullptr;
  // The name of item `index` (0 to 29) in code page 936, or null.
  const char* (*itemName)(int index) = nullptr;
  // The "return to the title" confirmation (dialog 136): leaves the answer,
  // 1 yes or 2 no, in the confirmAnswer latch.
  int (*confirmReturnToTitle)() = nullptr;
};
SystemMenuSteps& MenuSteps();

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
