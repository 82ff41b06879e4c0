// The title call and the progress commands: ZTIT (the title screen), ZHSR
// (back from a replayed scene), the unlock flags ZCGF and ZHSF, the item
// words EFMI, EFPG and EFPI, the map words EMLV, EMCS and EMHS, and the
// register copies of the machine's speed and memory (ZCPG, ZMEG) and of
// the settings screen's option (ZGRF).
#pragma once
#include <cstdint>

#include "script/interpreter.h"

namespace vok::script {

// The ranges of the tables these commands write.
inline constexpr int kItemCount = 30;
inline constexpr int kCgFlagCount = 3000;
inline constexpr int kSceneFlagCount = 100;
inline constexpr int kMapSlotCount = 7;
inline constexpr int kChosenItemCount = 5;

}  // namespace vok::script
