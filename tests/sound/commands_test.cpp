// The commands: their waits, file names, messages and the rules between channels.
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

class CommandsTest : public SoundTest {
 protected:
  // The base setup must come first, since it makes the directories that the files go into. By the
  // naming rule in AddWav, a.wav lands in wave/ and BGM01.wav beside it. Both hold two blocks of
  // one constant value, so a mixed sample shows which file is heard and at what volume.
  void SetUp() override {
    SoundTest::SetUp();
    StartWithoutDevice();
    AddWav("a.wav", MakeWav(2, 44100, Constant(2 * kWaveBlockSamples, 100)));
    AddWav("BGM01.wav", MakeWav(2, 44100, Constant(2 * kWaveBlockSamples, 200)));
  }
  // Virtual milliseconds that the call took on the caller's thread.
  template <typename F>
  uint64_t Took(F f) {
    // The clock is simulated, so the difference is the sum of the waits the call made and can be
    // compared exactly.
    uint64_t t0 = platform::ElapsedMs();
    f();
    return platform::ElapsedMs() - t0;
  }
};

// The rows run in order and each starts from the channel state that the rows before it left. No
// device runs and no block is mixed between them, so a fade does not advance by itself: the
// channel that begins to fade in is still doing so when its fade-out arrives.
TEST_F(CommandsTest, FixedWaitsAreWhatTheScriptSees) {
  struct Step {
    const char* what;
    const char* name;
    int32_t channel, command;
    int result;
    uint64_t ms;
  };
  // The second row, for example, finds channel 0 busy from the first and pays for the stop as
  // well: 400 + 400 + 612 = 1412.
  const Step steps[] = {
      {"play on a free channel: 1 + 10 + 1 + 200 + 400", "a.wav", 0, WAVE_PLAY, 1, 612},
      {"play again on the busy channel: stop 400 + 400, then the play", "a.wav", 0, WAVE_PLAY, 1,
       1412},
      {"pause", "0", 0, WAVE_PAUSE, 1, 400},
      {"resume a paused channel: at once", "a.wav", 0, WAVE_PLAY, 1, 0},
      {"fade out", "0", 0, WAVE_FADE_OUT, 1, 400},
      {"stop with an open file: 400 + 400", "0", 0, WAVE_STOP, 1, 800},
      {"stop an idle channel", "0", 0, WAVE_STOP, 1, 400},
      {"fade in", "BGM01.wav", 1, WAVE_FADE_IN, 1, 400},
      {"fade in on a busy channel fails at once", "a.wav", 1, WAVE_FADE_IN, 0, 0},
      {"fade out of a fading-in channel stops it: 400 + 400", "0", 1, WAVE_FADE_OUT, 1, 800},
      {"fade out of a stopped channel", "0", 1, WAVE_FADE_OUT, 1, 400},
      {"an unknown command", "0", 2, 9, 1, 400},
      {"a missing file fails after the first wait", "nothing.wav", 2, WAVE_PLAY, 0, 1},
      {"a channel out of range", "a.wav", 4, WAVE_PLAY, 0, 0},
      {"a negative channel", "a.wav", -1, WAVE_STOP, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    int result = 0;
    uint64_t ms = Took([&] { result = WaveCommand(s.name, s.channel, s.command, 2, 100, 0, 1); });
    EXPECT_EQ(result, s.result);
    EXPECT_EQ(ms, s.ms);
  }
  // Called directly, stopping an idle channel takes no time, while the stop command spends 400 ms
  // on it.
  EXPECT_EQ(Took([] { sound::WaveStopChannel(3); }), 0u);
  // Here a channel out of range counts as success, unlike in WaveCommand, which answers 0.
  EXPECT_EQ(sound::WaveStopChannel(9), 1);
}

// After name, channel, command and the fade argument come volume 77, loop start 4000 and loop 1.
TEST_F(CommandsTest, PlaySetsTheChannelFromItsArguments) {
  ASSERT_EQ(WaveCommand("a.wav", 2, WAVE_PLAY, 0, 77, 4000, 1), 1);
  sound::WaveChannel& c = Channel(2);
  EXPECT_EQ(c.active.load(), 1);
  EXPECT_EQ(c.state.load(), WAVE_PLAY);
  EXPECT_EQ(c.volume.load(), 77);
  EXPECT_EQ(c.loop.load(), 1);
  EXPECT_EQ(c.loopStart.load(), 4000);
  EXPECT_EQ(c.elapsed.load(), 0);
  EXPECT_EQ(ChannelName(2), "a.wav");
  EXPECT_EQ(c.format.channelCount, 2);
  EXPECT_EQ(c.format.sampleRate, 44100u);
  EXPECT_EQ(c.format.bitsPerSample, 16);
  // The file's constant 100 at volume 77 gives 100 * 77 / 100 = 77.
  EXPECT_EQ(Mix()[0], 77);
}

TEST_F(CommandsTest, MusicNamesOpenInTheProgramDirectoryAndOthersInTheWaveDirectory) {
  EXPECT_EQ(WaveCommand("BGM01.wav", 0, WAVE_PLAY, 0, 100, 0, 0), 1);
  EXPECT_EQ(WaveCommand("bgm01.wav", 0, WAVE_PLAY, 0, 100, 0, 0), 1);  // letter case as on Windows
  EXPECT_EQ(WaveCommand("a.wav", 1, WAVE_PLAY, 0, 100, 0, 0), 1);
  EXPECT_TRUE(Reports().empty());
  // The same files under the other rule are not found, and the message shows the path tried.
  AddWav("Ba.wav", MakeWav(2, 44100, Constant(10, 1)));
  // AddWav puts a B name in the program directory, so the file is moved to where such a name is
  // not looked for. The s1.wav copy below is the opposite case.
  fs::rename(dir_ / "Ba.wav", dir_ / "wave" / "Ba.wav");
  EXPECT_EQ(WaveCommand("Ba.wav", 2, WAVE_PLAY, 0, 100, 0, 0), 0);
  fs::copy_file(dir_ / "wave" / "a.wav", dir_ / "s1.wav");
  EXPECT_EQ(WaveCommand("s1.wav", 3, WAVE_PLAY, 0, 100, 0, 0), 0);
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_EQ(Reports()[0], "无法打开播放用Ba.wav");
  EXPECT_EQ(Reports()[1], "无法打开播放用wave/s1.wav");
  EXPECT_EQ(Channel(2).active.load(), 0);
  EXPECT_EQ(Channel(3).active.load(), 0);
}

TEST_F(CommandsTest, WaveDirectoryIsKeptToAHundredBytes) {
  EXPECT_EQ(sound::WaveSetDirectory("wave\\"), 1);
  EXPECT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 0), 1);  // "\" as on Windows
  std::string longDir(150, 'd');
  // The answer 0 reports the cut, yet the first 100 bytes are stored and used, as the path in the
  // message below proves. The name is joined without a separator, so a directory has to bring its
  // own slash.
  EXPECT_EQ(sound::WaveSetDirectory(longDir), 0);
  EXPECT_EQ(std::string(sound::Wave().waveDirectory), longDir.substr(0, 100));
  EXPECT_EQ(WaveCommand("x.wav", 1, WAVE_PLAY, 0, 100, 0, 0), 0);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "无法打开播放用" + longDir.substr(0, 100) + "x.wav");
}

