// WAV files made by the sound tests, the recording of the output stream read
// back, and a game whose script plays them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace vok::test {

// One 200 ms output block: 8,820 stereo frames.
constexpr size_t kBlockSamples = 17640;

inline std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A canonical 44-byte header and the samples, little-endian.
inline std::string Wav(int rate, int channels, const std::vector<int16_t>& samples) {
  std::string data;
  data.reserve(samples.size() * 2);
  for (int16_t v : samples) data += Le(static_cast<uint16_t>(v), 2);
  return "RIFF" + Le(static_cast<uint32_t>(36 + data.size()), 4) + "WAVEfmt " + Le(16, 4) +
         Le(1, 2) + Le(static_cast<uint32_t>(channels), 2) + Le(static_cast<uint32_t>(rate), 4) +
         Le(static_cast<uint32_t>(rate * channels * 2), 4) +
         Le(static_cast<uint32_t>(channels * 2), 2) + Le(16, 2) + "data" +
         Le(static_cast<uint32_t>(data.size()), 4) + data;
}

// The samples of a WAV file from byte 44 on.
inline std::vector<int16_t> Samples(const std::string& wav) {
  std::vector<int16_t> out;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    out.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[i]) |
                                       (static_cast<uint8_t>(wav[i + 1]) << 8)));
  }
  return out;
}

inline size_t FirstNonZero(const std::vector<int16_t>& s, size_t from = 0) {
  size_t i = from;
  while (i < s.size() && s[i] == 0) ++i;
  return i;
}

// A game of one script (the body of "初期設定") run headless on the
// simulated clock with its output stream recorded and its state dumped.
class SoundGame : public ::testing::Test {
 protected:
  void Start(const std::string& script) {
    game_.WriteIni("INSTMODE=0\n");
    ASSERT_EQ(game_.BuildPack().exitCode, 0);
    RunResult c = game_.CompileScript("&初期設定&\n" + script + "\n%\n&Ｈシーントップ&\n");
    ASSERT_EQ(c.exitCode, 0) << c.err;
  }
  // Runs until stopAt ms; `options` adds to the command line.
  std::vector<int16_t> Record(int stopAt, const std::string& options = "") {
    std::string wav = (game_ / "out.wav").string();
    r_ = game_.RunVok("--stop-at " + std::to_string(stopAt) + " --record-audio " + Quote(wav) +
                      " --dump-state " + Quote((game_ / "state.json").string()) +
                      (options.empty() ? "" : " " + options));
    EXPECT_EQ(r_.exitCode, 1) << r_.err;
    std::string bytes = ReadFileText(wav);
    EXPECT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    return Samples(bytes);
  }
  GameDir game_;
  RunResult r_;
};

}  // namespace vok::test
