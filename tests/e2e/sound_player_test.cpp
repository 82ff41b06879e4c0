// The player and the sound commands end to end: WAV files made by the test,
// the game run headless on the simulated clock, and the recording of the
// output stream compared block by block with what the mixer's formulas give.
#include <cstdint>
#include <string>
#include <vector>

#include "json_lite.h"
#include "resources/builtin.h"
#include "save/save_file.h"
#include "state/store.h"
#include "wav_support.h"

namespace vok::test {
namespace {

constexpr int kBlockBytes = 35280;
constexpr int kMusicLoopStart = 4;
const std::string kLoopAt = std::to_string(kMusicLoopStart);

// File samples that are loud everywhere (|v| >= 4,000), so that every block
// of them is heard at any gain above 0, and that never repeat within a block.
std::vector<int16_t> Loud(size_t count, int seed) {
  std::vector<int16_t> v(count);
  for (size_t i = 0; i < count; ++i) {
    int m = 4000 + static_cast<int>((i * 7919 + static_cast<size_t>(seed) * 104729) % 26000);
    v[i] = static_cast<int16_t>(i % 2 ? -m : m);
  }
  return v;
}

// File samples as the output stream carries them: 44,100 Hz stereo.
std::vector<int16_t> Expand(const std::vector<int16_t>& data, size_t from, int rate, int channels) {
  std::vector<int16_t> out;
  int repeat = 44100 / rate;
  if (channels == 1) {
    for (size_t i = from; i < data.size(); ++i) {
      for (int k = 0; k < 2 * repeat; ++k) out.push_back(data[i]);
    }
  } else {
    for (size_t i = from; i + 1 < data.size(); i += 2) {
      for (int k = 0; k < repeat; ++k) {
        out.push_back(data[i]);
        out.push_back(data[i + 1]);
      }
    }
  }
  return out;
}

// What a channel sends at full gain, `length` samples of it: the file from
// its start, then (looping) from loopStart again and again, else silence.
std::vector<int16_t> ChannelStream(const std::vector<int16_t>& data, int rate, int channels,
                                   bool loop, int loopStartBytes, size_t length) {
  std::vector<int16_t> out = Expand(data, 0, rate, channels);
  std::vector<int16_t> again =
      Expand(data, static_cast<size_t>(loopStartBytes / 2), rate, channels);
  while (loop && out.size() < length) out.insert(out.end(), again.begin(), again.end());
  out.resize(length, 0);
  return out;
}

size_t BlockCount(const std::vector<int16_t>& out) { return out.size() / kBlockSamples; }

bool BlockSilent(const std::vector<int16_t>& out, size_t b) {
  for (size_t i = 0; i < kBlockSamples; ++i) {
    if (out[b * kBlockSamples + i] != 0) return false;
  }
  return true;
}

size_t FirstHeardBlock(const std::vector<int16_t>& out) {
  return FirstNonZero(out) / kBlockSamples;
}

// Block k of the channel's own output (counted from the block in which it
// started) at gain g percent: g x s x volume / 10,000, truncated; a gain of
// 100 is the playing state's s x volume / 100.
int16_t Heard(int gain, int16_t s, int volume) {
  return static_cast<int16_t>(gain * s * volume / 10000);
}

// Recorded block b holds block k of the channel's stream at that gain.
bool BlockAtGain(const std::vector<int16_t>& out, size_t b, const std::vector<int16_t>& stream,
                 size_t k, int gain, int volume, std::string* why = nullptr) {
  for (size_t i = 0; i < kBlockSamples; ++i) {
    size_t at = k * kBlockSamples + i;
    int16_t want = Heard(gain, at < stream.size() ? stream[at] : int16_t{0}, volume);
    if (out[b * kBlockSamples + i] != want) {
      if (why) {
        *why = "channel block " + std::to_string(k) + " (gain " + std::to_string(gain) +
               ") sample " + std::to_string(i) + ": heard " +
               std::to_string(out[b * kBlockSamples + i]) + ", expected " + std::to_string(want);
      }
      return false;
    }
  }
  return true;
}

// Every whole recorded block from `first` on holds the channel's stream at
// the gain of its block (the last gain holds for the blocks beyond the
// list), and every block before `first` is silent.
::testing::AssertionResult MatchesBlocks(const std::vector<int16_t>& out, size_t first,
                                         const std::vector<int16_t>& stream,
                                         const std::vector<int>& gains, int volume) {
  for (size_t b = 0; b < first && b < BlockCount(out); ++b) {
    if (!BlockSilent(out, b)) return ::testing::AssertionFailure() << "block " << b << " is heard";
  }
  for (size_t b = first; b < BlockCount(out); ++b) {
    size_t k = b - first;
    std::string why;
    if (!BlockAtGain(out, b, stream, k, gains[std::min(k, gains.size() - 1)], volume, &why)) {
      return ::testing::AssertionFailure() << why;
    }
  }
  return ::testing::AssertionSuccess();
}

// The gains of a fade over 5 x seconds blocks: a fade-in gives
// 100 - step x counter, a fade-out step x counter, counter from 5 x seconds
// down to 1, step = 100 / (5 x seconds).
std::vector<int> FadeGains(int seconds, bool in) {
  int blocks = 5 * seconds, step = 100 / blocks;
  std::vector<int> g;
  for (int counter = blocks; counter >= 1; --counter) {
    g.push_back(in ? 100 - step * counter : step * counter);
  }
  return g;
}

// A Save.sav holding these switches, written before the run.
void WriteSwitches(const GameDir& game, int musicOn, int voiceOn, int effectsOn) {
  state::SystemData sd{};
  sd.Windowed = 1;
  sd.TextDelay = 30;
  sd.MasterVolume = 16384;
  sd.MusicOn = musicOn;
  sd.VoiceOn = voiceOn;
  sd.EffectsOn = effectsOn;
  std::vector<state::SceneState> slots(state::kSlotCount);
  WriteFileText(game / "Save.sav",
                save::BuildSaveImage(sd, slots.data(), 7, resources::Settings().saveKey));
}

class SoundPlayer : public SoundGame {
 protected:
  Json State() { return Json::Parse(ReadFileText(game_ / "state.json")); }
  void WriteEvents(const std::string& events) { WriteFileText(game_ / "events.txt", events); }
  std::string EventsOption() { return "--events " + Quote((game_ / "events.txt").string()); }
  // A looping music file of 44,100 Hz stereo, 7.5 blocks and 12 bytes long,
  // looping from byte kMusicLoopStart. The loop is 264,608 bytes, which
  // shares only 16 with the block's 35,280, and the file's length is not a
  // multiple of 16: no block ever ends exactly at the file's end, so every
  // wrap is the seamless one and elapsed never goes back.
  std::vector<int16_t> WriteMusic(const std::string& name, int seed) {
    std::vector<int16_t> data = Loud((7 * kBlockBytes + kBlockBytes / 2 + 12) / 2, seed);
    WriteFileText(game_ / name, Wav(44100, 2, data));
    return data;
  }
  std::vector<int16_t> MusicStream(const std::vector<int16_t>& data, size_t length) {
    return ChannelStream(data, 44100, 2, true, kMusicLoopStart, length);
  }
};

TEST_F(SoundPlayer, FadeInRisesByTheIntegerStepOfEachBlock) {
  struct Case {
    int seconds, volume, stopAt;
    bool stillFading;  // at the stop
  };
  // 1 s: step 20 from silence; 3 s: step 6, so the first block is at 10 %;
  // 20 s: step 1; 21 s: step 0, full volume from the first block.
  for (Case c : {Case{1, 80, 5000, false}, Case{3, 80, 7000, false}, Case{20, 100, 25000, false},
                 Case{21, 100, 9000, true}}) {
    SCOPED_TRACE("fade-in of " + std::to_string(c.seconds) + " s");
    std::vector<int16_t> data = WriteMusic("B10.wav", c.seconds);
    Start("PWB(0,B10.wav,4," + std::to_string(c.seconds) + "," + std::to_string(c.volume) + ",2," +
          kLoopAt + ")\nSTW(100000)");
    std::vector<int16_t> out = Record(c.stopAt);
    std::vector<int> gains = FadeGains(c.seconds, true);
    gains.push_back(100);
    size_t silentLead = 0;
    while (silentLead < gains.size() && gains[silentLead] == 0) ++silentLead;
    size_t heard = FirstHeardBlock(out);
    ASSERT_LT(heard, BlockCount(out)) << r_.err;
    ASSERT_GE(heard, silentLead);
    size_t first = heard - silentLead;
    std::vector<int16_t> stream = MusicStream(data, out.size());
    EXPECT_TRUE(MatchesBlocks(out, first, stream, gains, c.volume));
    if (!c.stillFading) {
      EXPECT_GT(BlockCount(out), first + gains.size() + 5) << "the fade's end was recorded";
    }

    Json state = State();
    const Json& ch = state["channels"][0];
    EXPECT_EQ(ch["name"].text, "B10.wav");
    EXPECT_EQ(ch["fadeStep"].Int(), 100 / (5 * c.seconds));
    EXPECT_EQ(ch["state"].Int(), c.stillFading ? 4 : 1);
    if (c.stillFading) {
      EXPECT_GT(ch["fadeCounter"].Int(), 0);
    } else {
      EXPECT_EQ(ch["fadeCounter"].Int(), 0);
    }
  }
}

TEST_F(SoundPlayer, FadeOutFallsByTheIntegerStepOfEachBlockThenStops) {
  struct Case {
    int seconds, stopAt;
    bool ended;  // at the stop
  };
  // 1 s: the first block of the fade is still at 100 %; 3 s: step 6;
  // 21 s: step 0, silent at once, stopped only when the counter runs out.
  for (Case c :
       {Case{1, 6000, true}, Case{3, 8000, true}, Case{21, 14000, false}, Case{21, 30000, true}}) {
    SCOPED_TRACE("fade-out of " + std::to_string(c.seconds) + " s, stop at " +
                 std::to_string(c.stopAt));
    const int volume = 90;
    std::vector<int16_t> data = WriteMusic("B11.wav", c.seconds);
    std::string fade = std::to_string(c.seconds);
    Start("PWB(0,B11.wav,1,0,90,2," + kLoopAt + ")\nSTW(2000)\nPWB(0,B11.wav,5," + fade +
          ",90,2,0)\nSTW(10000)\nPT(0,R10)\nSTW(100000)");
    std::vector<int16_t> out = Record(c.stopAt);
    size_t first = FirstHeardBlock(out);
    ASSERT_LT(first, BlockCount(out)) << r_.err;
    std::vector<int16_t> stream = MusicStream(data, out.size());
    // The fade begins where the recording first leaves full volume, less
    // the fade's own blocks at 100 %.
    std::vector<int> fadeGains = FadeGains(c.seconds, false);
    size_t lead = 0;
    while (lead < fadeGains.size() && fadeGains[lead] == 100) ++lead;
    size_t left = first;
    while (left < BlockCount(out) && BlockAtGain(out, left, stream, left - first, 100, volume)) {
      ++left;
    }
    ASSERT_LT(left, BlockCount(out));
    size_t fadeStart = left - first - lead;
    // Two seconds of music and the play command's own waits come first.
    EXPECT_GE(fadeStart, 10u);
    std::vector<int> gains(fadeStart, 100);
    gains.insert(gains.end(), fadeGains.begin(), fadeGains.end());
    gains.push_back(0);
    EXPECT_TRUE(MatchesBlocks(out, first, stream, gains, volume));

    Json state = State();
    // The record says stopped from the command on, whatever the fade.
    const Json& rec = state["SceneState"]["soundRecord"];
    EXPECT_EQ(rec["states"][0].Int(), 3);
    EXPECT_EQ(rec["names"][0].text, "");
    const Json& ch = state["channels"][0];
    if (c.ended) {
      EXPECT_GT(BlockCount(out), first + gains.size()) << "the fade's end was recorded";
      EXPECT_EQ(ch["active"].Int(), 0);
      EXPECT_EQ(ch["state"].Int(), 3);
      EXPECT_EQ(ch["name"].text, "");
      EXPECT_EQ(ch["elapsed"].Int(), 0);
    } else {
      EXPECT_EQ(ch["active"].Int(), 1);
      EXPECT_EQ(ch["state"].Int(), 5);
      EXPECT_EQ(ch["name"].text, "B11.wav");
      EXPECT_GT(ch["fadeCounter"].Int(), 0);
      EXPECT_EQ(ch["fadeStep"].Int(), 0);
      // Ten seconds into the silent fade the channel still advances.
      EXPECT_GT(state["SceneState"]["registers"][10].Int(), 10000);
    }
    if (c.seconds <= 3) {
      EXPECT_EQ(state["SceneState"]["registers"][10].Int(), 0) << "ended before PT";
    }
  }
}

TEST_F(SoundPlayer, LoopingFilesContinueAtTheirLoopStartWithoutAGap) {
  struct Case {
    const char* what;
    int rate, channels;
    int dataBytes, loopStart;
    bool wholeBlocks;  // the data is a whole number of consumed blocks
  };
  // A consumed block is 35,280 file bytes at 44,100 Hz stereo, 8,820 at
  // 22,050 Hz mono. The whole-block files end on a block, and so does their
  // loop. The others never do: their loop (158,768 and 37,484 bytes) shares
  // only 16 and 4 with the block, which do not divide the files' lengths.
  for (Case c :
       {Case{"stereo 44,100 Hz, 5 blocks", 44100, 2, 5 * kBlockBytes, kBlockBytes, true},
        Case{"mono 22,050 Hz, 6 blocks", 22050, 1, 6 * 8820, 2 * 8820, true},
        Case{"stereo 44,100 Hz, 4.5 blocks", 44100, 2, 4 * kBlockBytes + 17640 + 12, 4, false},
        Case{"mono 22,050 Hz, 4.36 blocks", 22050, 1, 4 * 8820 + 3206, 1002, false}}) {
    SCOPED_TRACE(c.what);
    std::vector<int16_t> data = Loud(static_cast<size_t>(c.dataBytes / 2), c.dataBytes);
    WriteFileText(game_ / "B20.wav", Wav(c.rate, c.channels, data));
    // R11 takes R996 before the first wrap; then elapsed every 300 ms.
    std::string script =
        "PWB(0,B20.wav,1,0,100,2," + std::to_string(c.loopStart) + ")\nRIC(R11,=,R996)\n";
    for (int k = 0; k < 20; ++k) script += "STW(300)\nPT(0,R" + std::to_string(20 + k) + ")\n";
    Start(script + "STW(100000)");
    std::vector<int16_t> out = Record(9000);
    size_t first = FirstHeardBlock(out);
    ASSERT_LT(first, BlockCount(out)) << r_.err;
    std::vector<int16_t> stream =
        ChannelStream(data, c.rate, c.channels, true, c.loopStart, out.size());
    EXPECT_TRUE(MatchesBlocks(out, first, stream, {100}, 100));
    int blocksPerPass = c.dataBytes / (kBlockBytes / ((2 / c.channels) * (44100 / c.rate)));
    EXPECT_GT(BlockCount(out), first + 3 * static_cast<size_t>(blocksPerPass)) << "three wraps";

    Json state = State();
    const Json& reg = state["SceneState"]["registers"];
    EXPECT_EQ(reg[11].Int(), 0);
    std::vector<long long> elapsed;
    for (int k = 0; k < 20; ++k) elapsed.push_back(reg[20 + k].Int());
    const Json& ch = state["channels"][0];
    EXPECT_EQ(ch["loopStart"].Int(), c.loopStart);
    EXPECT_EQ(ch["active"].Int(), 1);
    if (c.wholeBlocks) {
      // Each wrap went through the empty read: R996 set, elapsed back to 0,
      // so it never reaches the length of the first pass.
      EXPECT_EQ(reg[996].Int(), 100);
      bool wentBack = false;
      for (size_t k = 0; k < elapsed.size(); ++k) {
        EXPECT_EQ(elapsed[k] % 200, 0) << k;
        EXPECT_LT(elapsed[k], 200LL * blocksPerPass) << k;
        if (k > 0 && elapsed[k] < elapsed[k - 1]) wentBack = true;
      }
      EXPECT_TRUE(wentBack);
      EXPECT_LT(ch["elapsed"].Int(), 200LL * blocksPerPass);
    } else {
      // The joined block neither touches R996 nor restarts the count.
      EXPECT_EQ(reg[996].Int(), 0);
      for (size_t k = 1; k < elapsed.size(); ++k) EXPECT_GT(elapsed[k], elapsed[k - 1]) << k;
      EXPECT_GT(elapsed.back(), 5000);
    }
  }
}

TEST_F(SoundPlayer, FileWithoutLoopEndsInSilenceAndFreesItsChannel) {
  struct Case {
    int rate, channels, dataBytes;
  };
  for (Case c : {Case{44100, 2, 2 * kBlockBytes + 10000}, Case{22050, 2, 3 * 17640 + 4004},
                 Case{44100, 1, 17640 + 2}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channel(s)");
    std::vector<int16_t> data = Loud(static_cast<size_t>(c.dataBytes / 2), c.rate + c.channels);
    // An effect: from the wave directory.
    WriteFileText(game_ / "wave" / "SE30.wav", Wav(c.rate, c.channels, data));
    Start("PW(1,SE30.wav,1,0,70,0)\nSTW(3000)\nPT(1,R10)\nSTW(100000)");
    std::vector<int16_t> out = Record(5000);
    size_t first = FirstHeardBlock(out);
    ASSERT_LT(first, BlockCount(out)) << r_.err;
    std::vector<int16_t> stream = ChannelStream(data, c.rate, c.channels, false, 0, out.size());
    // The last block ends in silence where the file ends, and all after it.
    EXPECT_TRUE(MatchesBlocks(out, first, stream, {100}, 70));
    size_t heardSamples = Expand(data, 0, c.rate, c.channels).size();
    EXPECT_NE(heardSamples % kBlockSamples, 0u);
    EXPECT_NE(out[first * kBlockSamples + heardSamples - 1], 0);
    EXPECT_EQ(FirstNonZero(out, first * kBlockSamples + heardSamples), out.size());

    Json state = State();
    EXPECT_EQ(state["SceneState"]["registers"][10].Int(), 0);
    const Json& ch = state["channels"][1];
    EXPECT_EQ(ch["active"].Int(), 0);
    EXPECT_EQ(ch["state"].Int(), 3);
    EXPECT_EQ(ch["name"].text, "");
    // A one-shot sound keeps no name in the record.
    const Json& rec = state["SceneState"]["soundRecord"];
    EXPECT_EQ(rec["states"][1].Int(), 1);
    EXPECT_EQ(rec["names"][1].text, "");
  }
}

TEST_F(SoundPlayer, SwitchesGateWhatIsPlayedButNotWhatIsRecorded) {
  struct Case {
    int musicOn, voiceOn, effectsOn;
  };
  for (Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, 1, 0}, Case{1, 1, 1}}) {
    SCOPED_TRACE("music " + std::to_string(c.musicOn) + " voice " + std::to_string(c.voiceOn) +
                 " effects " + std::to_string(c.effectsOn));
    WriteMusic("B01.wav", 1);
    std::filesystem::create_directories(game_ / "wave");
    WriteFileText(game_ / "wave" / "v01.wav", Wav(44100, 2, Loud(4 * kBlockSamples, 2)));
    WriteFileText(game_ / "wave" / "S01.wav", Wav(44100, 2, Loud(4 * kBlockSamples, 3)));
    WriteFileText(game_ / "wave" / "X01.wav", Wav(44100, 2, Loud(4 * kBlockSamples, 4)));
    WriteSwitches(game_, c.musicOn, c.voiceOn, c.effectsOn);
    // The time a PW takes: its 200 ms sleep always, the player's waits only
    // when it plays, and a statement end after each statement.
    Start(
        "PWB(0,B01.wav,4,3,60,2,1000)\nTS(0)\nPW(1,v01.wav,1,0,90,2)\nTG(0,R20)\n"
        "PW(2,S01.wav,1,0,70,2)\nPW(3,X01.wav,1,0,100,2)\nSTW(100000)");
    Record(6000);
    Json state = State();
    bool played[4] = {c.musicOn == 1, c.voiceOn == 1, c.effectsOn == 1, true};
    const char* names[4] = {"B01.wav", "v01.wav", "S01.wav", "X01.wav"};
    for (int k = 0; k < 4; ++k) {
      const Json& ch = state["channels"][static_cast<size_t>(k)];
      EXPECT_EQ(ch["active"].Int(), played[k] ? 1 : 0) << "channel " << k;
      EXPECT_EQ(ch["name"].text, played[k] ? names[k] : "") << "channel " << k;
    }
    EXPECT_EQ(state["SceneState"]["registers"][20].Int(), c.voiceOn ? 814 : 202);
    // The record is what the script asked for.
    const Json& rec = state["SceneState"]["soundRecord"];
    int volumes[4] = {60, 90, 70, 100};
    for (int k = 0; k < 4; ++k) {
      auto i = static_cast<size_t>(k);
      EXPECT_EQ(rec["names"][i].text, names[k]) << k;
      EXPECT_EQ(rec["states"][i].Int(), 1) << k;
      EXPECT_EQ(rec["volumes"][i].Int(), volumes[k]) << k;
      EXPECT_EQ(rec["loops"][i].Int(), 2) << k;
      EXPECT_EQ(rec["loopStarts"][i].Int(), k == 0 ? 1000 : 0) << k;
    }
    EXPECT_EQ(std::count(r_.reports.begin(), r_.reports.end(), "PW命令が失敗しました"), 0);
    EXPECT_EQ(std::count(r_.reports.begin(), r_.reports.end(), "PWB命令が失敗しました"), 0);
    std::filesystem::remove(game_ / "Save.sav");
  }
}

TEST_F(SoundPlayer, CtrlDropsTheFadesOfMusicButNotOfVoices) {
  std::vector<int16_t> music = WriteMusic("B12.wav", 5);
  std::vector<int16_t> voice = Loud(40 * kBlockSamples, 6);
  WriteFileText(game_ / "wave" / "V12.wav", Wav(44100, 2, voice));
  // The script starts about 600 ms into the run, the main loop that reads
  // the keyboard about 1,600 ms. Ctrl is held over each PWB and over the PW
  // on channel 3, and let go before the waits between them begin, so that
  // those run in full and the music plays for a while. Timers 1 to 6 tell
  // when each of these commands began and ended. A stop reaches the script
  // about a second later, so each stop lies early in a wait of 2 s.
  struct Held {
    int down, up;
  };
  const Held held[3] = {{1800, 2400}, {4300, 5700}, {7500, 8200}};
  std::string events;
  for (Held h : held) {
    events += std::to_string(h.down) + " ctrl down\n" + std::to_string(h.up) + " ctrl up\n";
  }
  WriteEvents(events);
  Start("STW(1500)\nTS(1)\nPWB(0,B12.wav,4,3,80,2," + kLoopAt +
        ")\nTS(2)\nSTW(2000)\n"
        "TS(3)\nPWB(0,B12.wav,5,3,80,2,0)\nPWB(2,B13.wav,7,0,55,2,123)\nTS(4)\nSTW(2000)\n"
        "TS(5)\nPW(3,V12.wav,4,3,100,0)\nTS(6)\nSTW(100000)");
  for (int stopAt : {3000, 6300, 14000}) {
    SCOPED_TRACE("stop at " + std::to_string(stopAt));
    std::vector<int16_t> out = Record(stopAt, EventsOption());
    Json state = State();
    const Json& timers = state["SceneState"]["timers"];
    for (size_t k = 0; k < 3; ++k) {
      if (timers[2 * k + 2].Int() == 0) break;  // not reached before the stop
      long long began = timers[2 * k + 1].Int(), ended = timers[2 * k + 2].Int();
      ASSERT_TRUE(began > held[k].down && began < held[k].up) << "command " << k << " at " << began;
      ASSERT_GT(ended, held[k].up) << "Ctrl still held after command " << k;
    }
    const Json& rec = state["SceneState"]["soundRecord"];
    const Json& ch = state["channels"][0];
    size_t first = FirstHeardBlock(out);
    ASSERT_LT(first, BlockCount(out)) << r_.err;
    std::vector<int16_t> stream = MusicStream(music, out.size());
    if (stopAt == 3000) {
      // The fade-in became a play: full volume from the first block.
      EXPECT_TRUE(MatchesBlocks(out, first, stream, {100}, 80));
      EXPECT_EQ(ch["state"].Int(), 1);
      EXPECT_EQ(ch["fadeCounter"].Int(), 0);
      EXPECT_EQ(rec["states"][0].Int(), 1);
      EXPECT_EQ(rec["names"][0].text, "B12.wav");
      continue;
    }
    // The fade-out became a stop: full volume, then silence at once.
    size_t stop = first;
    while (stop < BlockCount(out) && !BlockSilent(out, stop)) ++stop;
    EXPECT_GE(stop - first, 10u);
    std::vector<int> gains(stop - first, 100);
    gains.push_back(0);
    if (stopAt == 6300) {
      EXPECT_TRUE(MatchesBlocks(out, first, stream, gains, 80));
    } else {
      // The voice's fade-in was kept: its blocks rise by 6 % from 10 %.
      size_t voiceFirst = FirstHeardBlock(
          std::vector<int16_t>(out.begin() + static_cast<long>(stop * kBlockSamples), out.end()));
      std::vector<int> voiceGains = FadeGains(3, true);
      voiceGains.push_back(100);
      EXPECT_TRUE(MatchesBlocks(
          std::vector<int16_t>(out.begin() + static_cast<long>(stop * kBlockSamples), out.end()),
          voiceFirst, ChannelStream(voice, 44100, 2, false, 0, out.size()), voiceGains, 100));
      EXPECT_EQ(state["channels"][3]["name"].text, "V12.wav");
    }
    EXPECT_EQ(ch["active"].Int(), 0);
    EXPECT_EQ(rec["states"][0].Int(), 3);
    EXPECT_EQ(rec["names"][0].text, "");
    // An unknown command under Ctrl: reported, passed on, which the player
    // takes as nothing to do; the record keeps the numbers, not a state.
    EXPECT_EQ(std::count(r_.reports.begin(), r_.reports.end(), "Ｗａｖｅ播放处理异常"), 1)
        << r_.err;
    EXPECT_EQ(std::count(r_.reports.begin(), r_.reports.end(), "PWB命令が失敗しました"), 0);
    EXPECT_EQ(rec["states"][2].Int(), 0);
    EXPECT_EQ(rec["names"][2].text, "");
    EXPECT_EQ(rec["volumes"][2].Int(), 55);
    EXPECT_EQ(rec["loops"][2].Int(), 2);
    EXPECT_EQ(rec["loopStarts"][2].Int(), 123);
    EXPECT_EQ(state["channels"][2]["active"].Int(), 0);
  }
}

TEST_F(SoundPlayer, PauseHoldsTheFileWhereItIsAndPlayGoesOnFromThere) {
  std::vector<int16_t> music = WriteMusic("B14.wav", 9);
  // The pause names no file ("0"); the resume names the music again.
  Start("PWB(0,B14.wav,1,0,100,2," + kLoopAt +
        ")\nSTW(1500)\nPWB(0,0,2,0,100,2,0)\nPT(0,R10)\nSTW(1500)\nPT(0,R11)\n"
        "PWB(0,B14.wav,1,0,100,2," +
        kLoopAt + ")\nSTW(100000)");
  for (int stopAt : {3000, 6000}) {
    SCOPED_TRACE("stop at " + std::to_string(stopAt));
    std::vector<int16_t> out = Record(stopAt);
    Json state = State();
    const Json& reg = state["SceneState"]["registers"];
    const Json& rec = state["SceneState"]["soundRecord"];
    const Json& ch = state["channels"][0];
    EXPECT_EQ(ch["name"].text, "B14.wav");
    EXPECT_EQ(ch["active"].Int(), 1);
    EXPECT_GT(reg[10].Int(), 0);
    size_t first = FirstHeardBlock(out);
    ASSERT_LT(first, BlockCount(out)) << r_.err;
    size_t pause = first;
    while (pause < BlockCount(out) && !BlockSilent(out, pause)) ++pause;
    ASSERT_LT(pause, BlockCount(out));
    std::vector<int16_t> stream = MusicStream(music, out.size());
    std::vector<int16_t> before(out.begin(),
                                out.begin() + static_cast<long>(pause * kBlockSamples));
    EXPECT_TRUE(MatchesBlocks(before, first, stream, {100}, 100));
    if (stopAt == 3000) {
      // Paused: silent since, and nothing advanced.
      EXPECT_EQ(FirstNonZero(out, pause * kBlockSamples), out.size());
      EXPECT_EQ(ch["state"].Int(), 2);
      EXPECT_EQ(ch["elapsed"].Int(), reg[10].Int());
      EXPECT_EQ(rec["states"][0].Int(), 2);
      EXPECT_EQ(rec["names"][0].text, "B14.wav");
      continue;
    }
    EXPECT_EQ(reg[11].Int(), reg[10].Int()) << "elapsed did not grow while paused";
    size_t resumed = FirstHeardBlock(std::vector<int16_t>(
                         out.begin() + static_cast<long>(pause * kBlockSamples), out.end())) +
                     pause;
    ASSERT_LT(resumed, BlockCount(out));
    EXPECT_GE(resumed - pause, 5u);
    // The block after the last one heard, and on from there.
    std::vector<int16_t> rest(stream.begin() + static_cast<long>((pause - first) * kBlockSamples),
                              stream.end());
    std::vector<int16_t> after(out.begin() + static_cast<long>(resumed * kBlockSamples), out.end());
    EXPECT_TRUE(MatchesBlocks(after, 0, rest, {100}, 100));
    EXPECT_EQ(ch["state"].Int(), 1);
    EXPECT_EQ(rec["states"][0].Int(), 1);
  }
}

TEST_F(SoundPlayer, OneShotOnAChannelKeepsTheLoopingNameOfItsRecord) {
  WriteMusic("B05.wav", 7);
  WriteFileText(game_ / "wave" / "X05.wav", Wav(44100, 2, Loud(2 * kBlockSamples, 8)));
  Start("PWB(2,B05.wav,1,0,50,2," + kLoopAt + ")\nSTW(1000)\nPW(2,X05.wav,1,0,100,0)\nSTW(100000)");
  Record(5000);
  Json state = State();
  const Json& rec = state["SceneState"]["soundRecord"];
  EXPECT_EQ(rec["names"][2].text, "B05.wav");
  EXPECT_EQ(rec["states"][2].Int(), 1);
  EXPECT_EQ(rec["volumes"][2].Int(), 100);
  EXPECT_EQ(rec["loops"][2].Int(), 0);
  // The player stopped the music for the effect, which has ended since.
  EXPECT_EQ(state["channels"][2]["active"].Int(), 0);
  EXPECT_EQ(state["channels"][2]["name"].text, "");
}

}  // namespace
}  // namespace vok::test
