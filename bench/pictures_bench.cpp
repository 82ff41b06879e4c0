// Picture costs: decoding a full-screen .gr, loading pictures from a pack
// with a full index, the index lookup alone, and the full-screen keyed copy
// (the other primitives are in primitives_bench).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../tests/archive/lzss_reference.h"
#include "../tests/archive/picture_fixtures.h"
#include "archive/bmp_write.h"
#include "archive/image.h"
#include "archive/lzss.h"
#include "archive/lzss_encode.h"
#include "archive/pack.h"
#include "core/report.h"
#include "graphics/canvas.h"
#include "graphics/primitives.h"
#include "platform/files.h"

namespace {

using namespace vok;
namespace fs = std::filesystem;

std::vector<uint8_t> FullScreenBmp() {
  const std::vector<uint8_t> px = archive::testing::TypicalPicturePixels();
  return archive::MakeBmp(px.data(), 640, 480, 640 * 3);
}

// The decoder and the wide reference on the same full-screen picture, each
// beside a memcpy of the decoded bytes: the ratio of their x_memcpy
// counters is the decoder's against the reference.
template <class Decoder>
void DecodeFullScreen(benchmark::State& state, Decoder decode) {
  const std::vector<uint8_t> bmp = FullScreenBmp();
  const std::vector<uint8_t> packed = archive::EncodeLzss(bmp.data(), bmp.size());
  std::vector<uint8_t> out(archive::kDecodeBufferSize);
  std::vector<uint8_t> copy(bmp.size());
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(decode(out.data(), out.size(), packed.data(), packed.size()));
    benchmark::ClobberMemory();
  }
  const auto t1 = Clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    std::memcpy(copy.data(), bmp.data(), bmp.size());
    benchmark::ClobberMemory();
  }
  const auto t2 = Clock::now();
  const double copyTime = std::chrono::duration<double>(t2 - t1).count();
  state.counters["x_memcpy"] =
      copyTime > 0 ? std::chrono::duration<double>(t1 - t0).count() / copyTime : 0;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bmp.size()));
}

void BM_DecodeLzssFullScreen(benchmark::State& state) {
  DecodeFullScreen(state, archive::DecodeLzss);
}
BENCHMARK(BM_DecodeLzssFullScreen)->Unit(benchmark::kMillisecond);

// The path without byte shuffles, for processors that lack them.
void BM_DecodeLzssPortable(benchmark::State& state) {
  DecodeFullScreen(state, [](uint8_t* dst, size_t capacity, const uint8_t* src, size_t n) {
    return archive::DecodeLzssOn(archive::LzssPath::Portable, dst, capacity, src, n);
  });
}
BENCHMARK(BM_DecodeLzssPortable)->Unit(benchmark::kMillisecond);

void BM_DecodeLzssReference(benchmark::State& state) {
#ifdef VOK_LZSS_WIDE_REFERENCE
  if (!archive::testing::WideReferenceRuns()) {
    state.SkipWithError("no SSSE3");
    return;
  }
  DecodeFullScreen(state, archive::testing::DecodeLzssReference);
#else
  state.SkipWithError("x86 only");
#endif
}
BENCHMARK(BM_DecodeLzssReference)->Unit(benchmark::kMillisecond);

void BM_DecodeLzssThroughRing(benchmark::State& state) {
  DecodeFullScreen(state, archive::testing::DecodeLzssThroughRing);
}
BENCHMARK(BM_DecodeLzssThroughRing)->Unit(benchmark::kMillisecond);

void BM_EncodeLzssFullScreen(benchmark::State& state) {
  const std::vector<uint8_t> bmp = FullScreenBmp();
  size_t size = 0;
  for (auto _ : state) size = archive::EncodeLzss(bmp.data(), bmp.size()).size();
  state.counters["packed_bytes"] = static_cast<double>(size);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bmp.size()));
}
BENCHMARK(BM_EncodeLzssFullScreen)->Unit(benchmark::kMillisecond);

