// What the story asks of the built-in screens, which live in the layer
// above: the one interface from the script layer upward. The screens layer
// fills it in (screens::InstallSystemMenu, screens::InstallScreenCalls);
// all null is its null implementation, which a unit test of the lower
// layers sees: each request is dropped and the wait goes on.
#pragma once

namespace vok::script {

struct ScreensAbove {
  // The system menu of a right press in a wait. It answers
  // ScreenResult::Closing when the program is closing (the thread ends),
  // ScreenResult::Replaced when the story position has been replaced (the
  // command ends at once), anything else when it was simply closed. Null:
  // the press is consumed and the wait goes on.
  int (*systemMenu)() = nullptr;
  // The text log that wheel up, Page Up or L opens in a click wait (CW,
  // MW): Closing when the program is closing, anything else when the
  // player closed it (the picture and the wait are then as they were).
  // Null: the request is dropped.
  int (*textLog)() = nullptr;
  // The save browser that F2 opens in a click wait or a choice: a
  // ScreenResult as ServeQuickSaves gives it. Null: the key is dropped.
  int (*saveBrowser)() = nullptr;
};
ScreensAbove& Screens();

}  // namespace vok::script
