// The program's icon: a night sky with a moon over a message window.
#pragma once
#include <cstdint>

namespace vok::resources {

constexpr int kIconSize = 32;
// kIconSize x kIconSize pixels, 0xAARRGGBB, rows top-down.
const uint32_t* ProgramIcon();

}  // namespace vok::resources