// A pack with a full index of 10,000 records, the picture as .gr and as
// .bmp (under other names) in the last two, so that every lookup scans the
// whole index as it does in a big game; a loose copy beside it. The scratch
// directory is made current.
class PackFixture {
 public:
  PackFixture() {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("vok_bench_" + std::to_string(random()));
    fs::create_directories(dir_);
    saved_ = platform::CurrentDir();
    platform::SetCurrentDir(dir_.string());
    const std::vector<uint8_t> bmp = FullScreenBmp();
    const std::vector<uint8_t> gr = archive::EncodeLzss(bmp.data(), bmp.size());
    std::string index, data;
    auto add = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
      archive::PackEntry e{};
      name.copy(e.name, sizeof e.name - 1);
      e.offset = static_cast<uint32_t>(data.size());
      e.size = static_cast<uint32_t>(bytes.size());
      index.append(reinterpret_cast<const char*>(&e), sizeof e);
      data.append(bytes.begin(), bytes.end());
    };
    for (int i = 0; i < archive::kPackIndexRecords - 2; ++i) {
      add("filler" + std::to_string(i) + ".bmp", {});
    }
    add("packed.gr", gr);
    add("plain.bmp", bmp);
    platform::WriteWholeFile("index.idx", index);
    platform::WriteWholeFile("pack.dat", data);
    platform::WriteWholeFile("loose.bmp", std::string(bmp.begin(), bmp.end()));
    archive::OpenPack();
    graphics::AllocateCanvases();
  }
  ~PackFixture() {
    archive::ClosePack();
    platform::SetCurrentDir(saved_);
    fs::remove_all(dir_);
  }

 private:
  fs::path dir_;
  std::string saved_;
};

void LoadFromPack(benchmark::State& state, const char* name) {
  PackFixture pack;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        archive::LoadImageToCanvas(name, graphics::ProgramCanvases().background));
  }
}
// Each load ends with its 1 ms sleep, which these timings include.
// plain: one full scan that finds plain.bmp in the last record.
// packed: a full scan that misses packed.bmp, then one that finds packed.gr.
// loose: two full scans that miss, then the loose file.
void BM_LoadImageToCanvasPackBmp(benchmark::State& state) { LoadFromPack(state, "plain"); }
void BM_LoadImageToCanvasPackGr(benchmark::State& state) { LoadFromPack(state, "packed"); }
void BM_LoadImageToCanvasLooseBmp(benchmark::State& state) { LoadFromPack(state, "loose"); }
BENCHMARK(BM_LoadImageToCanvasPackBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadImageToCanvasPackGr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadImageToCanvasLooseBmp)->Unit(benchmark::kMillisecond);

// The lookup without the sleep: a name in the last record (lookup and read
// of 921,654 bytes), an empty entry near the end (the lookup and a seek),
// and a name that is absent (the lookup alone).
void BM_ReadPackEntryLastRecord(benchmark::State& state) {
  PackFixture pack;
  std::vector<uint8_t> buffer(archive::kDecodeBufferSize);
  for (auto _ : state) {
    std::string name = "PLAIN.BMP";
    benchmark::DoNotOptimize(archive::ReadPackEntry(name, buffer.data(), buffer.size(), nullptr));
  }
  state.SetItemsProcessed(state.iterations() * archive::kPackIndexRecords);
}
BENCHMARK(BM_ReadPackEntryLastRecord)->Unit(benchmark::kMicrosecond);

void BM_ReadPackEntryEmptyNearTheEnd(benchmark::State& state) {
  PackFixture pack;
  std::vector<uint8_t> buffer(16);
  for (auto _ : state) {
    std::string name = "FILLER9997.BMP";
    benchmark::DoNotOptimize(archive::ReadPackEntry(name, buffer.data(), buffer.size(), nullptr));
  }
}
BENCHMARK(BM_ReadPackEntryEmptyNearTheEnd)->Unit(benchmark::kMicrosecond);

void BM_ReadPackEntryAbsent(benchmark::State& state) {
  PackFixture pack;
  std::vector<uint8_t> buffer(archive::kDecodeBufferSize);
  for (auto _ : state) {
    std::string name = "absent.bmp";
    benchmark::DoNotOptimize(archive::ReadPackEntry(name, buffer.data(), buffer.size(), nullptr));
  }
  state.SetItemsProcessed(state.iterations() * archive::kPackIndexRecords);
}
BENCHMARK(BM_ReadPackEntryAbsent)->Unit(benchmark::kMicrosecond);

void BM_CopyRectKeyedFullScreen(benchmark::State& state) {
  graphics::AllocateCanvases();
  graphics::Canvases& c = graphics::ProgramCanvases();
  const std::vector<uint8_t> px = archive::testing::TypicalPicturePixels();
  std::copy(px.begin(), px.end(), c.overlay.pixels);
  for (auto _ : state) {
    graphics::CopyRectKeyed(c.work, 0, 0, 640, 480, c.overlay, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_CopyRectKeyedFullScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
