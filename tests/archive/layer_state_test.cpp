/*
 * Passes ExpectLayerReset one module, with a step that fills the pack index, name table and named
 * flag and a check that they are empty, and ResetArchiveLayer as the reset under test.
 */
#include "archive/layer_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "layer_reset.h"
#include "reset_state.h"

namespace {

using namespace vok::archive;
using vok::test::ModuleReset;

TEST(ArchiveLayer, OneResetForgetsThePack) {
  vok::test::ResetAllState();
  const ModuleReset modules[] = {
      {"pack index",
       [] {
         Archive().packIndex = std::make_unique<PackEntry[]>(1);
         Archive().byName.emplace("a", 0);
         Archive().named = true;
       },
       [] {
         // packData must be null too, though the fill step leaves it alone.
         const ArchiveState& a = Archive();
         return !a.packIndex && !a.packData && a.byName.empty() && !a.named;
       }},
  };
  vok::test::ExpectLayerReset(modules, ResetArchiveLayer);
}

}  // namespace
