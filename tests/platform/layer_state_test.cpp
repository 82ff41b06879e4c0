/*
 * Pairs each test switch of the platform layer with a step that sets it and a check for its
 * default state, then hands the table to ExpectLayerReset with the one reset that has to undo them
 * all.
 */
#include "platform/layer_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "layer_reset.h"
#include "platform/focus.h"
#include "platform/memory.h"

namespace {

using namespace vok::platform;
using vok::test::ModuleReset;

bool AllocationsSucceed() {
  void* block = AllocZeroed(16);
  FreeBlock(block);
  return block != nullptr;
}

// Large enough to come fresh from the system, never from a block freed
// here; filled, every byte is the pattern.
bool UnclearedBlocksUnfilled() {
  constexpr size_t kSize = 1 << 20;
  auto* block = static_cast<uint8_t*>(AllocUncleared(kSize));
  if (!block) return false;
  // Must be the byte the table's fill entry sets; a single different byte among the 1,048,576
  // counts as unfilled.
  const bool filled = std::all_of(block, block + kSize, [](uint8_t b) { return b == 0xA5; });
  FreeBlock(block);
  return !filled;
}

TEST(PlatformLayer, OneResetPutsBackEveryTestSwitch) {
  // Clears whatever earlier tests in this process left set.
  ResetPlatformLayer();
  const ModuleReset modules[] = {
      {"allocation failures", [] { InjectAllocFailures(0, 1000); }, AllocationsSucceed},
      {"uncleared fill", [] { FillUnclearedBlocksForTests(0xA5); }, UnclearedBlocksUnfilled},
      {"focus",
       [] {
         // Policy and focus are set separately, so the check reads the policy too: restoring focus
         // alone would leave it at Mute.
         SetFocusPolicy({FocusAction::Mute, FocusAction::Mute});
         NoteWindowFocus(false);
       },
       [] { return !MixMuted() && CurrentFocusPolicy().unfocused == FocusAction::Play; }},
  };
  vok::test::ExpectLayerReset(modules, ResetPlatformLayer);
}

}  // namespace
