// The device thread's work for one 200 ms block: four looping channels of
// the four accepted formats mixed, advanced and their next blocks read and
// converted. pct_of_block is that work in percent of the 200 ms the block
// lasts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "sound/wave_stream.h"

namespace {

using namespace vok;
namespace fs = std::filesystem;

// The commands' fixed waits take no real time on the simulated clock.
const bool kClock = [] {
  platform::InitClock(true);
  return true;
}();

void WriteWav(const fs::path& p, int channels, uint32_t rate, int seconds) {
  std::string s = "RIFF";
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  uint32_t samples = rate * static_cast<uint32_t>(channels * seconds);
  put(36 + 2 * samples, 4);
  s += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(static_cast<uint32_t>(channels), 2);
  put(rate, 4);
  put(rate * 2 * static_cast<uint32_t>(channels), 4);
  put(2 * static_cast<uint32_t>(channels), 2);
  put(16, 2);
  s += "data";
  put(2 * samples, 4);
  for (uint32_t i = 0; i < samples; ++i) put(static_cast<uint16_t>((i * 37) % 20000 - 10000), 2);
  std::ofstream(p, std::ios::binary) << s;
}

void BM_MixFourChannels(benchmark::State& state) {
  fs::path dir = fs::temp_directory_path() / "vok_sound_bench";
  fs::create_directories(dir);
  WriteWav(dir / "s44.wav", 2, 44100, 3);
  WriteWav(dir / "m22.wav", 1, 22050, 3);
  WriteWav(dir / "s22.wav", 2, 22050, 3);
  WriteWav(dir / "m44.wav", 1, 44100, 3);
  platform::CloseAudioBackend();  // no device: the benchmark is the device thread
  sound::WaveInit();
  sound::WaveSetDirectory(dir.string() + "/");
  sound::WaveCommand("s44.wav", 0, sound::WAVE_PLAY, 0, 80, 0, 1);
  sound::WaveCommand("m22.wav", 1, sound::WAVE_PLAY, 0, 100, 1000, 1);
  sound::WaveCommand("s22.wav", 2, sound::WAVE_PLAY, 0, 60, 0, 1);
  sound::WaveCommand("m44.wav", 3, sound::WAVE_FADE_IN, 20, 100, 0, 1);
  std::vector<uint8_t> block(sound::kWaveBlockBytes);
  auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    sound::WaveMixBlock(block.data());
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(state.iterations() * sound::kWaveBlockBytes);
  // The time one block takes to make, in percent of the 200 ms it plays.
  double perBlock =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() /
      static_cast<double>(state.iterations());
  state.counters["pct_of_block"] = 100.0 * perBlock / 0.2;
  sound::WaveShutdown();
  fs::remove_all(dir);
}
BENCHMARK(BM_MixFourChannels)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
