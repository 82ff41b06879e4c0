// The main window, its canvases and text fonts, and their release.
#pragma once
#include <string_view>

namespace vok::shell {

// Creates the captioned window, the canvases, the two text fonts and shows
// the loading picture; false (after reporting) on failure.
bool CreateMainWindow(std::string_view titleUtf8);
// Sizes and centres the window, checks the colour depth, allocates the
// eight canvases and shows "nowload". 1 on success, 0 on failure.
int CreateCanvases();
// Sleeps 2 s, then releases the fonts and the canvases. Returns 1.
int DestroyCanvases();

// Steps of window creation that other subsystems provide (fonts, the
// loading picture). Filled by start-up; a null step is skipped.
struct WindowSteps {
  // FontScale and the two text fonts: 1, or 0 with the number (1 or 2) of
  // the font that failed in failedFont.
  int (*createTextFonts)(int& failedFont) = nullptr;
  void (*releaseTextFonts)() = nullptr;
  // Loads the named picture into the screen canvas (reports on failure).
  void (*loadScreenPicture)(const char* name) = nullptr;
};
WindowSteps& MainWindowSteps();

}  // namespace vok::shell
