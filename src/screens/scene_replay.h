// The scene replay: one button per unlocked story scene and a back button.
// Choosing a button plays nothing itself: it moves the script position to
// the scene's label and returns, so that the script thread goes on there.
#pragma once
#include <cstdint>

namespace vok::screens {

inline constexpr int kReplaySceneChosen = 0;
inline constexpr int kReplayBack = 1;
inline constexpr int kReplayClosing = 255;

// 1 from the scene replay's start until the title screen has opened on its
// extras page (the title clears it).
int32_t& ReturnToExtras();

// The label of replay button `region` (10 to 110 the scenes 1 to 11, 120
// the back button), or null for any other region.
const char* ReplayLabelOfRegion(int region);

// 0 when a scene was chosen (the script position is at its label), 1 after
// the back button (the position is at the start label and the page stays
// on the display), 255 when the program is closing or memory was not
// available (the script thread then ends).
int SceneReplay();

}  // namespace vok::screens
