// The title call and the progress commands: ZTIT (the title screen), ZHSR
// (back from a replayed scene), the unlock flags ZCGF and ZHSF, the item
// words EFMI, EFPG and EFPI, the map words EMLV, EMCS and EMHS, and the
// register copies of the machine's speed and memory (ZCPG, ZMEG) and of
// the settings screen's option (ZGRF).
#pragma once
#include <cstdint>

#include "script/interpreter.h"

namespace vok::script {

// The default price of item n (0 to 29) from the game's item table, which
// EFMI gives an item when it becomes owned. Null: the price is left as it
// is.
using ItemDefaultPriceFn = int32_t (*)(int item);
ItemDefaultPriceFn& ItemDefaultPriceHook();

// The ranges of the tables these commands write.
inline constexpr int kItemCount = 30;
inline constexpr int kCgFlagCount = 3000;
inline constexpr int kSceneFlagCount = 100;
inline constexpr int kMapSlotCount = 7;
inline constexpr int kChosenItemCount = 5;

}  // namespace vok::script
