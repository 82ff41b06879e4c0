// What the picture-load blocks cost now that each is mapped on its own and
// given back when freed: the two 4 MB blocks of one .gr load (the packed
// data and the decoded picture written, as a full-screen load writes them),
// beside the same through malloc and free, whose heap keeps the pages
// resident between loads. x_heap is the ratio of the two, read off one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/memory.h"

namespace {

constexpr size_t kBlock = 4 * 1024 * 1024;  // the decode buffer's size
constexpr size_t kPacked = 300 * 1024;      // a full-screen picture's LZSS data
constexpr size_t kPicture = 54 + 640 * 480 * 3;

template <class Alloc, class Free>
void OneLoad(Alloc alloc, Free release) {
  auto* packed = static_cast<uint8_t*>(alloc(kBlock));
  auto* picture = static_cast<uint8_t*>(alloc(kBlock));
  std::memset(packed, 0x21, kPacked);
  std::memset(picture, 0x43, kPicture);
  benchmark::DoNotOptimize(picture);
  release(picture);
  release(packed);
}

void BM_PictureLoadBlocksBesideTheHeap(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    OneLoad(vok::platform::AllocUncleared, vok::platform::FreeBlock);
    benchmark::ClobberMemory();
  }
  const auto t1 = Clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    OneLoad(std::malloc, std::free);
    benchmark::ClobberMemory();
  }
  const auto t2 = Clock::now();
  const double own = std::chrono::duration<double>(t1 - t0).count();
  const double heap = std::chrono::duration<double>(t2 - t1).count();
  state.counters["x_heap"] = heap > 0 ? own / heap : 0;
}
BENCHMARK(BM_PictureLoadBlocksBesideTheHeap)->Unit(benchmark::kMicrosecond);

}  // namespace
