/*
 * Wraps the C allocator with two test hooks, held in atomics: a countdown that makes chosen
 * allocations fail, and a fill pattern for uncleared blocks.
 */
#include "platform/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace vok::platform {
namespace {
std::atomic<int> gSkip{0};
std::atomic<int> gFail{0};
std::atomic<int> gFillPattern{-1};

// Whether the injected failures take this allocation.
bool InjectedFailure() {
  // With skip 2 and count 1, two calls succeed, the third fails and later ones are normal again.
  if (gFail.load() > 0) {
    if (gSkip.load() > 0) {
      gSkip.fetch_sub(1);
    } else {
      gFail.fetch_sub(1);
      return true;
    }
  }
  return false;
}

}  // namespace

void* AllocZeroed(size_t size) {
  if (InjectedFailure()) return nullptr;
  // At least one byte is asked for, so null always means failure.
  return std::calloc(size == 0 ? 1 : size, 1);
}

void* AllocUncleared(size_t size) {
  if (InjectedFailure()) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (const int pattern = gFillPattern.load(); block && pattern >= 0) {
    std::memset(block, pattern, size);
  }
  return block;
}

void FillUnclearedBlocksForTests(int pattern) { gFillPattern.store(pattern); }

void FreeBlock(void* block) { std::free(block); }

void InjectAllocFailures(int skip, int count) {
  gSkip.store(skip);
  gFail.store(count);
}

}  // namespace vok::platform
