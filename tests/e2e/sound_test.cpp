// The sound commands heard through the recording of the output stream.
#include <cstdint>
#include <cstring>

#include "e2e_support.h"
#include "json_lite.h"

namespace vok::test {
namespace {

std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::string Wav(int rate, int channels, const std::vector<int16_t>& samples) {
  std::string data;
  for (int16_t v : samples) data += Le(static_cast<uint16_t>(v), 2);
  return "RIFF" + Le(36 + data.size(), 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) + Le(channels, 2) +
         Le(rate, 4) + Le(rate * channels * 2, 4) + Le(channels * 2, 2) + Le(16, 2) + "data" +
         Le(data.size(), 4) + data;
}

std::vector<int16_t> Samples(const std::string& wav) {
  std::vector<int16_t> out;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    out.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[i]) |
                                       (static_cast<uint8_t>(wav[i + 1]) << 8)));
  }
  return out;
}

size_t FirstNonZero(const std::vector<int16_t>& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == 0) ++i;
  return i;
}

class Sound : public ::testing::Test {
 protected:
  void Start(const std::string& script) {
    game_.WriteIni("INSTMODE=0\n");
    ASSERT_EQ(game_.BuildPack().exitCode, 0);
    RunResult c = game_.CompileScript("&初期設定&\n" + script + "\n%\n&Ｈシーントップ&\n");
    ASSERT_EQ(c.exitCode, 0) << c.err;
  }
  std::vector<int16_t> Record(int stopAt) {
    std::string wav = (game_ / "out.wav").string();
    r_ = game_.RunVok("--stop-at " + std::to_string(stopAt) + " --record-audio " + Quote(wav) +
                      " --dump-state " + Quote((game_ / "state.json").string()));
    EXPECT_EQ(r_.exitCode, 1) << r_.err;
    std::string bytes = ReadFileText(wav);
    EXPECT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    return Samples(bytes);
  }
  GameDir game_;
  RunResult r_;
};

TEST_F(Sound, MonoAt22050HzIsHeardFourTimesPerSampleAtItsVolume) {
  std::vector<int16_t> in;
  for (int i = 0; i < 22050; ++i) in.push_back(static_cast<int16_t>(1000 + (i * 37) % 20000));
  // Music lies beside the script.
  WriteFileText(game_ / "B01.wav", Wav(22050, 1, in));
  Start("PWB(0,B01.wav,1,0,50,0,0)\nSTW(3000)");
  std::vector<int16_t> out = Record(6000);
  size_t first = FirstNonZero(out);
  ASSERT_LT(first + in.size() * 4, out.size()) << r_.err;
  for (size_t i = 0; i < in.size(); ++i) {
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(out[first + i * 4 + k], in[i] * 50 / 100) << "sample " << i << " copy " << k;
    }
  }
  // A file without loop ends in silence.
  EXPECT_EQ(out[first + in.size() * 4], 0);
}

TEST_F(Sound, StereoAt44100HzPassesUnchangedAtFullVolumeAndTwoChannelsClip) {
  std::vector<int16_t> in;
  for (int i = 0; i < 2 * 44100; ++i)
    in.push_back(static_cast<int16_t>(i % 2 ? -3000 - i % 977 : 2000 + i % 1013));
  std::filesystem::create_directories(game_ / "wave");
  WriteFileText(game_ / "wave" / "SE01.wav", Wav(44100, 2, in));
  std::vector<int16_t> loud(2 * 44100 * 3, 30000);
  WriteFileText(game_ / "wave" / "SE02.wav", Wav(44100, 2, loud));
  WriteFileText(game_ / "wave" / "SE03.wav", Wav(44100, 2, loud));
  // One effect alone, then two loud ones together.
  Start(
      "PW(1,SE01.wav,1,0,100,0)\nSTW(1500)\nPW(2,SE02.wav,1,0,100,0)\nPW(3,SE03.wav,1,0,100,0)"
      "\nSTW(2000)");
  std::vector<int16_t> out = Record(8000);
  size_t first = FirstNonZero(out);
  ASSERT_LT(first + in.size(), out.size());
  for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[first + i], in[i]) << "sample " << i;
  EXPECT_NE(std::find(out.begin() + first + in.size(), out.end(), 32767), out.end());
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](int16_t v) { return v > 30000 && v < 32767; }),
            0);
}

TEST_F(Sound, LoopingMusicIsHeardAndKeepsItsNameInTheRecord) {
  std::vector<int16_t> in(22050, 5000);
  WriteFileText(game_ / "B02.wav", Wav(22050, 1, in));
  Start("PWB(2,B02.wav,1,0,100,2,0)\nSTW(1000)\nPT(2,R5)");
  std::vector<int16_t> out = Record(4000);
  EXPECT_LT(FirstNonZero(out), out.size());
  Json state = Json::Parse(ReadFileText(game_ / "state.json"));
  const Json& rec = state["SceneState"]["soundRecord"];
  EXPECT_EQ(rec["names"][2].text, "B02.wav");
  EXPECT_EQ(rec["states"][2].Int(), 1);
  EXPECT_EQ(rec["loops"][2].Int(), 2);
  EXPECT_GT(state["SceneState"]["registers"][5].Int(), 0);
  // The player's own view of the channel.
  const Json& channel = state["channels"][2];
  EXPECT_EQ(channel["name"].text, "B02.wav");
  EXPECT_EQ(channel["loop"].Int(), 1);
}

TEST_F(Sound, WaveDirectoryIsFoundWhenTheGameIsGivenByARelativePath) {
  std::filesystem::create_directories(game_ / "wave");
  WriteFileText(game_ / "wave" / "SE01.wav", Wav(44100, 2, std::vector<int16_t>(8820, 1200)));
  Start("PW(1,SE01.wav,1,0,100,0)");
  std::string cmd = "cd " + Quote(game_.Path().parent_path().string()) + " && " + Quote(VokPath()) +
                    " --headless --simulated-time --stop-at 3000 " +
                    Quote(game_.Path().filename().string());
  RunResult r = RunCommand(cmd, game_ / "relative.err");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.reports.back(), "剧本结束") << r.err;
  EXPECT_EQ(std::count(r.reports.begin(), r.reports.end(), "PW命令が失敗しました"), 0) << r.err;
}

}  // namespace
}  // namespace vok::test
