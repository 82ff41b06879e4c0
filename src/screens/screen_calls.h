// Fills in the script's calls to the built-in screens (script/screen_calls.h).
#pragma once

namespace vok::screens {

// The title screen, item screen, map screen, minigame and scene replay
// behind ZTIT, EFM, EMOV, ZOTH and ZHSS, and the text log of the click
// waits.
void InstallScreenCalls();

}  // namespace vok::screens
