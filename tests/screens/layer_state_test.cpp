/*
 * Changes state in each listed module of the screens layer and checks that one ResetScreensLayer
 * call undoes all of it; each entry pairs a change with a test for the starting value.
 */
#include "screens/layer_state.h"

#include <gtest/gtest.h>

#include "layer_reset.h"
#include "reset_state.h"
#include "screens/console.h"
#include "screens/minigame.h"
#include "screens/scene_replay.h"
#include "screens/settings_screen.h"

namespace {

using namespace vok::screens;
using vok::test::ModuleReset;

// Must differ from SettingsScreen, the default, or the reset would have nothing to undo.
int NoSettings(int) { return 0; }

TEST(ScreensLayer, OneResetPutsBackEveryModule) {
  // Starts from a known state, so leftovers of earlier tests cannot affect the result.
  vok::test::ResetAllState();
  const ModuleReset modules[] = {
      {"minigame board",
       [] {
         Square(3, 4) = 1;
         Minigame().hiddenSquareSprung = 1;
       },
       [] { return Square(3, 4) == 0 && Minigame().hiddenSquareSprung == 0; }},
      {"minigame settings screen", [] { MinigameSettingsScreen() = NoSettings; },
       [] { return MinigameSettingsScreen() == SettingsScreen; }},
      {"scene replay", [] { ReturnToExtras() = 1; }, [] { return ReturnToExtras() == 0; }},
      {"title screen",
       [] {
         ScreensLayer().titleQuiet.valid = true;
         ScreensLayer().titleQuiet.r = 3;
       },
       [] { return !ScreensLayer().titleQuiet.valid && ScreensLayer().titleQuiet.r == kNoRegion; }},
      {"console", [] { EnableConsole(); }, [] { return !ConsoleEnabled(); }},
  };
  vok::test::ExpectLayerReset(modules, ResetScreensLayer);
}

}  // namespace
