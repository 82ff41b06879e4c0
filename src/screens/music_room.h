// The music room: thirteen track buttons that start their track at once,
// looping, on sound channel 1, a stop button and an exit button. The title
// music fades out on entry and starts again on the way out.
#pragma once
#include "script/screen_result.h"

namespace vok::screens {

// The title music, restarted on leaving at this byte of its sample data
// at every loop.
inline constexpr char kTitleMusic[] = "BGM10.wav";
inline constexpr int kTitleMusicLoopStart = 2382000;

// A ScreenResult: GoOn after the exit button, Closing when the program is
// closing or memory for the screen cannot be allocated (the caller then
// ends).
int MusicRoom();

}  // namespace vok::screens
