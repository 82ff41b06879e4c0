// The headless output device on the simulated clock: its pace, its block
// protocol and the recording, which must come out the same on every run.
#include "sound_fixture.h"

namespace vok::test {
namespace {

using platform::AudioBlock;
using platform::AudioDevice;
using sound::kWaveBlockBytes;
using sound::kWaveBlockSamples;

// Reads a little-endian value from its highest byte down: 44 AC 00 00 gives 0x0000AC44 = 44100.
// The cast to an unsigned byte keeps a char of 0x80 or more from being sign-extended over the
// other bits.
uint32_t Get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return v;
}
uint16_t Get16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}
// Skips the 44-byte header. The string must be at least that long, or the unsigned subtraction
// wraps round to a huge size.
std::vector<int16_t> Samples(const std::string& wav) {
  std::vector<int16_t> v((wav.size() - 44) / 2);
  std::memcpy(v.data(), wav.data() + 44, v.size() * 2);
  return v;
}

class DeviceTest : public SoundTest {
 protected:
  // Plays a tone of exactly three blocks on the headless device and returns
  // the recording.
  std::string RecordTone(const std::string& file) {
    // The checks here are EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(platform::SelectAudioBackend("headless", (dir_ / file).string()));
    EXPECT_EQ(sound::WaveInit(), 1);
    EXPECT_EQ(sound::WaveSetMasterVolume(30000), 1);
    // The device runs for a while before the tone starts, so the recording opens with silence
    // whose length must also be the same on every run.
    platform::SleepMs(300);
    EXPECT_EQ(sound::WaveCommand("tone.wav", 0, sound::WAVE_PLAY, 0, 100, 0, 0), 1);
    // The three blocks need 600 ms; the rest leaves time for silence after them.
    platform::SleepMs(2000);
    sound::WaveShutdown();
    platform::CloseAudioBackend();
    // Read only after the player and the backend are closed, when nothing more is added to the
    // file.
    return ReadAll(dir_ / file);
  }
};