TEST_F(CommandsTest, NamesAndPathsThatDoNotFitAreRefusedAsUnopenable) {
  std::string longName(250, 'n');
  EXPECT_EQ(WaveCommand(longName.c_str(), 0, WAVE_PLAY, 0, 100, 0, 0), 0);
  // The refused name is not kept, not even its beginning.
  EXPECT_EQ(ChannelName(0), "");
  EXPECT_EQ(Channel(0).active.load(), 0);
  // 199 bytes fit the name field, but behind a 100-byte directory the path
  // is longer than 255 bytes.
  std::string name199(199, 'm');
  // 99 letters and the slash make exactly 100 bytes, so nothing is cut here; the path comes to 100
  // + 199 = 299 bytes.
  sound::WaveSetDirectory(std::string(99, 'd') + "/");
  EXPECT_EQ(WaveCommand(name199.c_str(), 1, WAVE_PLAY, 0, 100, 0, 0), 0);
  EXPECT_EQ(WaveCommand(longName.c_str(), 2, WAVE_FADE_IN, 1, 100, 0, 0), 0);
  ASSERT_EQ(Reports().size(), 2u);  // fade-in fails without a message
  // The first message still names wave/, since the directory was changed only afterwards.
  EXPECT_EQ(Reports()[0], "无法打开播放用wave/" + longName);
}

TEST_F(CommandsTest, PlayingANameThatAnotherChannelPlaysStopsThatChannel) {
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 1), 1);
  uint64_t ms = Took([&] { EXPECT_EQ(WaveCommand("a.wav", 1, WAVE_PLAY, 0, 100, 0, 1), 1); });
  // Stopping channel 0 costs 400 + 400, then the ordinary play on a free channel costs 612.
  EXPECT_EQ(ms, 400u + 400u + 612u);
  EXPECT_EQ(sound::WaveGetState(0), WAVE_STOP);
  EXPECT_EQ(ChannelName(0), "");
  EXPECT_EQ(sound::WaveGetState(1), WAVE_PLAY);
  EXPECT_EQ(ChannelName(1), "a.wav");
  EXPECT_EQ(Mix()[0], 100);  // once, not twice
}

