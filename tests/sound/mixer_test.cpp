// Mixing, fades and the ends of files, one block at a time.
#include "sound_fixture.h"

namespace vok::test {
namespace {

using sound::kWaveBlockSamples;
using sound::WAVE_FADE_IN;
using sound::WAVE_FADE_OUT;
using sound::WAVE_PAUSE;
using sound::WAVE_PLAY;
using sound::WAVE_STOP;
using sound::WaveCommand;

// Adds nothing to the fixture. The tests start the player without a device, so a channel moves on
// only when Mix is called, which puts out one 200 ms block and then reads the next. An end of file
// or a loop therefore shows in the channel's state as soon as the last block is out.
class MixerTest : public SoundTest {};

// A channel contributes sample * volume / 100 in integers, and the output is held between -32,767
// and 32,767. So 3 at volume 33 gives 99 / 100 = 0, and 32,767 twice gives 65,534, cut to 32,767.
TEST_F(MixerTest, VolumeScalesWithTruncationAndSumsClip) {
  struct Case {
    int16_t a;
    int32_t volA;
    int16_t b;  // second channel, 0 = none
    int32_t volB;
    int16_t expected;
  };
  const Case cases[] = {
      {1000, 100, 0, 0, 1000},
      {1000, 50, 0, 0, 500},
      {-3, 50, 0, 0, -1},  // -150 / 100 truncates toward zero
      {3, 33, 0, 0, 0},
      {1000, 250, 0, 0, 2500},             // not clamped at 100 %
      {32767, 100, 32767, 100, 32767},     // two full-scale channels clip
      {-32768, 100, -32768, 100, -32767},  // and the floor is -32,767, not -32,768
      {-32768, 100, 0, 0, -32767},
      {20000, 100, -5000, 100, 15000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "@" << c.volA << " + " << c.b << "@" << c.volB);
    SetUp();
    StartWithoutDevice();
    AddWav("a.wav", MakeWav(2, 44100, Constant(3 * kWaveBlockSamples, c.a)));
    ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, c.volA, 0, 0), 1);
    if (c.b != 0) {
      AddWav("b.wav", MakeWav(2, 44100, Constant(3 * kWaveBlockSamples, c.b)));
      ASSERT_EQ(WaveCommand("b.wav", 1, WAVE_PLAY, 0, c.volB, 0, 0), 1);
    }
    std::vector<int16_t> out = Mix();
    EXPECT_EQ(out[0], c.expected);
    EXPECT_EQ(out[kWaveBlockSamples - 1], c.expected);
    TearDown();
  }
}

TEST_F(MixerTest, HugeVolumeWrapsLikeThirtyTwoBitArithmetic) {
  StartWithoutDevice();
  AddWav("a.wav", MakeWav(2, 44100, Constant(kWaveBlockSamples, 10000)));
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 300000, 0, 0), 1);
  // 10,000 x 300,000 = 3 x 10^9 wraps to a negative product, which clips low.
  int32_t wrapped = static_cast<int32_t>(10000u * 300000u) / 100;
  // The product is formed unsigned, where wrapping is defined, and reads -1,294,967,296 as a
  // signed number; divided by 100 that is -12,949,672. The assertion makes sure that the example
  // really lies below the floor.
  ASSERT_LT(wrapped, -32767);
  std::vector<int16_t> out = Mix();
  EXPECT_EQ(out[0], std::clamp(wrapped, -32767, 32767));
}

TEST_F(MixerTest, FadeInRisesInIntegerStepsThenPlays) {
  StartWithoutDevice();
  AddWav("a.wav", MakeWav(2, 44100, Constant(kWaveBlockSamples, 10000)));
  // 3 seconds: 15 blocks, step 100 / 15 = 6, so the first gain is 10 %.
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_FADE_IN, 3, 100, 0, 1), 1);
  EXPECT_EQ(sound::WaveGetState(0), WAVE_FADE_IN);
  for (int k = 0; k < 15; ++k) {
    std::vector<int16_t> out = Mix();
    // The gain is 100 minus the step times the blocks left: 100 - 6 * 15 = 10 in the first block,
    // 100 - 6 = 94 in the last. The one-block file loops, so it lasts through the fade.
    EXPECT_EQ(out[0], 100 * (100 - 6 * (15 - k))) << "block " << k;
  }
  EXPECT_EQ(sound::WaveGetState(0), WAVE_PLAY);
  EXPECT_EQ(Mix()[0], 10000);
}

