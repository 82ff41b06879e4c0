// The platform's backends by name, each a window backend and an audio
// backend: "headless" always (no display, no sound card), "sdl" when the
// program is built with SDL (VOK_WITH_SDL). Chosen once at start-up.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vok::platform {

bool HasBackend(std::string_view name);
// In the order they registered, headless first.
std::vector<std::string> BackendNames();

// The main loop: `pass` runs until it returns false, the backend's loop
// pausing pauseMs after each pass.
void RunMainLoop(bool (*pass)(void*), void* context, uint32_t pauseMs);

}  // namespace vok::platform
