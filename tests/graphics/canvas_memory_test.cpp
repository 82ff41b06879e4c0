// What the canvases cost in resident memory: their zeroed block costs
// nothing until drawn on, and reads zero. Resident sizes are read from
// /proc/self/statm; the sanitizers' allocators keep freed blocks on
// purpose, so these checks only run without them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "graphics/canvas.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VOK_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VOK_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace vok {
namespace {

constexpr int64_t kMiB = 1024 * 1024;

int64_t ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long size = 0, resident = 0;
  const int read = std::fscanf(f, "%ld %ld", &size, &resident);
  std::fclose(f);
  return read == 2 ? static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE) : -1;
}

class ResidentMemory : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(VOK_SANITIZED_ALLOCATOR)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks";
#endif
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP()
        << "a WebAssembly memory is one block: the host's resident pages say nothing of it";
#endif
    if (ResidentBytes() < 0) GTEST_SKIP() << "no /proc/self/statm";
  }
};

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