TEST_F(MixerTest, LongFadeInHasNoStepAndPlaysAtFullVolume) {
  StartWithoutDevice();
  AddWav("a.wav", MakeWav(2, 44100, Constant(kWaveBlockSamples, 10000)));
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_FADE_IN, 25, 100, 0, 1), 1);
  // 25 seconds are 125 blocks, and 100 / 125 is 0 in integers, so the gain is 100 from the first
  // block on.
  EXPECT_EQ(Channel(0).fadeStep.load(), 0);
  EXPECT_EQ(Mix()[0], 10000);
}

TEST_F(MixerTest, FadeOutFallsThenStops) {
  StartWithoutDevice();
  AddWav("a.wav", MakeWav(2, 44100, Constant(kWaveBlockSamples, 10000)));
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 1), 1);
  // The volume argument of 0 is not taken over: the channel keeps the 100 it was played with, so
  // the first block is still at full gain.
  ASSERT_EQ(WaveCommand("0", 0, WAVE_FADE_OUT, 1, 0, 0, 0), 1);  // 5 blocks, step 20
  EXPECT_EQ(sound::WaveGetState(0), WAVE_FADE_OUT);
  const int16_t expected[] = {10000, 8000, 6000, 4000, 2000};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Mix()[0], expected[k]) << "block " << k;
  EXPECT_EQ(sound::WaveGetState(0), WAVE_STOP);
  EXPECT_EQ(Channel(0).active.load(), 0);
  EXPECT_EQ(ChannelName(0), "");
  EXPECT_EQ(Channel(0).file, nullptr);
  EXPECT_EQ(Mix()[0], 0);
}

TEST_F(MixerTest, FadeOutOfNoSecondsEndsAtTheNextBlock) {
  StartWithoutDevice();
  AddWav("a.wav", MakeWav(2, 44100, Constant(kWaveBlockSamples, 10000)));
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 1), 1);
  // No seconds means no blocks to divide 100 by, so there are no steps: the channel gives one
  // silent block and stops.
  ASSERT_EQ(WaveCommand("0", 0, WAVE_FADE_OUT, 0, 0, 0, 0), 1);
  EXPECT_EQ(Mix()[0], 0);
  EXPECT_EQ(sound::WaveGetState(0), WAVE_STOP);
}

TEST_F(MixerTest, FadeOutOfAFadingInChannelStopsItAtOnce) {
  StartWithoutDevice();
  AddWav("a.wav", MakeWav(2, 44100, Constant(kWaveBlockSamples, 10000)));
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_FADE_IN, 2, 100, 0, 1), 1);
  Mix();
  // The command itself stops the channel, before another block is mixed.
  ASSERT_EQ(WaveCommand("0", 0, WAVE_FADE_OUT, 2, 0, 0, 0), 1);
  EXPECT_EQ(sound::WaveGetState(0), WAVE_STOP);
  EXPECT_EQ(ChannelName(0), "");
  EXPECT_EQ(Mix()[0], 0);
}

TEST_F(MixerTest, PausedChannelIsNeitherMixedNorAdvancedAndResumesWhereItWas) {
  StartWithoutDevice();
  AddWav("a.wav", MakeWav(2, 44100, Ramp(3 * 8820)));  // 1.5 blocks
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 0), 1);
  EXPECT_EQ(Mix()[0], 1);
  EXPECT_EQ(sound::WaveGetElapsed(0), 200);
  ASSERT_EQ(WaveCommand("0", 0, WAVE_PAUSE, 0, 0, 0, 0), 1);
  EXPECT_EQ(sound::WaveGetState(0), WAVE_PAUSE);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Mix()[0], 0);
  EXPECT_EQ(sound::WaveGetElapsed(0), 200);
  EXPECT_EQ(Channel(0).active.load(), 1);
  // A play on a paused channel resumes it and does not open the file anew; otherwise the next
  // block would begin with 1 again.
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 0), 1);
  EXPECT_EQ(sound::WaveGetState(0), WAVE_PLAY);
  EXPECT_EQ(Mix()[0], kWaveBlockSamples + 1);  // the second block, as before the pause
}

