// RestoreScene: the record back into the live scene, the picture rebuilt
// from what it names, its sounds restarted, the transitions, the checkpoint.
#include "script/scene_restore.h"

#include "graphics/transitions.h"
#include "restore_fixture.h"
#include "save/save_file.h"
#include "script/text_log.h"

namespace vok::test {
namespace {

using state::Store;

// Runs each test with TransitionStyle 2, the cut, so that a restore takes no longer than the
// rebuilding and the results can be read straight afterwards. Tests about the other transitions
// set the style themselves. The setting and the pictures follow the base's SetUp() so that they
// are not undone by it.
class SceneRestore : public RestoreTest {
 protected:
  void SetUp() override {
    RestoreTest::SetUp();
    Store().systemData.TransitionStyle = 2;
    WriteScenePictures();
  }
};

TEST_F(SceneRestore, RebuildsThePictureAndCopiesTheRecordEverywhere) {
  const state::SceneState record = SceneRecord();
  Store().slots[3] = record;
  // An unrelated picture, so that a screen canvas equal to the expected scene can't be left over
  // from before.
  Pixels::Pattern(77).Into(Canvases().screen);
  ASSERT_EQ(script::RestoreScene(3), 1);

  EXPECT_EQ(Reports(), std::vector<std::string>{});
  const Pixels expected = ExpectedScene();
  EXPECT_EQ(Pixels(Canvases().work), expected) << Pixels(Canvases().work).FirstDifference(expected);
  EXPECT_EQ(Pixels(Canvases().screen), expected);
  EXPECT_EQ(Pixels::Window(), expected);
  // The background canvas keeps background and layer, without frame or tint.
  Pixels untinted(Canvases().background);
  // (130, 10) lies on the character and (5, 5) on bare background. Both have their full colours
  // here, which shows that tint and frame are applied further on, in the work canvas.
  EXPECT_EQ(untinted.Get(130, 10), (Bgr{200, 10, 40}));
  EXPECT_EQ(untinted.Get(5, 5), Pixels::Pattern(1).Get(5, 5));

  // The live record is the slot's, with the text cursor at the text origin;
  // slots 0 and 11 describe the restored state.
  state::SceneState withCursor = record;
  withCursor.cursorX = 40;
  withCursor.cursorY = 300;
  EXPECT_TRUE(SameRecord(Live(), withCursor));
  EXPECT_TRUE(SameRecord(Store().slots[0], withCursor));
  EXPECT_TRUE(SameRecord(Store().slots[11], withCursor));
  // The cursor is moved in the copies; the slot that was loaded keeps its own bytes and can be
  // loaded again with the same result.
  EXPECT_TRUE(SameRecord(Store().slots[3], record));
}

// The text log holds the pages read before a load only until the load:
// the restored scene starts it afresh.
TEST_F(SceneRestore, StartsTheTextLogAfresh) {
  script::LogCharacter(0xFFFFFF, "\xD3\xEA");
  script::LogPageBreak();
  script::LogCharacter(0xFFFFFF, "\xCD\xA3");
  ASSERT_EQ(script::TextLogPages().size(), 2u);
  Store().slots[3] = SceneRecord();
  ASSERT_EQ(script::RestoreScene(3), 1);
  ASSERT_EQ(script::TextLogPages().size(), 1u);
  EXPECT_TRUE(script::TextLogPages()[0].lines.empty());
  EXPECT_EQ(script::LogPageCharacters(), 0);
  EXPECT_EQ(script::TakeUnspokenText(), "");
}

// The two slots hold different values in register 7, so the 77 read afterwards can have come from
// slot 11 alone. Slot 0 is then overwritten like after any other restore.
TEST_F(SceneRestore, SlotZeroMeansTheResumeSlot) {
  state::SceneState resume = SceneRecord();
  resume.registers[7] = 77;
  Store().slots[11] = resume;
  state::SceneState other = SceneRecord();
  other.registers[7] = 5;
  Store().slots[0] = other;
  ASSERT_EQ(script::RestoreScene(0), 1);
  EXPECT_EQ(R(7), 77);
  EXPECT_EQ(Store().slots[0].registers[7], 77);
  EXPECT_EQ(Store().slots[11].registers[7], 77);
}

TEST_F(SceneRestore, LayersAndFrameOnlyWhereTheRecordHasThem) {
  struct Case {
    int layerCount;
    int windowShown;
    bool layer, frame;
  };
  // Layer 0 is the background, so a count of 1 has no character and 2 has one. The frame needs
  // windowShown to be exactly 1; a 2 draws none.
  for (Case c : {Case{1, 1, false, true}, Case{2, 0, true, false}, Case{0, 2, false, false}}) {
    state::SceneState record = SceneRecord();
    record.layerCount = c.layerCount;
    record.windowShown = c.windowShown;
    Store().slots[5] = record;
    ASSERT_EQ(script::RestoreScene(5), 1);
    const Pixels expected = ExpectedScene(1, c.frame, c.layer);
    EXPECT_EQ(Pixels::Window(), expected)
        << c.layerCount << " " << c.windowShown << Pixels::Window().FirstDifference(expected);
  }
}

// Fills the name fields to the last byte, with no terminator, and gives a count far beyond the
// list. Names must end at the field's twenty bytes and the loop at the list's last entry.
TEST_F(SceneRestore, ADamagedRecordNeverReadsPastItsFields) {
  state::SceneState record = SceneRecord();
  record.layerCount = 100000;
  std::memset(record.layerName, 'A', sizeof record.layerName);
  std::memset(record.layerMask, 'M', sizeof record.layerMask);
  std::memset(record.sheetName, 'S', sizeof record.sheetName);
  std::memset(record.faceName, 'F', sizeof record.faceName);
  std::memset(record.soundRecord.names, 'W', sizeof record.soundRecord.names);
  // With music off the recorded sounds are not started, and their unterminated names would go
  // untested.
  Store().systemData.MusicOn = 1;
  Store().slots[2] = record;
  EXPECT_EQ(script::RestoreScene(2), 1);
  // The sheet name is its twenty bytes; the layers stop at the fifth field.
  bool sheetReported = false;
  for (const std::string& r : Reports()) {
    if (r.find(std::string(20, 'S')) != std::string::npos) sheetReported = true;
    EXPECT_EQ(r.find(std::string(21, 'S')), std::string::npos) << r;
    // Neighbouring entries hold the same letter, so a read that ran past one field would go on
    // into the next and report 21 or more of them.
    EXPECT_EQ(r.find(std::string(21, 'A')), std::string::npos) << r;
  }
  EXPECT_TRUE(sheetReported);
  int layerPictures = 0;
  for (const std::string& r : Reports()) {
    // Reports that mention .gr are left out, so that each layer is counted once although its file
    // may be reported more than once.
    if (r.find(std::string(20, 'A')) != std::string::npos && r.find(".gr") == std::string::npos)
      ++layerPictures;
  }
  EXPECT_EQ(layerPictures, 4);  // layers 1 to 4
  // The indices just below and well above the slots used here are refused with 0, before anything
  // is read.
  EXPECT_EQ(script::RestoreScene(-1), 0);
  EXPECT_EQ(script::RestoreScene(20), 0);
}

// A saved record names its pictures and sounds as the script did: one
// reached through a link that leads out of the game is a missing file.
TEST_F(SceneRestore, NamesLinkedOutOfTheGameAreMissingFiles) {
  // Beside the scratch directory and not in it, so the links made below really lead outside.
  const fs::path away = fs::current_path().string() + "-away";
  fs::create_directories(away);
  WritePicture((away / "secret").string(), Pixels::Pattern(5));
  WriteAll(away / "Vout.wav", SoundFile());
  fs::create_symlink(away, "linkdir");
  // Both kinds are covered: a directory link in the middle of a picture's path, and a link that is
  // itself the sound file.
  fs::create_symlink(away / "Vout.wav", "wave/Vlink.wav");
  WriteAll("wave/Vin.wav", SoundFile());
  state::SceneState record = SceneRecord();
  Name(record.backgroundName, "linkdir/secret");
  Name(record.layerName[0], "linkdir/secret");
  Name(record.soundRecord.names[1], "Vlink.wav");
  record.soundRecord.volumes[1] = 60;
  Name(record.soundRecord.names[2], "Vin.wav");
  record.soundRecord.volumes[2] = 60;
  Store().systemData.MusicOn = 1;
  Store().slots[3] = record;
  ASSERT_EQ(script::RestoreScene(3), 1);
  const std::vector<std::string> reports = Reports();
  EXPECT_NE(std::find(reports.begin(), reports.end(), "ＣＧ文件读取失败 linkdir/secret"),
            reports.end());
  // The report alone would not show that the picture stayed out, so a pixel is compared with the
  // linked file's pattern.
  EXPECT_NE(Pixels(Canvases().background).Get(5, 5), Pixels::Pattern(5).Get(5, 5));
  EXPECT_EQ(sound::Wave().channels[1].active.load(), 0);
  EXPECT_EQ(sound::Wave().channels[2].active.load(), 1);  // beside it, a sound of the game
  // The fixture removes its own directory alone; this one lies outside it.
  fs::remove_all(away);
}

// The generator has a fixed seed, so a failing round can be repeated. The slots run from 1 to 10,
// clear of slots 0 and 11, which the restore itself writes.
TEST_F(SceneRestore, ARecordOfRandomBytesIsRestoredWithoutHarm) {
  std::mt19937 random(7);
  Store().systemData.MusicOn = 1;
  for (int round = 0; round < 12; ++round) {
    state::SceneState& slot = Store().slots[1 + round % 10];
    auto* bytes = reinterpret_cast<uint8_t*>(&slot);
    for (size_t i = 0; i < sizeof slot; ++i) bytes[i] = uint8_t(random());
    // A random 32-bit count is nearly always far out of range. Every third round draws one from -1
    // to 5 instead, so that the loop over the layers also runs with random names and positions.
    if (round % 3 == 0) slot.layerCount = int32_t(random() % 7) - 1;
    Store().systemData.TransitionStyle = round % 4;
    EXPECT_EQ(script::RestoreScene(1 + round % 10), 1) << round;
    // However odd the bytes, the checkpoint must match the live record: both are written from the
    // same state once the restore has finished.
    EXPECT_TRUE(SameRecord(Store().slots[11], Live())) << round;
  }
}

// MusicOn decides for all recorded sounds, the one from the wave directory included: voices and
// effects are switched off here, and channel 1 still plays.
TEST_F(SceneRestore, RecordedSoundsFadeInOnlyWithMusicOn) {
  WriteAll("B01.wav", SoundFile());
  WriteAll("wave/v001.wav", SoundFile());
  WriteAll("B99.wav", SoundFile());
  for (int musicOn : {1, 0}) {
    Store().systemData.MusicOn = musicOn;
    Store().systemData.VoiceOn = 0;
    Store().systemData.EffectsOn = 0;
    // Something else plays before the restore; it stops.
    ASSERT_EQ(sound::WaveCommand("B99.wav", 3, sound::WAVE_PLAY, 0, 100, 0, 0), 1);
    state::SceneState record = SceneRecord();
    state::SoundRecord& rec = record.soundRecord;
    Name(rec.names[0], "B01.wav");
    rec.volumes[0] = 80;
    rec.loops[0] = 1;  // any nonzero word loops here
    rec.loopStarts[0] = 4410;
    // The record says stopped, yet the channel is expected to fade in: a name in the record is
    // what starts a sound.
    rec.states[0] = sound::WAVE_STOP;  // not consulted
    Name(rec.names[1], "v001.wav");
    rec.volumes[1] = 60;
    Store().slots[4] = record;
    ASSERT_EQ(script::RestoreScene(4), 1);
    const sound::WaveChannel* ch = sound::Wave().channels;
    EXPECT_EQ(ch[3].active.load(), 0);
    if (musicOn == 1) {
      EXPECT_STREQ(ch[0].name, "B01.wav");
      EXPECT_EQ(ch[0].active.load(), 1);
      EXPECT_EQ(ch[0].state.load(), sound::WAVE_FADE_IN);
      EXPECT_EQ(ch[0].volume.load(), 80);
      EXPECT_EQ(ch[0].loop.load(), 1);
      EXPECT_EQ(ch[0].loopStart.load(), 4410);
      EXPECT_STREQ(ch[1].name, "v001.wav");
      EXPECT_EQ(ch[1].state.load(), sound::WAVE_FADE_IN);
      EXPECT_EQ(ch[1].volume.load(), 60);
      EXPECT_EQ(ch[1].loop.load(), 0);
    } else {
      // The old sound must stop with music off too, so channel 3 is checked along with the rest.
      for (int k = 0; k < 4; ++k) EXPECT_EQ(ch[k].active.load(), 0) << k;
    }
  }
}

TEST_F(SceneRestore, MessageFontsUseTheRecordedFontScale) {
  for (double scale : {1.0, 2.0}) {
    state::SceneState record = SceneRecord();
    record.FontScale = scale;
    record.fontSize = 40;
    Store().slots[6] = record;
    ASSERT_EQ(script::RestoreScene(6), 1);
    // The recorded size is divided by the scale first: 40 gives 40 points at scale 1.0 and 20 at
    // 2.0. The points are then turned into pixels at 72 to the inch.
    const int points = static_cast<int>(40 / scale);
    const int em = platform::MulDiv(points, platform::kDotsPerInch, 72);
    ASSERT_TRUE(Canvases().screen.font && Canvases().work.font);
    EXPECT_EQ(platform::GetTextMetrics(*Canvases().screen.font).height, em) << scale;
    EXPECT_EQ(platform::GetTextMetrics(*Canvases().work.font).height, em) << scale;
    EXPECT_EQ(Live().FontScale, scale);
  }
}

TEST_F(SceneRestore, CutReplacesThePictureAtOnce) {
  Store().slots[1] = SceneRecord();
  const uint32_t start = platform::TickCount();
  ASSERT_EQ(script::RestoreScene(1), 1);
  // The rebuilding alone accounts for the time; a cut adds no wait.
  EXPECT_EQ(platform::TickCount() - start, kRebuildMs);
}

TEST_F(SceneRestore, CellDissolveCopiesTwoPixelsPerCellAndStep) {
  Store().systemData.TransitionStyle = 1;
  Store().slots[1] = SceneRecord();
  const Pixels old = Pixels::Pattern(50);
  old.Into(Canvases().screen);
  Pixels afterFirst, afterSecond;
  ShotAt(kRebuildMs + 20, afterFirst);
  // Steps are 52 ms apart, so 20 ms into the first and second step the window holds two and four
  // positions of each cell.
  ShotAt(kRebuildMs + 52 + 20, afterSecond);
  const uint32_t start = platform::TickCount();
  ASSERT_EQ(script::RestoreScene(1), 1);
  EXPECT_EQ(platform::TickCount() - start, kRebuildMs + 8 * 52);
  const Pixels fresh = ExpectedScene();
  // (column, line) of each position of a 4x4 cell, two positions a step.
  const int kCell[16][2] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 1}, {3, 3}, {3, 1}, {1, 3},
                            {2, 1}, {0, 3}, {2, 3}, {0, 1}, {3, 0}, {1, 2}, {1, 0}, {3, 2}};
  auto check = [&](const Pixels& shot, int copied) {
    for (int y : {0, 1, 2, 3, 241, 478}) {
      for (int x : {0, 1, 2, 3, 322, 639}) {
        int position = 0;
        while (kCell[position][0] != x % 4 || kCell[position][1] != y % 4) ++position;
        const Bgr want = position < copied ? fresh.Get(x, y) : old.Get(x, y);
        EXPECT_EQ(shot.Get(x, y), want) << x << "," << y << " after " << copied;
      }
    }
  };
  check(afterFirst, 2);
  check(afterSecond, 4);
  EXPECT_EQ(Pixels::Window(), fresh);
}

