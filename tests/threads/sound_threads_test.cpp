// The player's commands from a script thread while the device thread mixes,
// on the real clock (the thread-sanitizer run picks the suites named
// Threads*). Also the sdl output, when this machine has a sound device.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/report.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "reset_state.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::test {
namespace {

namespace fs = std::filesystem;

// Builds a 16-bit PCM wave file in memory with one value throughout. `samples` counts values over
// both channels, not frames: 30000 stereo values at 44100 Hz are 15000 frames, about 0.34 s.
std::string Wav(int channels, uint32_t rate, int samples, int16_t value) {
  std::string s = "RIFF";
  // Appends the low `n` bytes of `v`, lowest first, as RIFF numbers are stored: put(16, 4) gives
  // 10 00 00 00 in hex.
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // The RIFF size leaves out its own eight bytes, so it is the 44-byte header less 8, plus two
  // bytes per value.
  put(36 + 2 * static_cast<uint32_t>(samples), 4);
  s += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(static_cast<uint32_t>(channels), 2);
  put(rate, 4);
  put(rate * 2 * static_cast<uint32_t>(channels), 4);
  put(2 * static_cast<uint32_t>(channels), 2);
  put(16, 2);
  s += "data";
  put(2 * static_cast<uint32_t>(samples), 4);
  for (int i = 0; i < samples; ++i) put(static_cast<uint16_t>(value), 2);
  return s;
}

class ThreadsSound : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The static's initializer runs once per process, so the clock is not started again if the
    // suite is set up repeatedly.
    static bool clock = [] {
      platform::InitClock(false);
      return true;
    }();
    (void)clock;
  }
  // Gives each test an emptied directory named after it and makes that the current one, because
  // the commands name their files by relative paths.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(VOK_BINARY_DIR) / "test_tmp" / "threads" /
           (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "wave");
    platform::SetCurrentDir(dir_.string());
    vok::test::ResetAllState();
    sound::WaveSetDirectory("wave/");
    auto write = [&](const fs::path& p, const std::string& bytes) {
      std::ofstream(p, std::ios::binary) << bytes;
    };
    // Short files that end and wrap often while the commands run.
    write(dir_ / "BGM01.wav", Wav(2, 44100, 30000, 3000));
    write(dir_ / "wave" / "v1.wav", Wav(1, 22050, 5000, -2000));
    write(dir_ / "wave" / "s1.wav", Wav(2, 22050, 9000, 1000));
  }
  // Also runs when an ASSERT has left the test early, so the player is shut down before its
  // backend closes on that path too.
  void TearDown() override {
    sound::WaveShutdown();
    platform::CloseAudioBackend();
  }
  fs::path dir_;
};

TEST_F(ThreadsSound, CommandsFromTheScriptThreadWhileTheDeviceMixes) {
  ASSERT_TRUE(platform::SelectAudioBackend("headless", (dir_ / "out.wav").string()));
  ASSERT_EQ(sound::WaveInit(), 1);
  std::atomic<int> failures{0};
  std::atomic<bool> scriptDone{false};
  platform::ThreadHandle script = platform::StartThread(platform::ThreadRole::Script, [&] {
    using namespace sound;
    // A mismatch is counted and the commands go on, so `scriptDone` is still set and the main
    // thread's loop ends.
    auto expect = [&](int got, int want) {
      if (got != want) failures.fetch_add(1);
    };
    expect(WaveCommand("BGM01.wav", 1, WAVE_PLAY, 0, 60, 400, 1), 1);
    expect(WaveCommand("v1.wav", 0, WAVE_FADE_IN, 1, 100, 0, 1), 1);
    expect(WaveCommand("s1.wav", 2, WAVE_PLAY, 0, 100, 0, 0), 1);
    expect(WaveCommand("0", 1, WAVE_PAUSE, 0, 0, 0, 0), 1);
    expect(WaveCommand("BGM01.wav", 1, WAVE_PLAY, 0, 60, 400, 1), 1);
    expect(WaveCommand("s1.wav", 3, WAVE_PLAY, 0, 100, 0, 1), 1);  // takes it from channel 2
    expect(WaveCommand("0", 0, WAVE_FADE_OUT, 1, 0, 0, 0), 1);
    if (WaveGetElapsed(1) <= 0) failures.fetch_add(1);
    expect(WaveStopChannel(3), 1);
    scriptDone.store(true);
  });
  // Meanwhile the main thread reads what the script thread reads.
  int reads = 0;
  while (!scriptDone.load()) {
    for (int k = 0; k < 4; ++k) {
      int state = sound::WaveGetState(k);
      // The commands are under way, so no particular state can be expected here, only one within
      // the range.
      EXPECT_TRUE(state >= 1 && state <= 5) << state;
      EXPECT_GE(sound::WaveGetElapsed(k), 0);
    }
    ++reads;
    platform::SleepMs(5);
  }
  platform::JoinThread(script);
  EXPECT_EQ(failures.load(), 0);
  // More than 10 reads with 5 ms sleeps between them means the commands took at least 50 ms, so
  // the two threads did overlap.
  EXPECT_GT(reads, 10);
  EXPECT_EQ(sound::WaveShutdown(), 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(sound::WaveGetState(k), sound::WAVE_STOP);
  platform::CloseAudioBackend();
  // The device kept playing all along: about one block per 200 ms.
  uint64_t bytes = fs::file_size(dir_ / "out.wav") - 44;
  // Past the 44-byte header the output must hold whole blocks only.
  EXPECT_EQ(bytes % sound::kWaveBlockBytes, 0u);
  EXPECT_GE(bytes / sound::kWaveBlockBytes, 10u);
}

// Only where SDL finds an output (SDL_AUDIODRIVER=dummy gives one anywhere).
TEST(SdlAudio, BlocksFlowThroughTheCardAndComeBack) {
  // This test has no fixture, so it starts the real clock itself.
  static bool clock = [] {
    platform::InitClock(false);
    return true;
  }();
  (void)clock;
  fs::path out = fs::path(VOK_BINARY_DIR) / "test_tmp" / "threads" / "sdl_out.wav";
  fs::create_directories(out.parent_path());
  ASSERT_TRUE(platform::SelectAudioBackend("sdl", out.string()));
  if (sound::WaveInit() == 0) {
    // The skip returns from the test and no TearDown follows, so the player and backend are closed
    // first.
    sound::WaveShutdown();
    platform::CloseAudioBackend();
    GTEST_SKIP() << "no sound output on this machine";
  }
  EXPECT_EQ(sound::WaveSetMasterVolume(0), 1);  // silent, whatever is attached
  platform::SleepMs(1500);
  sound::WaveShutdown();
  // Starts at 0 so that the value expected below can only come from the call. It is read after the
  // player's shutdown but before the backend closes, and must be all ones although the master
  // volume was set to 0.
  uint32_t v = 0;
  EXPECT_TRUE(platform::AudioGetVolume(v));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  platform::CloseAudioBackend();
  uint64_t bytes = fs::file_size(out) - 44;
  EXPECT_EQ(bytes % sound::kWaveBlockBytes, 0u);
  // At about 200 ms a block, 1500 ms would give some seven; asking for three leaves room for a
  // slow start.
  EXPECT_GE(bytes / sound::kWaveBlockBytes, 3u);
}

}  // namespace
}  // namespace vok::test
