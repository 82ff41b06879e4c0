/*
 * Spoils the save directory, the flag for a kept backup and the test hooks, and checks through
 * ExpectLayerReset that ResetSaveLayer puts them back; the empty directory shows as SavePath
 * returning the bare file name.
 */
#include "save/layer_state.h"

#include <gtest/gtest.h>

#include "layer_reset.h"
#include "reset_state.h"

namespace {

using namespace vok::save;
using vok::test::ModuleReset;

TEST(SaveLayer, OneResetPutsBackEveryModule) {
  vok::test::ResetAllState();
  const ModuleReset modules[] = {
      {"save directory", [] { SetSaveDirectory("/elsewhere"); },
       [] { return SaveDirectory().empty() && SavePath("Save.sav") == "Save.sav"; }},
      {"backup kept", [] { SaveLayer().files.backedUp = true; },
       [] { return !SaveLayer().files.backedUp; }},
      {"test hooks", [] { TestHooks().onStage = [](WriteStage) {}; },
       [] { return !TestHooks().onStage; }},
  };
  vok::test::ExpectLayerReset(modules, ResetSaveLayer);
}

}  // namespace