TEST_F(CommandsTest, FadingInANameThatAnotherChannelPlaysFails) {
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 1), 1);
  // Unlike play, a fade-in does not take the name over: it is refused, and channel 0 plays on.
  EXPECT_EQ(WaveCommand("a.wav", 1, WAVE_FADE_IN, 1, 100, 0, 1), 0);
  EXPECT_EQ(sound::WaveGetState(0), WAVE_PLAY);
  EXPECT_EQ(sound::WaveGetState(1), WAVE_STOP);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(CommandsTest, FadeInOfAMissingFileFailsSilentlyAndLeavesTheChannelStopped) {
  // One name for each directory rule, so the silent failure is checked on both paths.
  EXPECT_EQ(WaveCommand("Bnone.wav", 0, WAVE_FADE_IN, 1, 100, 0, 1), 0);
  EXPECT_EQ(WaveCommand("vnone.wav", 1, WAVE_FADE_IN, 1, 100, 0, 1), 0);
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(ChannelName(0), "");
  EXPECT_EQ(sound::WaveGetState(0), WAVE_STOP);
}

TEST_F(CommandsTest, FadeInFindsVoicesInTheWaveDirectoryAsPlayDoes) {
  EXPECT_EQ(WaveCommand("a.wav", 0, WAVE_FADE_IN, 1, 100, 123, 1), 1);
  EXPECT_EQ(Channel(0).loopStart.load(), 123);
  // Fade argument 1 gives five steps, and 100 / 5 = 20 is the volume of each.
  EXPECT_EQ(Channel(0).fadeCounter.load(), 5);
  EXPECT_EQ(Channel(0).fadeStep.load(), 20);
}

TEST_F(CommandsTest, AfterShutdownCommandsFailAndNothingIsTouched) {
  ASSERT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 1), 1);
  EXPECT_EQ(sound::WaveShutdown(), 1);
  EXPECT_EQ(sound::WaveGetState(0), WAVE_STOP);
  EXPECT_EQ(WaveCommand("a.wav", 0, WAVE_PLAY, 0, 100, 0, 1), 0);
  EXPECT_EQ(WaveCommand("a.wav", 1, WAVE_FADE_IN, 1, 100, 0, 1), 0);
  EXPECT_EQ(sound::WaveGetState(0), WAVE_STOP);
  EXPECT_EQ(Channel(0).active.load(), 0);
}

TEST_F(CommandsTest, InitFailsWhenMemoryCannotBeHad) {
  sound::WaveShutdown();
  // Without a backend WaveInit answers 0 anyway, as in the fixture, so an output is needed for the
  // 0 below to come from the failed allocation.
  ASSERT_TRUE(platform::SelectAudioBackend("headless"));
  // The first header, the second channel's header, the last decode buffer.
  for (int skip : {0, 3, 11}) {
    SCOPED_TRACE(skip);
    // Lets skip allocations succeed and then fails one: with 3, the fourth request fails.
    platform::InjectAllocFailures(skip, 1);
    EXPECT_EQ(sound::WaveInit(), 0);
    EXPECT_EQ(sound::Wave().device, nullptr);
    platform::InjectAllocFailures(0, 0);
    // Each round shuts down after its partial start, so that the next begins from nothing; the
    // last WaveInit shows that a full start still works.
    sound::WaveShutdown();
  }
  EXPECT_EQ(sound::WaveInit(), 1);
}

TEST_F(CommandsTest, MasterVolumeGoesToBothSidesOfTheDevice) {
  sound::WaveShutdown();
  ASSERT_TRUE(platform::SelectAudioBackend("headless"));
  // Set before WaveInit, which has to find this value to put it back at shutdown. Its two halves
  // differ, so restoring one side to both would show.
  ASSERT_TRUE(platform::AudioSetVolume(0x12345678));
  ASSERT_EQ(sound::WaveInit(), 1);
  EXPECT_EQ(sound::WaveSetMasterVolume(16384), 1);
  EXPECT_EQ(sound::WaveGetMasterVolume(), 16384);
  uint32_t v = 0;
  ASSERT_TRUE(platform::AudioGetVolume(v));
  // 16384 is 0x4000, repeated in the upper and lower 16 bits; 65500 becomes 0xFFDC in the same
  // way.
  EXPECT_EQ(v, 0x40004000u);
  EXPECT_EQ(sound::WaveSetMasterVolume(65500), 1);
  ASSERT_TRUE(platform::AudioGetVolume(v));
  EXPECT_EQ(v, 0xFFDCFFDCu);
  sound::WaveShutdown();
  ASSERT_TRUE(platform::AudioGetVolume(v));
  EXPECT_EQ(v, 0x12345678u);  // as before start-up
  // Without any output the device refuses, and the value is still remembered.
  platform::CloseAudioBackend();
  EXPECT_EQ(sound::WaveSetMasterVolume(65536), 0);
  EXPECT_EQ(sound::WaveGetMasterVolume(), 65536);
}

}  // namespace
}  // namespace vok::test