TEST_F(MixerTest, PausedChannelFadesInAgainWithTheNewVolume) {
  StartWithoutDevice();
  AddWav("a.wav", MakeWav(2, 44100, Constant(4 * kWaveBlockSamples, 10000)));
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 0), 1);
  ASSERT_EQ(WaveCommand("0", 0, WAVE_PAUSE, 0, 0, 0, 0), 1);
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_FADE_IN, 1, 50, 0, 0), 1);  // 5 blocks, step 20
  // The first gain is 100 - 20 * 5 = 0, the next 20. Gain and volume multiply, so the second block
  // is 10,000 * 20% * 50% = 1,000.
  EXPECT_EQ(Mix()[0], 10000 * 0 * 50 / 10000);
  EXPECT_EQ(Mix()[0], 10000 * 20 * 50 / 10000);
}

TEST_F(MixerTest, PauseOfAStoppedChannelDoesNothing) {
  StartWithoutDevice();
  ASSERT_EQ(WaveCommand("0", 2, WAVE_PAUSE, 0, 0, 0, 0), 1);
  EXPECT_EQ(sound::WaveGetState(2), WAVE_STOP);
}

TEST_F(MixerTest, FileEndingInMidBlockIsPaddedWithSilenceThenStops) {
  StartWithoutDevice();
  AddWav("a.wav", MakeWav(2, 44100, Ramp(kWaveBlockSamples + 8820)));
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 0), 1);
  Mix();
  std::vector<int16_t> out = Mix();
  // Only 8,820 samples are left for this block, places 0 to 8,819. The rest must be zeroed, or
  // samples of the former block would sound again.
  EXPECT_EQ(out[0], kWaveBlockSamples + 1);
  EXPECT_EQ(out[8819], kWaveBlockSamples + 8820);
  EXPECT_EQ(out[8820], 0);
  EXPECT_EQ(out[kWaveBlockSamples - 1], 0);
  EXPECT_EQ(sound::WaveGetState(0), WAVE_STOP);
  EXPECT_EQ(ChannelName(0), "");
  EXPECT_EQ(Channel(0).active.load(), 0);
  EXPECT_EQ(sound::WaveGetElapsed(0), 0);
  EXPECT_EQ(R996(), 0);
}

TEST_F(MixerTest, LoopOfWholeBlocksWrapsThroughTheEmptyReadAndSetsR996) {
  StartWithoutDevice();
  AddWav("a.wav", MakeWav(2, 44100, Ramp(kWaveBlockSamples)));
  // Loop start 8 bytes = 2 frames into the sample data.
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 8, 1), 1);
  EXPECT_EQ(Mix()[0], 1);
  // The file ends exactly with the block, so the read that follows finds nothing. That empty read
  // takes the channel back to the loop start, sets R996 and puts the elapsed time back to 0.
  EXPECT_EQ(R996(), 100);
  EXPECT_EQ(sound::WaveGetElapsed(0), 0);
  std::vector<int16_t> out = Mix();
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[kWaveBlockSamples - 5], kWaveBlockSamples);
  // From the loop start only 17,636 samples remain. This read is not joined with another, so the
  // last 4 places are silent.
  EXPECT_EQ(out[kWaveBlockSamples - 4], 0);
  EXPECT_EQ(sound::WaveGetState(0), WAVE_PLAY);
}

TEST_F(MixerTest, LoopEndingInMidBlockWrapsSeamlesslyWithoutR996) {
  StartWithoutDevice();
  const int total = kWaveBlockSamples + 8820;  // 1.5 blocks of stereo 44,100 Hz
  AddWav("a.wav", MakeWav(2, 44100, Ramp(total)));
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 1), 1);
  Mix();
  std::vector<int16_t> joined = Mix();
  EXPECT_EQ(joined[0], kWaveBlockSamples + 1);
  EXPECT_EQ(joined[8819], total);
  EXPECT_EQ(joined[8820], 1);  // straight on at the loop start
  EXPECT_EQ(joined[kWaveBlockSamples - 1], 8820);
  EXPECT_EQ(R996(), 0);
  // A wrap inside a block is not an empty read, so the time runs on past the loop.
  EXPECT_EQ(sound::WaveGetElapsed(0), 400);
  // The next block goes on right behind the joined one.
  std::vector<int16_t> next = Mix();
  EXPECT_EQ(next[0], 8821);
  EXPECT_EQ(next[kWaveBlockSamples - 1], total);
  EXPECT_EQ(sound::WaveGetElapsed(0), 0);  // that read was the whole rest: now the empty read
  EXPECT_EQ(R996(), 100);
}

