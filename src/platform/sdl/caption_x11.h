// The caption on an X11 desktop, apart from the backend: the X headers
// define names (None, Status, Window) that clash with everything else.
#pragma once
#include <SDL.h>

#include <string>

namespace vok::platform::detail {

// SDL writes the X11 caption through the C library's locale, which the
// program leaves at "C": the legacy name then holds the UTF-8 bytes typed
// as Latin-1, and the desktop's own name stays as the window was made. On
// X11 this writes both as UTF-8 (UTF8_STRING), which every window manager
// reads; elsewhere it does nothing.
void SetX11Caption(SDL_Window* window, const std::string& captionUtf8);

}  // namespace vok::platform::detail
