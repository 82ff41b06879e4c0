// The player in-process on the simulated clock: WAV files made by the test in
// a directory of its own, and either no device (the test mixes blocks itself
// with WaveMixBlock) or the headless device.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/report.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "reset_state.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::test {

namespace fs = std::filesystem;

inline void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
inline void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A canonical 44-byte header followed by the samples (little-endian).
inline std::string MakeWav(int channels, uint32_t rate, const std::vector<int16_t>& samples) {
  std::string s = "RIFF";
  uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  Put32(s, 36 + data);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, static_cast<uint16_t>(channels));
  Put32(s, rate);
  Put32(s, rate * 2 * static_cast<uint32_t>(channels));
  Put16(s, static_cast<uint16_t>(2 * channels));
  Put16(s, 16);
  s += "data";
  Put32(s, data);
  for (int16_t v : samples) Put16(s, static_cast<uint16_t>(v));
  return s;
}

// Samples numbered from 1: sample k holds k + 1 (files stay below 32,767).
inline std::vector<int16_t> Ramp(int count) {
  std::vector<int16_t> v(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) v[static_cast<size_t>(k)] = static_cast<int16_t>(k + 1);
  return v;
}

inline std::vector<int16_t> Constant(int count, int16_t value) {
  return std::vector<int16_t>(static_cast<size_t>(count), value);
}

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class SoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool clock = [] {
      platform::InitClock(true, 5000);
      return true;
    }();
    (void)clock;
  }

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(VOK_BINARY_DIR) / "test_tmp" / "sound" /
           (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    platform::SetCurrentDir(dir_.string());
    ResetAllState();
    core::Reports().enabled = true;
    sound::WaveSetDirectory("wave/");
    fs::create_directories(dir_ / "wave");
  }

  void TearDown() override {
    sound::WaveShutdown();
    platform::CloseAudioBackend();
    platform::InjectAllocFailures(0, 0);
    core::Reports().enabled = false;
  }

  // The player without a device: WaveInit answers 0 but every buffer is
  // there, so the commands work and the test mixes the blocks.
  void StartWithoutDevice() {
    platform::CloseAudioBackend();
    ASSERT_EQ(sound::WaveInit(), 0);
  }

  // A file in the wave directory (names not beginning with B) or in the
  // current directory (B names).
  void AddWav(const std::string& name, const std::string& bytes) {
    bool music = !name.empty() && (name[0] == 'B' || name[0] == 'b');
    WriteAll(music ? dir_ / name : dir_ / "wave" / name, bytes);
  }

  std::vector<int16_t> Mix() {
    std::vector<int16_t> out(sound::kWaveBlockSamples);
    sound::WaveMixBlock(reinterpret_cast<uint8_t*>(out.data()));
    return out;
  }

  sound::WaveChannel& Channel(int k) { return sound::Wave().channels[k]; }
  std::string ChannelName(int k) { return Channel(k).name; }
  int32_t R996() { return state::Store().live.registers[996]; }
  std::vector<std::string>& Reports() { return core::Reports().lines; }

  fs::path dir_;
};

}  // namespace vok::test
