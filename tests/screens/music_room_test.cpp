// The music room: tracks on channel 1 with the chosen button lit, the
// record that a restart or a save remembers, the stop and exit buttons,
// the settings screen over the room and the pause after every press.
#include "screens/music_room.h"

#include "gallery_fixture.h"

namespace vok::test {
namespace {

using screens::MusicRoom;

// Tracks count from 1 and fill rows of seven, with 10 pixels between the 80-pixel buttons. Track 7
// sits at (545, 50); track 8 wraps to (5, 150), since 7 % 7 is 0 and 7 / 7 is 1.
Box TrackBox(int n) { return {((n - 1) % 7) * 90 + 5, ((n - 1) / 7) * 100 + 50, 80, 80}; }
const Box kStopBox{100, 400, 80, 40};
const Box kExitBox{400, 400, 80, 40};
// Lies above the first row of tracks, which starts at y 50, so a click here falls in no region of
// the map.
const Box kNowhere{600, 0, 20, 20};

// Channel 1 as the player and the live record hold it at one moment.
struct Music {
  std::string playing, recorded;
  // The loop starts begin at -1 because 0 is a real value: a track chosen in the room loops from
  // 0.
  int state = 0, recordState = 0, loopStart = -1, recordLoopStart = -1;
};

// Several tests call SetUp again in mid-body to begin another case from a fresh room.
class MusicRoomTest : public ExtrasTest {
 protected:
  void SetUp() override {
    ExtrasTest::SetUp();
    platform::CloseAudioBackend();
    sound::WaveInit();
    Flat("music01");
    Flat("music02");
    std::vector<std::pair<int, Box>> regions;
    // The map value of a track is ten times its number, so track 3 is region 30. Room() takes
    // these values, not track numbers.
    for (int n = 1; n <= 13; ++n) regions.push_back({10 * n, TrackBox(n)});
    regions.push_back({150, kStopBox});
    regions.push_back({160, kExitBox});
    Map("music03", regions);
    // Only the files the tests need exist: tracks 3 and 7, which they click, and BGM10, which the
    // exit button starts.
    for (const char* name : {"BGM03.wav", "BGM07.wav", "BGM10.wav"}) WriteWav(name);
  }
  void TearDown() override {
    sound::WaveShutdown();
    ExtrasTest::TearDown();
  }
  // The names are copied into strings, so a sample keeps its values when the channel changes
  // later.
  static Music Now() {
    Music m;
    const sound::WaveChannel& c = sound::Wave().channels[1];
    m.playing = c.name;
    m.state = c.state.load();
    m.loopStart = c.loopStart.load();
    const state::SoundRecord& rec = state::Store().live.soundRecord;
    m.recorded = rec.names[1];
    m.recordState = rec.states[1];
    m.recordLoopStart = rec.loopStarts[1];
    return m;
  }
  // The sample is written through the reference when the clock reaches ms, so the target must
  // outlive the MusicRoom() call.
  static void MusicAt(uint32_t ms, Music& out) {
    At(ms, [&out] { out = Now(); });
  }
  Pixels Room(int lit) {
    return lit == 0 ? P("music01") : Lit(P("music01"), P("music02"), P("music03"), lit);
  }
};

TEST_F(MusicRoomTest, ATrackPlaysLoopingOnChannelOneWithItsButtonLit) {
  Pixels three, stillThree, seven;
  Music afterThree, afterSeven;
  ClickAt(10, TrackBox(3));
  ShotAt(1500, three);
  MusicAt(1500, afterThree);
  // A press outside the buttons must leave track 3 lit.
  ClickAt(1600, kNowhere);
  ShotAt(1700, stillThree);
  ClickAt(1800, TrackBox(7));
  ShotAt(4000, seven);
  MusicAt(4000, afterSeven);
  ClickAt(4100, kExitBox);
  EXPECT_EQ(MusicRoom(), 1);

  EXPECT_EQ(three, Room(30));
  EXPECT_EQ(stillThree, Room(30));
  EXPECT_EQ(seven, Room(70));
  EXPECT_EQ(afterThree.playing, "BGM03.wav");
  EXPECT_EQ(afterThree.state, sound::WAVE_PLAY);
  EXPECT_EQ(afterThree.loopStart, 0);
  EXPECT_EQ(afterThree.recorded, "BGM03.wav");
  EXPECT_EQ(afterSeven.playing, "BGM07.wav");
  EXPECT_EQ(afterSeven.recorded, "BGM07.wav");
  EXPECT_NE(sound::Wave().channels[1].loop.load(), 0);
  // On the way out the title music loops from its own point.
  const Music out = Now();
  EXPECT_EQ(out.playing, "BGM10.wav");
  EXPECT_EQ(out.state, sound::WAVE_PLAY);
  EXPECT_EQ(out.loopStart, 2382000);
  EXPECT_EQ(out.recorded, "BGM10.wav");
  EXPECT_EQ(out.recordState, 1);
  EXPECT_EQ(out.recordLoopStart, 2382000);
  const state::SoundRecord& rec = state::Store().live.soundRecord;
  EXPECT_EQ(rec.volumes[1], 25);
  EXPECT_EQ(rec.loops[1], 1);
  for (int k : {0, 2, 3}) EXPECT_EQ(sound::WaveGetState(k), sound::WAVE_STOP);
  ExpectCallerCanvasesBack();
  EXPECT_EQ(Pixels::Window(), background_);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(MusicRoomTest, WithMusicOffTheRecordedTrackStartsWhenMusicIsSwitchedOn) {
  // With music off, choosing a track only writes the record: the channel stays stopped while
  // recordState is already 1. Switching music on later starts the track from that record.
  Sd().MusicOn = 0;
  Music chosen, switched;
  ClickAt(10, TrackBox(3));
  MusicAt(900, chosen);
  RightAt(1000);
  ClickAt(1100, {337, 190, 31, 32});  // the settings screen's music "on"
  MusicAt(2500, switched);
  // The second right press closes the settings screen, so that the exit click at 3000 reaches the
  // room.
  RightAt(2600);
  ClickAt(3000, kExitBox);
  EXPECT_EQ(MusicRoom(), 1);
  EXPECT_EQ(chosen.state, sound::WAVE_STOP);
  EXPECT_EQ(chosen.recorded, "BGM03.wav");
  EXPECT_EQ(chosen.recordState, 1);
  EXPECT_EQ(switched.playing, "BGM03.wav");
  EXPECT_EQ(switched.state, sound::WAVE_PLAY);
  EXPECT_EQ(Sd().MusicOn, 1);
  EXPECT_EQ(Now().playing, "BGM10.wav");
}

TEST_F(MusicRoomTest, StopSilencesEveryChannelButKeepsTheRecord) {
  sound::WaveSetDirectory("");
  WriteWav("v.wav");
  // A voice on channel 2 shows that the stop button reaches beyond the music channel.
  ASSERT_EQ(sound::WaveCommand("v.wav", 2, sound::WAVE_PLAY, 0, 50, 0, 1), 1);
  // The name is put straight into the record without playing anything, so finding it after the
  // stop proves the button left it alone.
  std::strcpy(state::Store().live.soundRecord.names[1], "BGM07.wav");
  Music stopped;
  int voice = -1;
  ClickAt(10, kStopBox);
  At(1500, [&] {
    stopped = Now();
    voice = sound::WaveGetState(2);
  });
  ClickAt(1600, kExitBox);
  EXPECT_EQ(MusicRoom(), 1);
  EXPECT_EQ(voice, sound::WAVE_STOP);
  EXPECT_EQ(stopped.recorded, "BGM07.wav");
}

TEST_F(MusicRoomTest, EveryPressCostsAPauseOfTwoHundredMillisecondsOrOneWhileSkipping) {
  // Nothing to fade in or start: the entry's fade-out command (400 ms) and
  // the pauses make up the time. The stop press waits in the latch until
  // the loop starts; the exit press comes at 450.
  const struct {
    int skip;
    // Without skipping, the stop press is taken at 400 and paused until 600; the exit press
    // latched at 450 is then taken and paused until 800. While skipping, the stop pause is long
    // over by 450, so the exit press ends the room at about 451.
    uint32_t atLeast, below;
  } cases[] = {{0, 400 + 2 * 200, 400 + 2 * 200 + 20}, {1, 451, 470}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.skip);
    SetUp();
    Sd().MusicOn = 0;
    core::Input().skipActive = k.skip;
    ClickAt(1, kStopBox);
    At(450, [] { Click(kExitBox.cx(), kExitBox.cy()); });
    const uint32_t start = platform::TickCount();
    EXPECT_EQ(MusicRoom(), 1);
    const uint32_t took = platform::TickCount() - start;
    EXPECT_GE(took, k.atLeast);
    EXPECT_LT(took, k.below);
  }
}

TEST_F(MusicRoomTest, AFailedTitleMusicRestartIsReportedAndTheRoomStillEndsNormally) {
  std::filesystem::remove("BGM10.wav");
  ClickAt(10, kExitBox);
  EXPECT_EQ(MusicRoom(), 1);
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().back(), "Ｗａｖｅ停止失败");
  // The record names the title music even though its file could not be played.
  EXPECT_EQ(Now().recorded, "BGM10.wav");
}

TEST_F(MusicRoomTest, ClosingOrNoMemoryEndsWithZeroAndLeavesTheMusicAlone) {
  ClickAt(10, TrackBox(3));
  QuitAt(1500);
  const uint32_t start = platform::TickCount();
  EXPECT_EQ(MusicRoom(), 0);
  // Closing adds no fade or pause: the room returns within 10 ms of the quit.
  EXPECT_LT(platform::TickCount() - start, 1510u);
  EXPECT_EQ(Now().playing, "BGM03.wav");
  ExpectCallerCanvasesBack();
  // Unlike the exit button, closing does not put the caller's picture back on the window.
  EXPECT_EQ(Pixels::Window(), Room(30));

  SetUp();
  platform::InjectAllocFailures(0, 1);
  EXPECT_EQ(MusicRoom(), 0);
  platform::InjectAllocFailures(0, 0);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "无法创建内存");
  // The failed allocation comes before any drawing, so the caller's canvases are untouched.
  EXPECT_EQ(Pixels(Canvases().screen), screen_);
  EXPECT_EQ(Pixels(Canvases().work), work_);
}

}  // namespace
}  // namespace vok::test
