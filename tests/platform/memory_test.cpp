// The memory service's blocks: small ones from the heap, big ones mapped
// on their own, each zeroed or filled as asked, counted by the failure
// injection alike; and ClearPages, which zeroes a range and gives back the
// whole pages inside it.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "resident_memory.h"

namespace vok {
namespace {

// Sizes on both sides of where blocks stop coming from the heap.
constexpr size_t kSizes[] = {0, 1, 4096, 256 * 1024 - 17, 256 * 1024, 921600, 4 * 1024 * 1024};

bool AllBytes(const uint8_t* p, size_t n, uint8_t value) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != value) return false;
  }
  return true;
}

class MemoryBlocks : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::InjectAllocFailures(0, 0);
    platform::FillUnclearedBlocksForTests(-1);
  }
};

TEST_F(MemoryBlocks, ZeroedFilledAndInjectedFailuresForEverySize) {
  for (const size_t size : kSizes) {
    SCOPED_TRACE(size);
    // A block given back and taken again still comes zeroed.
    for (int round = 0; round < 2; ++round) {
      auto* z = static_cast<uint8_t*>(platform::AllocZeroed(size));
      ASSERT_NE(z, nullptr);
      EXPECT_TRUE(AllBytes(z, size, 0));
      std::memset(z, 0xA7, size);
      platform::FreeBlock(z);
    }
    platform::FillUnclearedBlocksForTests(0x3C);
    auto* u = static_cast<uint8_t*>(platform::AllocUncleared(size));
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(AllBytes(u, size, 0x3C));
    platform::FreeBlock(u);
    platform::FillUnclearedBlocksForTests(-1);
    // The second allocation fails, whatever the size; then they succeed again.
    platform::InjectAllocFailures(1, 1);
    void* first = platform::AllocUncleared(size);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(platform::AllocZeroed(size), nullptr);
    void* third = platform::AllocZeroed(size);
    EXPECT_NE(third, nullptr);
    platform::FreeBlock(first);
    platform::FreeBlock(third);
  }
  platform::FreeBlock(nullptr);
}

TEST_F(MemoryBlocks, ClearPagesZeroesExactlyItsRange) {
  struct Case {
    size_t from, count;
  };
  // Inside one page, across a page boundary, many whole pages with ragged
  // ends, and none at all.
  const Case cases[] = {{5, 100}, {4000, 200}, {1234, 3 * 4096 + 777}, {8192, 8192}, {77, 0}};
  for (const bool paged : {false, true}) {
    constexpr size_t kBytes = 6 * 4096;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "paged " << paged << " from " << c.from);
      auto* block = static_cast<uint8_t*>(paged ? platform::AllocPages(kBytes)
                                                : platform::AllocUncleared(kBytes));
      ASSERT_NE(block, nullptr);
      std::memset(block, 0xE1, kBytes);
      platform::ClearPages(block + c.from, c.count);
      EXPECT_TRUE(AllBytes(block, c.from, 0xE1));
      EXPECT_TRUE(AllBytes(block + c.from, c.count, 0));
      EXPECT_TRUE(AllBytes(block + c.from + c.count, kBytes - c.from - c.count, 0xE1));
      // Cleared pages take writes again.
      std::memset(block, 0x11, kBytes);
      EXPECT_TRUE(AllBytes(block, kBytes, 0x11));
      if (paged) {
        platform::FreePages(block, kBytes);
      } else {
        platform::FreeBlock(block);
      }
    }
  }
}

TEST_F(ResidentMemory, BigBlocksAndClearedPagesAreGivenBack) {
  constexpr size_t kBig = 4 * 1024 * 1024;
  const int64_t before = ResidentBytes();
  // A picture-load block written through and freed leaves nothing behind
  // (malloc would keep it at the top of its arena).
  for (int k = 0; k < 3; ++k) {
    auto* block = static_cast<uint8_t*>(platform::AllocUncleared(kBig));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x42, kBig);
    EXPECT_GT(ResidentBytes() - before, 3 * kMiB);
    platform::FreeBlock(block);
  }
  EXPECT_LT(ResidentBytes() - before, 1 * kMiB);
  // Pages from the system cost nothing until written; cleared, they go back.
  auto* pages = static_cast<uint8_t*>(platform::AllocPages(kBig));
  ASSERT_NE(pages, nullptr);
  EXPECT_LT(ResidentBytes() - before, 1 * kMiB);
  std::memset(pages, 0x42, kBig);
  EXPECT_GT(ResidentBytes() - before, 3 * kMiB);
  platform::ClearPages(pages, kBig);
  EXPECT_LT(ResidentBytes() - before, 1 * kMiB);
  EXPECT_TRUE(AllBytes(pages, kBig, 0));
  platform::FreePages(pages, kBig);
}

}  // namespace
}  // namespace vok