TEST_F(MixerTest, MonoAt22050ConsumesAQuarterBlockAndLoopsSeamlessly) {
  StartWithoutDevice();
  AddWav("v.wav", MakeWav(1, 22050, Ramp(6000)));
  ASSERT_EQ(WaveCommand("v.wav", 0, WAVE_PLAY, 0, 100, 0, 1), 1);
  // One block takes 4,410 samples here. The whole file has 12,000 bytes, less than the 35,280 of a
  // full block, so its end has to be judged by the format's share of 8,820 bytes.
  std::vector<int16_t> first = Mix();
  for (int k : {0, 1, 2, 3}) EXPECT_EQ(first[k], 1);  // each sample four times
  EXPECT_EQ(first[4], 2);
  EXPECT_EQ(first[kWaveBlockSamples - 1], 4410);
  EXPECT_EQ(sound::WaveGetElapsed(0), 200);
  // 1,590 samples are left, then the loop start.
  std::vector<int16_t> second = Mix();
  EXPECT_EQ(second[0], 4411);
  // 4,411 + 1,589 = 6,000, the last sample. The block then takes 2,820 from the loop start to make
  // up its 4,410.
  EXPECT_EQ(second[4 * 1589], 6000);
  EXPECT_EQ(second[4 * 1590], 1);
  EXPECT_EQ(second[kWaveBlockSamples - 1], 2820);
  EXPECT_EQ(sound::WaveGetElapsed(0), 400);
  EXPECT_EQ(Mix()[0], 2821);
  EXPECT_EQ(sound::WaveGetElapsed(0), 600);
}

TEST_F(MixerTest, ElapsedGrowsBy200PerBlockForEveryFormat) {
  struct Case {
    int channels;
    uint32_t rate;
  };
  for (Case c : {Case{1, 22050}, Case{1, 44100}, Case{2, 22050}, Case{2, 44100}}) {
    SCOPED_TRACE(testing::Message() << c.channels << " x " << c.rate);
    SetUp();
    StartWithoutDevice();
    AddWav("a.wav", MakeWav(c.channels, c.rate, Ramp(30000)));
    ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 0), 1);
    int blocks = 0;
    int16_t lastFirst = 0;
    // The limit of 20 ends the loop if the channel never stops.
    while (sound::WaveGetState(0) == WAVE_PLAY && blocks < 20) {
      std::vector<int16_t> out = Mix();
      ++blocks;
      EXPECT_GT(out[0], lastFirst);  // always forward through the file
      lastFirst = out[0];
      // The last block stops the channel and puts its time back to 0, so the time is checked only
      // while it still plays.
      if (sound::WaveGetState(0) == WAVE_PLAY) {
        EXPECT_EQ(sound::WaveGetElapsed(0), 200 * blocks);
      }
    }
    // 30,000 samples of the file: as many blocks as one block's share divides into them.
    int samplesPerBlock = sound::WaveBytesPerBlock(c.channels, static_cast<int>(c.rate)) / 2;
    // Rounded up, as a started block counts in full: 7 blocks for mono at 22,050, 2 for stereo at
    // 44,100 and 4 for the formats between.
    EXPECT_EQ(blocks, (30000 + samplesPerBlock - 1) / samplesPerBlock);
    TearDown();
  }
}

TEST_F(MixerTest, StopClosesTheFileSoItOpensAgain) {
  StartWithoutDevice();
  AddWav("a.wav", MakeWav(2, 44100, Constant(kWaveBlockSamples, 1)));
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 0), 1);
  // While the channel plays, a second open of its file fails, so an open that succeeds after the
  // stop proves that the player has let go of it.
  EXPECT_EQ(platform::OpenFile("wave/a.wav", platform::OpenMode::ReadExisting), nullptr);
  ASSERT_EQ(WaveCommand("0", 0, WAVE_STOP, 0, 0, 0, 0), 1);
  EXPECT_NE(platform::OpenFile("wave/a.wav", platform::OpenMode::ReadExisting), nullptr);
  EXPECT_EQ(Mix()[0], 0);
}

}  // namespace
}  // namespace vok::test
