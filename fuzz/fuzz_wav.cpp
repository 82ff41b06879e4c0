// WAV files as the player takes them: any bytes as a file, played with a
// loop start and format taken from the input, several blocks mixed; and the
// block converter on the raw bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "sound/wave_stream.h"
#include "work_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace vok;

fs::path gDir;

int32_t Word(const uint8_t* data, size_t size, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(at + i < size ? data[at + i] : 0) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::InitClock(true);  // the commands' waits cost nothing
  gDir = fuzz::OwnWorkDir(fs::temp_directory_path(), "vok_fuzz_wav");
  fs::create_directories(gDir);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(gDir, ec);
  });
  platform::CloseAudioBackend();
  sound::WaveInit();  // no device: the blocks are mixed here
  sound::WaveSetDirectory(gDir.string() + "/");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(gDir / "f.wav", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The loop start is a script value in the game; here the input picks it.
  int32_t loopStart = Word(data, size, 0) % 200000;
  int32_t volume = Word(data, size, 4);
  int32_t loop = size > 8 ? data[8] & 1 : 0;
  sound::WaveCommand("f.wav", 0, sound::WAVE_PLAY, 0, volume, loopStart, loop);
  std::vector<uint8_t> block(sound::kWaveBlockBytes);
  for (int k = 0; k < 6; ++k) sound::WaveMixBlock(block.data());
  sound::WaveStopChannel(0);

  std::vector<uint8_t> raw(sound::kWaveBlockBytes);
  std::memcpy(raw.data(), data, std::min(size, raw.size()));
  sound::WaveConvertBlock(nullptr, raw.data(), Word(data, size, 22) & 0xFFFF, Word(data, size, 24),
                          static_cast<int>(std::min(size, raw.size())));
  return 0;
}