// Style 0 gives the mosaic here. Its two halves differ in pace: 8 * 51 ms for the old picture and
// 8 * 52 ms for the new one, 824 ms on top of the rebuilding.
TEST_F(SceneRestore, MosaicCoarsensTheOldPictureAndSharpensTheNew) {
  Store().systemData.TransitionStyle = 0;
  Store().slots[1] = SceneRecord();
  const Pixels old = Pixels::Pattern(50);
  old.Into(Canvases().screen);
  Pixels first, coarsest, newCoarsest;
  ShotAt(kRebuildMs + 20, first);
  // Frame 7 is the old picture's last and frame 8 the new one's first. Both are at level 7, so
  // these two shots catch the change of picture.
  ShotAt(kRebuildMs + 7 * 51 + 20, coarsest);
  ShotAt(kRebuildMs + 8 * 51 + 20, newCoarsest);
  const uint32_t start = platform::TickCount();
  ASSERT_EQ(script::RestoreScene(1), 1);
  EXPECT_EQ(platform::TickCount() - start, kRebuildMs + 8 * 51 + 8 * 52);
  auto mosaic = [](const Pixels& src, int level) {
    Pixels in = src, out;
    graphics::Canvas a = in.View(), b = out.View();
    graphics::Mosaic(b, a, level);
    return out;
  };
  EXPECT_EQ(first, mosaic(old, 0));
  EXPECT_EQ(coarsest, mosaic(old, 7));
  EXPECT_EQ(newCoarsest, mosaic(ExpectedScene(), 7));
  EXPECT_EQ(Pixels::Window(), ExpectedScene());
}

// Shows the order of the steps. The live record and slot 0 are filled before the transition and
// slot 11 after it, so a close in between leaves the earlier checkpoint in place.
TEST_F(SceneRestore, ClosingDuringTheTransitionSkipsTheCheckpoint) {
  Store().systemData.TransitionStyle = 1;
  const state::SceneState record = SceneRecord();
  Store().slots[7] = record;
  state::SceneState previous = SceneRecord();
  previous.registers[9] = 99;
  Store().slots[11] = previous;
  // 70 ms falls in the second of the eight steps, with most of the old picture still on the
  // window.
  At(kRebuildMs + 70, [] { core::QuitRequested() = 1; });
  EXPECT_EQ(script::RestoreScene(7), 0);
  EXPECT_EQ(Store().slots[0].registers[9], 0);
  EXPECT_EQ(R(9), 0);
  EXPECT_EQ(Live().position, record.position);
  EXPECT_EQ(Store().slots[11].registers[9], 99);  // no checkpoint
  EXPECT_NE(Pixels::Window(), ExpectedScene());
  // Taken back so that the request does not outlive this test.
  core::QuitRequested() = 0;
}

}  // namespace
}  // namespace vok::test
