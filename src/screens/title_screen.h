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

// The screens of the extras page that live elsewhere. A null screen is
// skipped (its choice does nothing but light up).
struct TitleSteps {
  // The CG gallery and the music room: ScreenResult::Closing when the
  // program is closing.
  int (*cgGallery)() = nullptr;
  int (*musicRoom)() = nullptr;
  // The scene replay's flag that sends the player back to the extras page;
  // null reads as 0.
  int32_t& (*returnToExtras)() = nullptr;
};
TitleSteps& TitleHooks();

// Runs the title on the script thread until the player starts, continues,
// loads or leaves for the replay label. It leaves its last picture in
// ScreenCanvas, WorkCanvas and BackgroundCanvas.
int TitleScreen();

}  // namespace vok::screens
