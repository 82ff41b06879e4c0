// The settings screen: display mode, text speed, transition style, the
// music, sound-effect, voice and option switches and the master volume,
// all SystemData words changed at once (written with the next save), over
// a darkened copy of the caller's picture. Mode 1 adds the button that
// sends the story back to its start.
#pragma once
#include "script/screen_result.h"

namespace vok::screens {

inline constexpr int kSettingsPlain = 0;
inline constexpr int kSettingsWithReturn = 1;

// A ScreenResult: GoOn when closed with a right press, Replaced after the
// return-to-start button (the script position has been replaced), Closing
// when the program is closing or memory was not available (the caller then
// ends the script thread).
int SettingsScreen(int mode);

}  // namespace vok::screens
