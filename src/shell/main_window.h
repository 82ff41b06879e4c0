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

}  // namespace vok::shell
