// Format conversion of raw blocks, and WAV files whose headers lie.
#include <limits>

#include "sound_fixture.h"

namespace vok::test {
namespace {

using sound::kWaveBlockBytes;
using sound::kWaveBlockSamples;
using sound::WAVE_PLAY;
using sound::WaveCommand;

// Samples numbered from 1 let a value tell its own place in the file, and keep it apart from
// silence, which is 0.
class ConvertTest : public SoundTest {
 protected:
  // A file of raw samples numbered from 1, read from its start as the
  // player reads a block.
  std::unique_ptr<platform::File> OpenRaw(int samples) {
    std::string bytes;
    for (int16_t v : Ramp(samples)) Put16(bytes, static_cast<uint16_t>(v));
    WriteAll(dir_ / "raw.bin", bytes);
    return platform::OpenFile("raw.bin", platform::OpenMode::ReadExisting);
  }
};

// Each case gives a format and its share of the file for one output block of 35,280 bytes. At
// 22,050 Hz each frame is written twice, and mono goes to both sides, so mono at 22,050 needs a
// quarter: output samples 0 to 3 all come from input 0.
TEST_F(ConvertTest, EachFormatBecomesOneOutputBlockAndGivesBackWhatItDidNotUse) {
  struct Case {
    int channels, rate;
    int64_t consumed;  // file bytes one output block uses
    // output sample i comes from input sample source(i)
    int (*source)(int);
  };
  const Case cases[] = {
      {1, 22050, 8820, [](int i) { return i / 4; }},
      {1, 44100, 17640, [](int i) { return i / 2; }},
      {2, 22050, 17640, [](int i) { return (i / 4) * 2 + i % 2; }},
      {2, 44100, 35280, [](int i) { return i; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " x " << c.rate);
    // 20,000 bytes cover the share of the first three formats but not the 35,280 of the last, so
    // the same read is enough for some and short for another.
    for (int bytesRead : {kWaveBlockBytes, 20000, 1000, 0}) {
      SCOPED_TRACE(bytesRead);
      auto f = OpenRaw(30000);
      ASSERT_TRUE(f);
      std::vector<int16_t> buf(kWaveBlockSamples, 0x5555);  // leftovers of a former block
      ASSERT_EQ(f->Read(buf.data(), bytesRead), bytesRead);
      ASSERT_EQ(sound::WaveConvertBlock(f.get(), reinterpret_cast<uint8_t*>(buf.data()), c.channels,
                                        c.rate, bytesRead),
                1);
      for (int i = 0; i < kWaveBlockSamples; ++i) {
        int src = c.source(i);
        // Input beyond the bytes read must come out as silence, not as the 0x5555 in the buffer.
        // With 1,000 bytes of mono at 22,050, inputs 0 to 499 are valid, so outputs 0 to 1,999
        // carry sound and the rest is 0.
        int16_t expected = 2 * src < bytesRead ? static_cast<int16_t>(src + 1) : 0;
        ASSERT_EQ(buf[static_cast<size_t>(i)], expected) << "sample " << i;
      }
      if (c.consumed == kWaveBlockBytes) {
        EXPECT_EQ(f->Tell(), bytesRead);  // nothing to give back
      } else {
        // The position ends one share past the place where the read began, however much was read:
        // for mono at 22,050 it is 8,820 after a full block and also after 1,000 bytes or none.
        EXPECT_EQ(f->Tell(), c.consumed);
      }
      EXPECT_EQ(sound::WaveBytesPerBlock(c.channels, c.rate), c.consumed);
    }
  }
}

TEST_F(ConvertTest, WithoutATemporaryBlockItReportsAndLeavesTheBuffer) {
  auto f = OpenRaw(100);
  std::vector<int16_t> buf(kWaveBlockSamples, 7);
  // Fails just the next allocation, which is the temporary block.
  platform::InjectAllocFailures(0, 1);
  EXPECT_EQ(sound::WaveConvertBlock(f.get(), reinterpret_cast<uint8_t*>(buf.data()), 1, 22050, 200),
            0);
  EXPECT_EQ(buf[0], 7);
  EXPECT_EQ(buf[kWaveBlockSamples - 1], 7);
  EXPECT_EQ(f->Tell(), 0);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "SoundBufferのメモリ作成ができません");
}

TEST_F(ConvertTest, FailedTemporaryBlockWhileMixingIsReportedAndPlaybackGoesOn) {
  StartWithoutDevice();
  AddWav("a.wav", MakeWav(2, 44100, Constant(3 * kWaveBlockSamples, 100)));
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 0), 1);
  platform::InjectAllocFailures(0, 1);
  // Mix puts out the block it already holds and then reads the next one. The failure therefore
  // falls in this call, but it is the following call that plays the unconverted block.
  EXPECT_EQ(Mix()[0], 100);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "SoundBufferのメモリ作成ができません");
  EXPECT_EQ(Mix()[0], 100);  // the block as read, which for this format is the output already
  EXPECT_EQ(sound::WaveGetState(0), WAVE_PLAY);
}

