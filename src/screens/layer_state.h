// The screens layer's mutable state in one struct: the minigame's board
// and its settings-screen hook, the scene replay's way back to the extras,
// the title's controller spots and its record of the last quiet pass. The
// modules' accessors return references into it; ResetScreensLayer puts all
// of the layer back to where a fresh run begins.
//
// The console's state (console.cpp) is kept apart: it holds a mutex and an
// atomic, and is made once and never destroyed because the script thread
// may still queue to it at exit; the reset clears its data members
// (ResetConsole).
#pragma once
#include <cstdint>

#include "screens/framework.h"
#include "screens/minigame.h"
#include "screens/settings_screen.h"

namespace vok::platform {
class HotSpotScope;
}

namespace vok::screens {

// What the title's last pass in which nothing happened left behind:
// ScreenCanvas holding the page with choice r lit, and the window showing
// it, after `windowWrites` copies onto the window. While the pointer rests
// and nobody draws, a pass would copy two whole pictures a millisecond only
// to give the same bytes again; such a pass does its polling and sleeping
// alone.
struct QuietPass {
  bool valid = false;
  bool mainPage = false;
  int r = kNoRegion;
  uint64_t windowWrites = 0;
};

struct ScreensLayerState {
  MinigameState minigame{};
  SettingsScreenFn minigameSettings = SettingsScreen;
  int32_t returnToExtras = 0;
  platform::HotSpotScope* titleSpots = nullptr;  // while the title runs
  QuietPass titleQuiet;
};
ScreensLayerState& ScreensLayer();

void ResetScreensLayer();

}  // namespace vok::screens
