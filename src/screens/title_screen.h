// The title screen: a main page (new game, load, extras, exit, continue)
// and an extras page (CG gallery, scene replay, music room, back), each a
// page picture, the same page with every choice lit and a region map whose
// blue byte names the choice under each pixel.
#pragma once
#include <cstdint>

#include "script/screen_result.h"

namespace vok::screens {

// What the title answers.
// the program is closing (or no memory)
inline constexpr int kTitleQuit = script::ScreenResult::Closing;
// a new game, or the jump to the replay label
inline constexpr int kTitleGoOn = script::ScreenResult::GoOn;
// a slot was loaded: the position is replaced
inline constexpr int kTitleLoaded = script::ScreenResult::Loaded;

// Runs the title on the script thread until the player starts, continues,
// loads or leaves for the replay label. It leaves its last picture in
// ScreenCanvas, WorkCanvas and BackgroundCanvas.
int TitleScreen();

}  // namespace vok::screens