TEST_F(ConvertTest, UnacceptedFormatsPlayTheirBytesAsStereoAt44100) {
  // Header fields that would otherwise divide by zero or pick no conversion.
  struct Case {
    int channels;
    uint32_t rate;
  };
  const Case cases[] = {{0, 44100}, {3, 44100}, {65535, 22050},   {2, 0},
                        {1, 48000}, {2, 1},     {1, 0xFFFFFFFFu}, {2, 11025}};
  for (Case c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " x " << c.rate);
    EXPECT_EQ(sound::WaveBytesPerBlock(c.channels, static_cast<int>(c.rate)), kWaveBlockBytes);
    // Calling SetUp and TearDown by hand gives each case a fresh player. The framework runs its
    // own pair around the test as well, so both have to stand being repeated.
    SetUp();
    StartWithoutDevice();
    const int total = kWaveBlockSamples + 1000;
    AddWav("odd.wav", MakeWav(c.channels, c.rate, Ramp(total)));
    ASSERT_EQ(WaveCommand("odd.wav", 0, WAVE_PLAY, 0, 100, 0, 1), 1);
    std::vector<int16_t> first = Mix();
    EXPECT_EQ(first[0], 1);
    // Sample n + 1 is at place n, so nothing was doubled, even where the header says mono.
    EXPECT_EQ(first[kWaveBlockSamples - 1], kWaveBlockSamples);
    std::vector<int16_t> joined = Mix();  // 1,000 samples, then the loop start
    EXPECT_EQ(joined[999], total);
    EXPECT_EQ(joined[1000], 1);
    for (int k = 0; k < 6; ++k) Mix();
    EXPECT_EQ(sound::WaveGetState(0), WAVE_PLAY);
    TearDown();
  }
}

TEST_F(ConvertTest, TruncatedAndEmptyFilesNeitherCrashNorSpin) {
  struct Case {
    const char* what;
    std::string bytes;
    int32_t loop;
    int32_t loopStart;
  };
  std::string header = MakeWav(2, 44100, {});
  const Case cases[] = {
      {"empty", "", 0, 0},
      {"empty, looping", "", 1, 0},
      {"half a header", header.substr(0, 30), 1, 0},
      {"header only", header, 1, 0},
      {"odd byte of data", header + "x", 1, 0},
      {"loop start before the file", MakeWav(2, 44100, Ramp(1000)), 1, -100},
      {"loop start far behind the end", MakeWav(2, 44100, Ramp(1000)), 1,
       std::numeric_limits<int32_t>::max()},
      {"negative loop start at the lowest", MakeWav(1, 22050, Ramp(3000)), 1,
       std::numeric_limits<int32_t>::min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    StartWithoutDevice();
    AddWav("bad.wav", c.bytes);
    ASSERT_EQ(WaveCommand("bad.wav", 0, WAVE_PLAY, 0, 100, c.loopStart, c.loop), 1);
    // Eight blocks are more than any case holds, so the looping ones must wrap repeatedly. With no
    // data at all, a refill that went on until the block was full would never return.
    for (int k = 0; k < 8; ++k) {
      std::vector<int16_t> out = Mix();
      // This also rules out -32,768, as the mixer's floor is -32,767.
      for (int16_t v : out) ASSERT_LE(std::abs(v), 32767);
    }
    if (c.loop) {
      EXPECT_EQ(sound::WaveGetState(0), WAVE_PLAY);  // looping on what little there is
    } else {
      EXPECT_EQ(sound::WaveGetState(0), sound::WAVE_STOP);
    }
    TearDown();
  }
}

}  // namespace
}  // namespace vok::test
