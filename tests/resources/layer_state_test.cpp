/*
 * Changes the state of the resource modules and of the state layer, runs one layer reset, and
 * checks that the starting values are back. A row of ModuleReset holds a name, a function that
 * spoils one module and a function that tells whether its state is as before; ExpectLayerReset
 * gets the rows together with the reset to try.
 */
#include "resources/layer_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "layer_reset.h"
#include "reset_state.h"
#include "state/layer_state.h"
#include "state/store.h"

namespace {

using namespace vok::resources;
using vok::test::ModuleReset;

TEST(ResourcesLayer, OneResetPutsBackEveryModule) {
  vok::test::ResetAllState();
  const std::string firstComment = CommentLine(0);
  const ModuleReset modules[] = {
      {"game settings",
       [] {
         Settings().title = "Another game";
         Settings().replayLockedPiece = true;
       },
       [] { return Settings().title == kDefaultTitle && !Settings().replayLockedPiece; }},
      {"item table", [] { MakeItemRecord(Items()[3], 2, "a", "b", "c", 7); },
       [] {
         const ItemTable builtIn = DefaultItemTable();
         // Compares the table as raw bytes, so a leftover in another field or record shows too.
         return std::memcmp(Items().data(), builtIn.data(), sizeof builtIn) == 0;
       }},
      {"comment lines", [] { SetCommentLine(0, "「好」"); },
       [&firstComment] { return firstComment == CommentLine(0); }},
  };
  vok::test::ExpectLayerReset(modules, ResetResourcesLayer);
}

// The state layer has no test program of its own; its one struct is
// checked here, in the lowest program that links it.
TEST(StateLayer, OneResetZeroesTheSystemDataAndTheSlots) {
  vok::test::ResetAllState();
  using vok::state::Store;
  const ModuleReset modules[] = {
      {"system data", [] { Store().systemData.TextDelay = 30; },
       [] { return vok::state::SystemDataCopy().TextDelay == 0; }},
      {"slots", [] { Store().slots[2].inUse = 1; }, [] { return Store().slots[2].inUse == 0; }},
  };
  vok::test::ExpectLayerReset(modules, vok::state::ResetStateLayer);
}

}  // namespace