TEST_F(DeviceTest, PlaysOneBlockEvery200MsAndKeepsTheHeaderCurrent) {
  ASSERT_TRUE(platform::SelectAudioBackend("headless", (dir_ / "out.wav").string()));
  ASSERT_EQ(sound::WaveInit(), 1);
  // Total blocks expected at each look. The sleeps add up to 201, 1001 and 2401 ms, each 1 ms past
  // a block's end, so 1, 5 and 12 blocks are complete. The device is still running at each look,
  // so the sizes in the header must already be right.
  for (int blocks : {0, 1, 5, 12}) {
    SCOPED_TRACE(blocks);
    if (blocks > 0) platform::SleepMs(blocks == 1 ? 201 : 200 * (blocks == 5 ? 4 : 7));
    std::string wav = ReadAll(dir_ / "out.wav");
    ASSERT_EQ(wav.size(), 44u + static_cast<size_t>(blocks) * kWaveBlockBytes);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(Get32(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Get32(wav, 16), 16u);
    EXPECT_EQ(Get16(wav, 20), 1);
    EXPECT_EQ(Get16(wav, 22), 2);
    EXPECT_EQ(Get32(wav, 24), 44100u);
    // Bytes per second: 44100 frames of 4 bytes, two channels of 16 bits each.
    EXPECT_EQ(Get32(wav, 28), 176400u);
    EXPECT_EQ(Get16(wav, 32), 4);
    EXPECT_EQ(Get16(wav, 34), 16);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(Get32(wav, 40), wav.size() - 44);
  }
}

TEST_F(DeviceTest, RecordingHoldsTheMixedToneOnceAndIsTheSameOnEveryRun) {
  AddWav("tone.wav", MakeWav(2, 44100, Constant(3 * kWaveBlockSamples, 1000)));
  std::string first = RecordTone("first.wav");
  std::string second = RecordTone("second.wav");
  // Guards the subtraction in Samples and shows that something was recorded.
  ASSERT_GT(first.size(), 44u);
  EXPECT_EQ(first, second);
  // The device volume is not in the recording: it holds the blocks as sent.
  std::vector<int16_t> s = Samples(first);
  ASSERT_EQ(s.size() % kWaveBlockSamples, 0u);
  size_t begin = 0;
  while (begin < s.size() && s[begin] == 0) ++begin;
  ASSERT_LT(begin, s.size());
  // The tone enters at the start of a block, after whole blocks of silence.
  EXPECT_EQ(begin % kWaveBlockSamples, 0u);
  size_t end = begin;
  while (end < s.size() && s[end] == 1000) ++end;
  // Exactly three blocks at the file's own value 1000: nothing lost, repeated or scaled by the
  // device volume of 30000.
  EXPECT_EQ(end - begin, 3u * kWaveBlockSamples);
  for (size_t i = end; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << "sample " << i;
}

TEST_F(DeviceTest, ARecordingFileThatCannotBeMadeIsRefused) {
  EXPECT_FALSE(
      platform::SelectAudioBackend("headless", (dir_ / "no" / "such" / "dir.wav").string()));
}

// The block protocol, with a callback of the test's own.
struct Counter {
  std::vector<AudioBlock*> done;
  bool requeue = true;
};

// When the callback runs, the block is already marked done and no longer queued, which is why it
// can be queued again from here.
void CountAndRequeue(AudioDevice* device, AudioBlock* block, void* user) {
  auto* c = static_cast<Counter*>(user);
  c->done.push_back(block);
  EXPECT_FALSE(block->flags & platform::kAudioQueued);
  EXPECT_TRUE(block->flags & platform::kAudioDone);
  if (c->requeue) {
    EXPECT_TRUE(platform::AudioQueue(device, block));
  }
}

TEST_F(DeviceTest, BlocksComeBackInOrderAndTheProtocolRefusesMisuse) {
  ASSERT_TRUE(platform::SelectAudioBackend("headless"));
  EXPECT_EQ(platform::AudioDeviceCount(), 1);
  Counter counter;
  // With one device, 0 is the only valid index.
  EXPECT_EQ(platform::AudioOpen(1, &CountAndRequeue, &counter), nullptr);
  AudioDevice* dev = platform::AudioOpen(0, &CountAndRequeue, &counter);
  ASSERT_NE(dev, nullptr);
  std::vector<uint8_t> memory(2 * kWaveBlockBytes);
  AudioBlock a, b;
  a.data = memory.data();
  b.data = memory.data() + kWaveBlockBytes;
  a.length = b.length = kWaveBlockBytes;
  EXPECT_FALSE(platform::AudioQueue(dev, &a));  // not prepared
  AudioBlock odd = a;
  // A stereo 16-bit frame is 4 bytes, so 3 bytes cannot be whole frames.
  odd.length = 3;
  EXPECT_FALSE(platform::AudioPrepare(dev, &odd));  // not whole frames
  ASSERT_TRUE(platform::AudioPrepare(dev, &a));
  ASSERT_TRUE(platform::AudioPrepare(dev, &b));
  ASSERT_TRUE(platform::AudioQueue(dev, &a));
  ASSERT_TRUE(platform::AudioQueue(dev, &b));
  EXPECT_FALSE(platform::AudioQueue(dev, &a));      // already queued
  EXPECT_FALSE(platform::AudioUnprepare(dev, &a));  // still playing
  EXPECT_FALSE(platform::AudioClose(dev));          // blocks queued
  // Five blocks of 200 ms end within 1001 ms. Each is queued again behind the other, so they
  // return as a, b, a, b, a.
  platform::SleepMs(1001);
  ASSERT_EQ(counter.done.size(), 5u);
  EXPECT_EQ(counter.done[0], &a);
  EXPECT_EQ(counter.done[1], &b);
  EXPECT_EQ(counter.done[4], &a);
  // A reset hands everything back without calling back.
  EXPECT_TRUE(platform::AudioReset(dev));
  platform::SleepMs(1000);
  EXPECT_EQ(counter.done.size(), 5u);
  EXPECT_TRUE(a.flags & platform::kAudioDone);
  // The calls refused above succeed now that the reset has emptied the queue; both blocks are
  // unprepared before the device is closed.
  EXPECT_TRUE(platform::AudioUnprepare(dev, &a));
  EXPECT_TRUE(platform::AudioUnprepare(dev, &b));
  EXPECT_TRUE(platform::AudioClose(dev));
}

}  // namespace
}  // namespace vok::test
