// What the canvases cost in resident memory: their zeroed block costs
// nothing until drawn on, and reads zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "graphics/canvas.h"
#include "resident_memory.h"

namespace vok {
namespace {

TEST_F(ResidentMemory, CanvasesCostNothingUntilDrawnOnAndReadZero) {
  graphics::ReleaseCanvases();
  const int64_t before = ResidentBytes();
  graphics::AllocateCanvases();
  const int64_t after = ResidentBytes();
  graphics::Canvases& c = graphics::ProgramCanvases();
  // The whole block is 10 MB; drawing on one canvas makes only its pages
  // resident.
  EXPECT_LT(after - before, 1 * kMiB);
  for (graphics::Canvas* canvas : {&c.screen, &c.work, &c.background, &c.transition, &c.overlay,
                                   &c.mask, &c.sheet, &c.strip}) {
    const size_t bytes = static_cast<size_t>(canvas->stride) * canvas->height;
    size_t nonzero = 0;
    for (size_t i = 0; i < bytes; ++i) nonzero += canvas->pixels[i] != 0;
    EXPECT_EQ(nonzero, 0u);
  }
  std::memset(c.work.pixels, 0x5A, 640 * 480 * 3);
  EXPECT_LT(ResidentBytes() - before, 2 * kMiB);
  graphics::ReleaseCanvases();
  graphics::AllocateCanvases();
  EXPECT_EQ(c.work.pixels[0], 0);
  graphics::ReleaseCanvases();
}

}  // namespace
}  // namespace vok
