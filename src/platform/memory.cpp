#include "platform/memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
#define VOK_SYSTEM_PAGES 1
#endif

// The sanitizers watch the bytes around the blocks that malloc gives out;
// in their builds every block comes from malloc.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VOK_MALLOC_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VOK_MALLOC_ONLY 1
#endif
#endif

namespace vok::platform {
namespace {
std::atomic<int> gSkip{0};
std::atomic<int> gFail{0};
std::atomic<int> gFillPattern{-1};

// Whether the injected failures take this allocation.
bool InjectedFailure() {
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

#if defined(VOK_SYSTEM_PAGES)
size_t PageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

size_t RoundToPages(size_t size) { return (size + PageSize() - 1) & ~(PageSize() - 1); }

void* MapPages(size_t size) {
  void* p =
      mmap(nullptr, RoundToPages(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}
#endif

// Every temporary block starts with this header. A big one (the 4 MB
// picture-load blocks) is mapped from the system on its own and given back
// whole when freed: left to malloc, its pages would stay with the process
// (malloc keeps freed memory at the top of its arenas), resident for the
// rest of the run.
struct alignas(16) BlockHeader {
  size_t mapped;  // bytes mapped for the block, header included; 0: from malloc
};
#if defined(VOK_SYSTEM_PAGES) && !defined(VOK_MALLOC_ONLY)
constexpr size_t kMappedFrom = 256 * 1024;
#endif

void* NewBlock(size_t size, bool zeroed) {
  const size_t total = sizeof(BlockHeader) + (size == 0 ? 1 : size);
  BlockHeader* header = nullptr;
#if defined(VOK_SYSTEM_PAGES) && !defined(VOK_MALLOC_ONLY)
  if (total >= kMappedFrom) {
    header = static_cast<BlockHeader*>(MapPages(total));
    if (!header) return nullptr;
    header->mapped = RoundToPages(total);
    return header + 1;
  }
#endif
  header = static_cast<BlockHeader*>(zeroed ? std::calloc(total, 1) : std::malloc(total));
  if (!header) return nullptr;
  header->mapped = 0;
  return header + 1;
}

}  // namespace

void* AllocZeroed(size_t size) {
  if (InjectedFailure()) return nullptr;
  return NewBlock(size, true);
}

void* AllocUncleared(size_t size) {
  if (InjectedFailure()) return nullptr;
  void* block = NewBlock(size, false);
  if (const int pattern = gFillPattern.load(); block && pattern >= 0) {
    std::memset(block, pattern, size);
  }
  return block;
}

void FillUnclearedBlocksForTests(int pattern) { gFillPattern.store(pattern); }

void FreeBlock(void* block) {
  if (!block) return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
#if defined(VOK_SYSTEM_PAGES)
  if (header->mapped != 0) {
    munmap(header, header->mapped);
    return;
  }
#endif
  std::free(header);
}

void InjectAllocFailures(int skip, int count) {
  gSkip.store(skip);
  gFail.store(count);
}

void* AllocPages(size_t size) {
#if defined(VOK_SYSTEM_PAGES)
  return MapPages(size == 0 ? 1 : size);
#else
  return std::calloc(size == 0 ? 1 : size, 1);
#endif
}

void FreePages(void* block, size_t size) {
  if (!block) return;
#if defined(VOK_SYSTEM_PAGES)
  munmap(block, RoundToPages(size == 0 ? 1 : size));
#else
  (void)size;
  std::free(block);
#endif
}

void ClearPages(void* block, size_t size) {
  auto* bytes = static_cast<uint8_t*>(block);
#if defined(VOK_SYSTEM_PAGES)
  const auto at = reinterpret_cast<uintptr_t>(bytes);
  const uintptr_t first = (at + PageSize() - 1) & ~(PageSize() - 1);
  const uintptr_t last = (at + size) & ~(PageSize() - 1);
  // The whole pages inside are handed back: private anonymous memory reads
  // zero again after MADV_DONTNEED, and costs nothing until written.
  if (last > first && madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) == 0) {
    std::memset(bytes, 0, first - at);
    std::memset(reinterpret_cast<uint8_t*>(last), 0, at + size - last);
    return;
  }
#endif
  std::memset(bytes, 0, size);
}

}  // namespace vok::platform
