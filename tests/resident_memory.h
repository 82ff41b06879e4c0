// The resident size of this process, for the tests of what memory costs.
// Read from /proc/self/statm; the sanitizers' allocators keep freed blocks
// on purpose, so the fixture skips under them (and where there is no
// /proc, or the WebAssembly memory is one block).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VOK_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VOK_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace vok {

constexpr int64_t kMiB = 1024 * 1024;

inline int64_t ResidentBytes() {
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

}  // namespace vok
