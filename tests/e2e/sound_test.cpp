// The sound commands heard through the recording of the output stream.
#include <algorithm>
#include <cstdint>

#include "json_lite.h"
#include "wav_support.h"

namespace vok::test {
namespace {

using Sound = SoundGame;

// Each file sample is expected four times in a row: twice for the step from 22,050 to 44,100 Hz,
// and twice for the left and right outputs. At volume 50 the second sample, 1037, comes out as
// 518, since the division truncates.
TEST_F(Sound, MonoAt22050HzIsHeardFourTimesPerSampleAtItsVolume) {
  std::vector<int16_t> in;
  // Values run from 1000 to 20999, so none scales to 0 and the first non-zero output sample marks
  // the start of the file.
  for (int i = 0; i < 22050; ++i) in.push_back(static_cast<int16_t>(1000 + (i * 37) % 20000));
  // Music lies beside the script.
  WriteFileText(game_ / "B01.wav", Wav(22050, 1, in));
  Start("PWB(0,B01.wav,1,0,50,0,0)\nSTW(3000)");
  std::vector<int16_t> out = Record(6000);
  size_t first = FirstNonZero(out);
  // The strict bound also covers the read of the one sample just past the file's end.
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
  // Left samples are positive and right ones negative, so swapped channels or a shift by one
  // sample would fail the comparison.
  for (int i = 0; i < 2 * 44100; ++i)
    in.push_back(static_cast<int16_t>(i % 2 ? -3000 - i % 977 : 2000 + i % 1013));
  std::filesystem::create_directories(game_ / "wave");
  WriteFileText(game_ / "wave" / "SE01.wav", Wav(44100, 2, in));
  // Three seconds each, so the two effects still overlap although the second command starts later.
  // Their sum, 60000, exceeds the 16-bit range.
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
  // One loud effect alone gives 30000 and both together 32767; a value in between would mean the
  // sum was scaled rather than clipped.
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
  // The record keeps the script's loop argument, 2, while the channel holds 1.
  EXPECT_EQ(channel["loop"].Int(), 1);
}

TEST_F(Sound, WaveDirectoryIsFoundWhenTheGameIsGivenByARelativePath) {
  std::filesystem::create_directories(game_ / "wave");
  WriteFileText(game_ / "wave" / "SE01.wav", Wav(44100, 2, std::vector<int16_t>(8820, 1200)));
  Start("PW(1,SE01.wav,1,0,100,0)");
  // Running from the parent directory lets the game be named by its last path component alone.
  std::string cmd = "cd " + Quote(game_.Path().parent_path().string()) + " && " +
                    game_.Environment() + Quote(VokPath()) +
                    " --headless --simulated-time --stop-at 3000 " +
                    Quote(game_.Path().filename().string());
  RunResult r = RunCommand(cmd, game_ / "relative.err");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.reports.back(), "剧本结束") << r.err;
  // This is the check on the lookup; the two above show that the script ran to its end.
  EXPECT_EQ(std::count(r.reports.begin(), r.reports.end(), "PW命令が失敗しました"), 0) << r.err;
}

}  // namespace
}  // namespace vok::test
