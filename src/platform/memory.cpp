#include "platform/memory.h"

#include <atomic>
#include <cstdlib>

namespace vok::platform {
namespace {
std::atomic<int> gSkip{0};
std::atomic<int> gFail{0};
}  // namespace

void* AllocZeroed(size_t size) {
  if (gFail.load() > 0) {
    if (gSkip.load() > 0) {
      gSkip.fetch_sub(1);
    } else {
      gFail.fetch_sub(1);
      return nullptr;
    }
  }
  return std::calloc(size == 0 ? 1 : size, 1);
}

void FreeBlock(void* block) { std::free(block); }

void InjectAllocFailures(int skip, int count) {
  gSkip.store(skip);
  gFail.store(count);
}

}  // namespace vok::platform
