// The scene replay: one button per unlocked story scene and a back button.
// Choosing a button plays nothing itself: it moves the script position to
// the scene's label and returns, so that the script thread goes on there.
#pragma once
#include <cstdint>

#include "script/screen_result.h"

namespace vok::screens {

inline constexpr int kReplaySceneChosen = script::SceneReplayResult::Chosen;
inline constexpr int kReplayBack = script::SceneReplayResult::Back;
inline constexpr int kReplayClosing = script::SceneReplayResult::Closing;

// 1 from the scene replay's start until the title screen has opened on its
// extras page (the title clears it).
int32_t& ReturnToExtras();

// The label of replay button `region` (10 to 110 the scenes 1 to 11, 120
// the back button), or null for any other region.
const char* ReplayLabelOfRegion(int region);

// kReplaySceneChosen when a scene was chosen (the script position is at its
// label), kReplayBack after the back button (the position is at the start
// label and the page stays on the display), kReplayClosing when the program
// is closing or memory was not available (the script thread then ends).
int SceneReplay();

}  // namespace vok::screens
