/*
 * Checks the scrambled save image, the loading, creating and writing of Save.sav, the choice of
 * its directory, and the copying of records between slots. Most tests fill the blocks in memory
 * with a pattern, build an image from them, run one save function, and then look at its return
 * value, the collected Reports(), the captured stderr and the files left behind. ParseSaveImage
 * with memcmp compares a file with memory, since the bytes of an image depend on its seed. Whether
 * a run has already kept its backup is state that lasts between calls; ResetSaveFileState stands
 * for the start of another run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>

#include "save/save_fixture.h"
#include "save/scrambler.h"

namespace vok::test {
namespace {

using save::kSaveFileSize;
using state::SceneState;
using state::SystemData;

// --- the scrambler and the file image ----------------------------------------

TEST(Scrambler, GeneratorFollowsTheCRuntimeFormula) {
  // Seed 1 gives the C runtime's well-known first numbers.
  save::ScrambleGenerator one(1);
  // The first step from state 1 gives 1 * 214013 + 2531011 = 2745024, and 2745024 >> 16 is 41.
  for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(one.Next(), expected);
  // Seed byte 200 is read as -56: the state starts at 0xFFFFFFC8, not 200.
  save::ScrambleGenerator high(200);
  EXPECT_EQ(high.state, 0xFFFFFFC8u);
  // From -56 the step gives -9453717, which is 4285513579 as an unsigned 32-bit number; its upper
  // half is 65391, and the low 15 bits of that are 32623. A start at 200 would give 691 instead.
  for (int expected : {32623, 28400, 3884, 31147, 21063}) EXPECT_EQ(high.Next(), expected);
  save::ScrambleGenerator low(127);
  // 127 is the highest seed byte that the signed reading leaves as it is; 128 already becomes
  // 0xFFFFFF80.
  EXPECT_EQ(low.state, 127u);
}

TEST(Scrambler, OnePassScramblesTheNextDescrambles) {
  std::string key(resources::kDefaultSaveKey);
  std::vector<uint8_t> data(1000);
  // The cast wraps at 256, so the block holds every byte value at least three times.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> copy = data;
  save::ScrambleGenerator a(77);
  save::ScrambleBlock(copy.data(), copy.size(), a, key);
  EXPECT_NE(copy, data);
  // The key bytes are combined by XOR, so the same stream undoes them. That takes a new generator
  // with the same seed: the first one has moved on by 1000 draws.
  save::ScrambleGenerator b(77);
  save::ScrambleBlock(copy.data(), copy.size(), b, key);
  EXPECT_EQ(copy, data);
}

class SaveImage : public SaveTest {};

TEST_F(SaveImage, LayoutHeaderBlocksAndSeed) {
  auto data = std::make_unique<SystemData>();
  // The blocks live on the heap because the slots alone take 252,160 bytes.
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*data, slots.get(), 3);
  std::string image = save::BuildSaveImage(*data, slots.get(), 200, Key());
  // 128 bytes of header, 12,460 of SystemData, 252,160 of slots and 1 seed byte.
  ASSERT_EQ(image.size(), 264749u);

  // Header: the 26-byte text, then zeros, unscrambled.
  EXPECT_EQ(image.substr(0, 26), std::string(save::kSaveHeaderText, 26));
  EXPECT_EQ(image.substr(26, 102), std::string(102, '\0'));
  // The seed is the last byte and is stored unscrambled, because a reader needs it before it can
  // draw the first key byte.
  EXPECT_EQ(static_cast<uint8_t>(image[264748]), 200);

  // One stream over SystemData (at 128) and the slots (at 12,588), drawn
  // here independently of the program's generator.
  uint32_t state = 0xFFFFFFC8u;
  std::string plain(reinterpret_cast<const char*>(data.get()), sizeof(SystemData));
  plain.append(reinterpret_cast<const char*>(slots.get()), 252160);
  // The stream does not start again at the slots: their first byte, at 12,588, takes draw number
  // 12,461.
  for (size_t i = 0; i < plain.size(); ++i) {
    state = state * 214013u + 2531011u;
    // A draw has 15 bits, 0 to 32767; its remainder by the key's 46 characters picks the key byte.
    char k = Key()[((state >> 16) & 0x7FFF) % 46];
    // An ASSERT, so that one wrong draw stops the test at its first byte instead of reporting up
    // to 264,620 of them.
    ASSERT_EQ(static_cast<char>(image[128 + i] ^ k), plain[i]) << "byte " << 128 + i;
  }
}

TEST_F(SaveImage, RoundTripAndWrongKeyOrSize) {
  auto data = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*data, slots.get(), 9);
  // 127 and 128 lie on either side of the sign change in the seed byte, and 254 is the highest
  // seed the clock can give, as WriteSaveFile takes the tick count modulo 255.
  for (int seed : {0, 127, 128, 200, 254}) {
    std::string image = save::BuildSaveImage(*data, slots.get(), static_cast<uint8_t>(seed), Key());
    auto d2 = std::make_unique<SystemData>();
    auto s2 = std::make_unique<SceneState[]>(state::kSlotCount);
    ASSERT_TRUE(save::ParseSaveImage(image, Key(), *d2, s2.get()));
    EXPECT_EQ(std::memcmp(d2.get(), data.get(), sizeof(SystemData)), 0) << seed;
    EXPECT_EQ(std::memcmp(s2.get(), slots.get(), save::kSlotAreaSize), 0) << seed;

    std::string otherKey(Key());
    // One changed bit in the first key character spoils just the bytes whose draw is a multiple of
    // 46. Parsing still succeeds, since ParseSaveImage does not judge what it unscrambles;
    // SaveImageProblem is the function that does.
    otherKey[0] ^= 1;
    ASSERT_TRUE(save::ParseSaveImage(image, otherKey, *d2, s2.get()));
    EXPECT_NE(std::memcmp(s2.get(), slots.get(), save::kSlotAreaSize), 0);
  }
  std::string image = save::BuildSaveImage(*data, slots.get(), 5, Key());
  // Built into a buffer of another size and content, the same bytes.
  for (std::string buffer : {std::string(), std::string(300000, 'x'), std::string(10, 'y')}) {
    // The buffer has to grow from 0 and 10 bytes and shrink from 300,000, and none of its old
    // content may remain.
    save::BuildSaveImage(*data, slots.get(), 5, Key(), buffer);
    EXPECT_EQ(buffer, image);
  }
  auto d3 = std::make_unique<SystemData>();
  auto s3 = std::make_unique<SceneState[]>(state::kSlotCount);
  // The two lengths next to the right one, 264,748 and 264,750, are refused.
  EXPECT_FALSE(save::ParseSaveImage(image.substr(1), Key(), *d3, s3.get()));
  EXPECT_FALSE(save::ParseSaveImage(image + "x", Key(), *d3, s3.get()));
  EXPECT_EQ(d3->Windowed, 0);  // untouched
}

// --- loading and creating -------------------------------------------------------

class LoadSave : public SaveTest {};

TEST_F(LoadSave, MissingFileIsCreatedWithDefaultsAfterTheMessageBox) {
  S().systemData.MmxEnabled = 1;  // as probed when the window was made
  // A flag left in memory that the defaults must clear, while MmxEnabled above must survive them.
  // Both show in the comparison with `expected`.
  S().systemData.CgFlagTable[5] = 1;
  S().live.FontScale = 1.5;
  testing::internal::CaptureStderr();
  EXPECT_EQ(save::LoadSaveFile(), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("message box: 创建存档文件: 正在创建存档文件"), std::string::npos) << err;
  // The notice about creating the file goes to stderr as a message box but does not count as a
  // report.
  EXPECT_TRUE(Reports().empty());

  std::string file = ReadFile("Save.sav");
  ASSERT_EQ(file.size(), kSaveFileSize);
  auto d = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  ASSERT_TRUE(save::ParseSaveImage(file, Key(), *d, slots.get()));
  // Starts from zeros, so a field not set below must be zero in the file and in memory,
  // CgFlagTable[5] among them.
  SystemData expected{};
  expected.Windowed = 1;
  expected.TextDelay = 30;
  expected.MmxEnabled = 1;
  expected.MasterVolume = 16384;
  expected.MusicOn = expected.VoiceOn = expected.EffectsOn = 1;
  EXPECT_EQ(std::memcmp(d.get(), &expected, sizeof expected), 0);
  EXPECT_EQ(std::memcmp(&S().systemData, &expected, sizeof expected), 0);
  for (int n = 0; n < state::kSlotCount; ++n) EXPECT_EQ(slots[n].inUse, 0);
  EXPECT_EQ(S().live.FontScale, 1.5);  // the live record is not the file's
  EXPECT_FALSE(fs::exists("Save.sav.tmp"));
}

TEST_F(LoadSave, EmptyFileLeftByAnInterruptedCreationIsCreatedAgain) {
  WriteFile("Save.sav", "");
  // A length of zero leads to a new file with the defaults rather than to a failed start.
  EXPECT_EQ(save::LoadSaveFile(), 1);
  EXPECT_EQ(fs::file_size("Save.sav"), kSaveFileSize);
  EXPECT_EQ(S().systemData.TextDelay, 30);
}

TEST_F(LoadSave, FileThatCannotBeCreatedShowsTheErrorBox) {
  // A working directory that no longer exists: nothing can be created in it.
  fs::create_directory("gone");
  fs::current_path("gone");
  // The process stays in the directory after its name is gone, so creating a file there fails with
  // "No such file or directory", whatever rights the user has.
  fs::remove(dir_ / "gone");
  testing::internal::CaptureStderr();
  EXPECT_EQ(save::LoadSaveFile(), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("message box: 存档文件创建错误: 无法创建存档文件\\n硬盘空间不足或硬盘出错"),
            std::string::npos)
      << err;
  // The creation notice must not appear when the creation failed.
  EXPECT_EQ(err.find("正在创建存档文件"), std::string::npos);
  // The file and the system's reason, not a full disk.
  EXPECT_NE(err.find("vok: cannot create "), std::string::npos) << err;
  EXPECT_NE(err.find("Save.sav: No such file or directory"), std::string::npos) << err;
  // Back to a directory that exists, so that relative paths work again.
  fs::current_path(dir_);
}

// Damaged files: the wrong size, the wrong header text, settings out of
// the ranges the program works with (TextDelay as a garbage file gave it).
struct Damage {
  // Names the case in the trace of a failure.
  const char* what;
  // Takes the bytes of a sound image and returns the damaged ones.
  std::function<std::string(std::string)> spoil;
  // A part of the message that must tell what is wrong.
  const char* reason;
};

// The returned functions hold the key as a view, so the characters behind `key` must outlive them.
std::vector<Damage> Damages(std::string_view key) {
  // Makes a function that changes one 32-bit setting inside a scrambled image. It unscrambles the
  // image, overwrites four bytes at `offset` in SystemData, and scrambles the result again.
  auto setting = [key](size_t offset, int32_t value) {
    return [key, offset, value](std::string image) {
      auto d = std::make_unique<SystemData>();
      auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
      save::ParseSaveImage(image, key, *d, slots.get());
      std::memcpy(reinterpret_cast<char*>(d.get()) + offset, &value, sizeof value);
      // Reuses the old image's seed byte, so the changed setting is the one difference from the
      // sound image, and size and header still pass.
      return save::BuildSaveImage(*d, slots.get(), static_cast<uint8_t>(image.back()), key);
    };
  };
  // Several values lie just past a limit: a TextDelay of 101 against 100, and a volume of 65537
  // against the 65536 that SoundFileIsReadAndNothingWritten loads without complaint.
  return {
      {"short", [](std::string g) { return g.substr(0, 1000); }, "it is 1000 bytes long"},
      {"one byte short", [](std::string g) { return g.substr(0, kSaveFileSize - 1); },
       "it is 264748 bytes long, not 264749"},
      {"one byte long", [](std::string g) { return g + std::string(1, '\0'); },
       "it is 264750 bytes long"},
      {"twice", [](std::string g) { return g + g; }, "it is 529498 bytes long"},
      {"header",
       [](std::string g) {
         // Eight characters replace eight, so the length stays right and the header check has to
         // catch it.
         g.replace(0, 8, "NOT A VO");
         return g;
       },
       "its header text is wrong"},
      {"text delay", setting(offsetof(SystemData, TextDelay), -1917816155),
       "TextDelay is -1917816155, outside 0 to 100"},
      {"text delay high", setting(offsetof(SystemData, TextDelay), 101), "TextDelay is 101"},
      {"transition style", setting(offsetof(SystemData, TransitionStyle), 3),
       "TransitionStyle is 3"},
      {"window flag", setting(offsetof(SystemData, Windowed), 2), "Windowed is 2"},
      {"volume", setting(offsetof(SystemData, MasterVolume), 65537), "MasterVolume is 65537"},
      {"negative volume", setting(offsetof(SystemData, MasterVolume), -1), "MasterVolume is -1"},
      {"music switch", setting(offsetof(SystemData, MusicOn), 7), "MusicOn is 7"},
      {"option switch", setting(offsetof(SystemData, OptionFlag), -1), "OptionFlag is -1"},
  };
}

TEST_F(LoadSave, SoundFileIsReadAndNothingWritten) {
  auto d = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*d, slots.get(), 1);
  d->MasterVolume = 65536;  // what a run without a sound device keeps
  std::string image = save::BuildSaveImage(*d, slots.get(), 200, Key());
  WriteFile("Save.sav", image);
  S().systemData.MmxEnabled = 77;  // the stored value replaces the probed one
  testing::internal::CaptureStderr();
  EXPECT_EQ(save::LoadSaveFile(), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  EXPECT_EQ(std::memcmp(&S().systemData, d.get(), sizeof(SystemData)), 0);
  EXPECT_EQ(std::memcmp(S().slots, slots.get(), save::kSlotAreaSize), 0);
  // Compared inside EXPECT_TRUE, because a failing EXPECT_EQ would print two images of 264,749
  // bytes.
  EXPECT_TRUE(ReadFile("Save.sav") == image);  // reading writes nothing
  EXPECT_EQ(save::SaveImageProblem(image, Key()), "");
}

TEST_F(LoadSave, DamagedFileIsMovedAsideAndANewGameStarts) {
  auto d = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*d, slots.get(), 2);
  const std::string good = save::BuildSaveImage(*d, slots.get(), 10, Key());
  int n = 0;
  for (const Damage& damage : Damages(Key())) {
    SCOPED_TRACE(damage.what);
    const std::string bytes = damage.spoil(good);
    WriteFile("Save.sav", bytes);
    // SaveImageProblem is asked about images of the right length; for the other lengths the reason
    // is looked for in the output of LoadSaveFile below.
    if (bytes.size() == kSaveFileSize) {
      EXPECT_NE(save::SaveImageProblem(bytes, Key()).find(damage.reason), std::string::npos)
          << save::SaveImageProblem(bytes, Key());
    }
    Reports().clear();
    // Clears the settings that the case before loaded, so the defaults found below come from this
    // load.
    state::ResetStore();
    testing::internal::CaptureStderr();
    EXPECT_EQ(save::LoadSaveFile(), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Reports(), std::vector<std::string>{"存档文件已损坏\n将作为新游戏开始"});
    EXPECT_NE(err.find(damage.reason), std::string::npos) << err;
    EXPECT_NE(err.find("message box: 创建存档文件: 正在创建存档文件"), std::string::npos) << err;
    // The damaged bytes stay on the disk, numbered after the first.
    const std::string kept = n == 0 ? "Save.sav.damaged" : "Save.sav.damaged." + std::to_string(n);
    // The files kept by earlier cases are still there, so the names count up: Save.sav.damaged for
    // the first case, Save.sav.damaged.1 for the second, and so on.
    EXPECT_NE(err.find("kept as " + (dir_ / kept).string()), std::string::npos) << err;
    EXPECT_TRUE(ReadFile(kept) == bytes);
    ++n;
    // A new game: the defaults, in a new file.
    EXPECT_EQ(S().systemData.TextDelay, 30);
    // An empty answer means that no problem was found, so the new file would load at the next
    // start.
    EXPECT_EQ(save::SaveImageProblem(ReadFile("Save.sav"), Key()), "");
    EXPECT_FALSE(fs::exists("Save.sav.bak"));  // a new file backs nothing up
  }
}

TEST_F(LoadSave, DamagedFileWithASoundBackupGoesOnFromTheBackup) {
  auto d = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*d, slots.get(), 3);
  const std::string backup = save::BuildSaveImage(*d, slots.get(), 99, Key());
  // The right length, so the header gives it away and not the size.
  const std::string damaged(kSaveFileSize, 'x');
  WriteFile("Save.sav", damaged);
  WriteFile("Save.sav.bak", backup);
  testing::internal::CaptureStderr();
  EXPECT_EQ(save::LoadSaveFile(), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Reports(), std::vector<std::string>{"存档文件已损坏\n将从备份继续"});
  EXPECT_NE(err.find("going on from the backup " + (dir_ / "Save.sav.bak").string()),
            std::string::npos)
      << err;
  // Going on from a backup is not a new game, so the creation notice stays away.
  EXPECT_EQ(err.find("正在创建存档文件"), std::string::npos) << err;
  EXPECT_EQ(std::memcmp(&S().systemData, d.get(), sizeof(SystemData)), 0);
  EXPECT_EQ(std::memcmp(S().slots, slots.get(), save::kSlotAreaSize), 0);
  // Afterwards there are three files: Save.sav with the backup's bytes, the backup itself, and the
  // damaged file under its new name. The backup is copied, not moved, so it is there if this start
  // fails too.
  EXPECT_TRUE(ReadFile("Save.sav") == backup);
  EXPECT_TRUE(ReadFile("Save.sav.bak") == backup);
  EXPECT_TRUE(ReadFile("Save.sav.damaged") == damaged);
}

// A backup that cannot be used is set aside like a damaged Save.sav: the
// new game's writes (the first of which keeps a backup) never replace it.
TEST_F(LoadSave, ADamagedBackupIsSetAsideAndNeverReplaced) {
  // The settings of a sound file, but a text delay of 101 and five slots in use.
  auto d = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*d, slots.get(), 4);
  d->TextDelay = 101;
  // Gives this backup something to lose: one bad setting makes it unusable, but it still holds
  // five saved games.
  for (int n : {1, 2, 3, 4, 5}) slots[n].inUse = 1;
  const std::string fiveSlots = save::BuildSaveImage(*d, slots.get(), 30, Key());
  const struct {
    const char* what;
    std::string backup;  // "" for a FIFO
    const char* reason;
  } cases[] = {
      {"short", std::string(500, 'y'), "it is 500 bytes long"},
      {"text delay 101", fiveSlots, "TextDelay is 101, outside 0 to 100"},
      {"a FIFO", "", "it is a FIFO"},
  };
  const std::string damaged(kSaveFileSize, 'x');
  for (const auto& c : cases) {
    for (bool saveThere : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (saveThere ? ", Save.sav damaged" : ", no Save.sav"));
      for (const char* f :
           {"Save.sav", "Save.sav.damaged", "Save.sav.bak", "Save.sav.bak.damaged"}) {
        // Removes a file or the FIFO itself, and does nothing where the name is missing.
        fs::remove(f);
      }
      Reports().clear();
      state::ResetStore();
      // The writes at the end of the case before have marked the backup as kept. Without this
      // reset the writes below would keep none.
      save::ResetSaveFileState();
      if (saveThere) WriteFile("Save.sav", damaged);
      if (c.backup.empty()) {
        // Opening a FIFO for reading normally waits for a writer, so a load that did not look at
        // the file's kind first would hang here.
        ASSERT_EQ(mkfifo("Save.sav.bak", 0644), 0);
      } else {
        WriteFile("Save.sav.bak", c.backup);
      }
      testing::internal::CaptureStderr();
      EXPECT_EQ(save::LoadSaveFile(), 1);
      std::string err = testing::internal::GetCapturedStderr();
      EXPECT_NE(err.find("the backup " + (dir_ / "Save.sav.bak").string() + " is damaged too (" +
                         c.reason),
                std::string::npos)
          << err;
      EXPECT_NE(err.find("kept as " + (dir_ / "Save.sav.bak.damaged").string()), std::string::npos)
          << err;
      // With Save.sav missing, the bad backup is told on stderr and no report is made. With
      // Save.sav damaged, one report covers both files.
      EXPECT_EQ(Reports(), saveThere ? std::vector<std::string>{"存档文件及其备份均已损坏\n"
                                                                "将作为新游戏开始"}
                                     : std::vector<std::string>{});
      EXPECT_EQ(S().systemData.TextDelay, 30);
      if (saveThere) {
        EXPECT_TRUE(ReadFile("Save.sav.damaged") == damaged);
      }
      // The run saves twice; the second run's first write keeps a backup again.
      FillPattern(S().systemData, S().slots, 7);
      // The first write backs up the new game's file, the second leaves that backup alone, and the
      // third, in a new run, replaces it. None of them may touch Save.sav.bak.damaged.
      EXPECT_EQ(save::WriteSaveFile(), 1);
      EXPECT_EQ(save::WriteSaveFile(), 1);
      save::ResetSaveFileState();
      EXPECT_EQ(save::WriteSaveFile(), 1);
      EXPECT_TRUE(fs::exists("Save.sav.bak"));
      if (c.backup.empty()) {
        // Reading a FIFO could block, so its kind is checked instead of its content.
        EXPECT_TRUE(fs::is_fifo("Save.sav.bak.damaged"));
      } else {
        EXPECT_TRUE(ReadFile("Save.sav.bak.damaged") == c.backup);
      }
    }
  }
}

// What a write cut off between keeping the backup and renaming the new file
// leaves where links cannot be made: the backup alone.
TEST_F(LoadSave, MissingFileWithASoundBackupGoesOnFromTheBackup) {
  auto d = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*d, slots.get(), 6);
  const std::string backup = save::BuildSaveImage(*d, slots.get(), 7, Key());
  WriteFile("Save.sav.bak", backup);
  EXPECT_EQ(save::LoadSaveFile(), 1);
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(std::memcmp(&S().systemData, d.get(), sizeof(SystemData)), 0);
  // The load puts Save.sav back from the backup, without a report, since nothing was found
  // damaged.
  EXPECT_TRUE(ReadFile("Save.sav") == backup);
}

TEST_F(LoadSave, FileThatCannotBeReadIsReportedAndKept) {
  // Held open, unshared, elsewhere.
  std::string image(kSaveFileSize, 'x');
  WriteFile("Save.sav", image);
  {
    auto holder = platform::OpenFile("Save.sav", platform::OpenMode::WriteExisting);
    ASSERT_TRUE(holder);
    EXPECT_EQ(save::LoadSaveFile(), 0);
  }
  EXPECT_EQ(Reports(), std::vector<std::string>{"无法读取存档文件"});
  // Read, these bytes would count as damaged and be moved aside. The file stays in place because a
  // file that cannot be read is not judged at all.
  EXPECT_EQ(ReadFile("Save.sav"), image);

  // Not a file at all.
  fs::remove("Save.sav");
  // A directory under the file's name gets the same answer, and is neither removed nor renamed.
  fs::create_directory("Save.sav");
  Reports().clear();
  EXPECT_EQ(save::LoadSaveFile(), 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"无法读取存档文件"});
  EXPECT_TRUE(fs::is_directory("Save.sav"));
}

// What is no regular file of its own stops start-up, saying what it is,
// and stays as it was; a link is never followed, nor replaced by a file.
TEST_F(LoadSave, ASaveFileThatIsNoRegularFileIsToldForWhatItIs) {
  auto d = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*d, slots.get(), 5);
  const std::string sound = save::BuildSaveImage(*d, slots.get(), 8, Key());
  const struct {
    const char* what;
    // Puts the entry in place; false means that the system refused to make it.
    std::function<bool()> make;
    std::string says;
    // The kind the entry must still have after the load, taken without following a link.
    fs::file_type type;
  } cases[] = {
      {"a FIFO", [] { return mkfifo("Save.sav", 0644) == 0; }, "it is a FIFO, not a regular file",
       fs::file_type::fifo},
      {"a directory", [] { return fs::create_directory("Save.sav"); },
       "it is a directory, not a regular file", fs::file_type::directory},
      {"a device", [] { return mknod("Save.sav", S_IFCHR | 0644, makedev(1, 3)) == 0; },
       "it is a device, not a regular file", fs::file_type::character},
      {"a link to a sound file",
       [&] {
         WriteFile("real.sav", sound);
         fs::create_symlink("real.sav", "Save.sav");
         return true;
       },
       "is a symbolic link to real.sav; a save file is never read or written through a link",
       fs::file_type::symlink},
      {"a dangling link",
       [] {
         // The link's target lies in a directory that does not exist, so a load that followed the
         // link would find no file or try to make one there.
         fs::create_symlink("gone/Save.sav", "Save.sav");
         return true;
       },
       "is a symbolic link to gone/Save.sav;", fs::file_type::symlink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all because the case before may have left a directory; on a link it removes the link
    // and not its target.
    fs::remove_all("Save.sav");
    // Removed so that the check of real.sav further down applies to the one case that makes it.
    fs::remove("real.sav");
    if (!c.make()) {
      // Making a device node takes a privilege the test may not have.
      ASSERT_EQ(std::string(c.what), "a device") << std::strerror(errno);
      continue;
    }
    Reports().clear();
    state::ResetStore();
    testing::internal::CaptureStderr();
    EXPECT_EQ(save::LoadSaveFile(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Reports(), std::vector<std::string>{"无法读取存档文件"});
    EXPECT_NE(err.find((dir_ / "Save.sav").string()), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    // A dangling link looks like a missing file to code that follows links; it has to be told as a
    // link.
    EXPECT_EQ(err.find("No such file"), std::string::npos) << err;
    EXPECT_EQ(fs::symlink_status("Save.sav").type(), c.type);
    // ResetStore left 0 here. Creating a new file would have set 30.
    EXPECT_EQ(S().systemData.TextDelay, 0);  // nothing read
    if (fs::exists("real.sav")) {
      EXPECT_TRUE(ReadFile("real.sav") == sound);
    }
    EXPECT_FALSE(fs::exists("gone"));
    for (const char* f : {"Save.sav.damaged", "Save.sav.tmp", "Save.sav.bak"}) {
      // fs::exists on a bare path follows links; with symlink_status even a dangling link left
      // under one of these names counts.
      EXPECT_FALSE(fs::exists(fs::symlink_status(f))) << f;
    }
  }
}

TEST_F(LoadSave, NoScratchMemoryWhileLoading) {
  auto d = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*d, slots.get(), 4);
  WriteFile("Save.sav", save::BuildSaveImage(*d, slots.get(), 10, Key()));
  // Makes the scratch allocation of the next load fail. The load must then give up before it
  // changes the settings, as the last line checks with Windowed.
  platform::InjectAllocFailures(0, 1);
  EXPECT_EQ(save::LoadSaveFile(), 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"无法创建遮罩数据内存"});
  EXPECT_EQ(S().systemData.Windowed, 0);
}

// --- writing ----------------------------------------------------------------

class WriteSave : public SaveTest {
 protected:
  // A valid Save.sav holding a pattern; returns its bytes.
  std::string Existing() {
    // Pattern 5 here and pattern 11 in NewData differ, so a test can tell whether the file holds
    // the old data or the new.
    auto d = std::make_unique<SystemData>();
    auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
    FillPattern(*d, slots.get(), 5);
    std::string image = save::BuildSaveImage(*d, slots.get(), 42, Key());
    WriteFile("Save.sav", image);
    return image;
  }
  // Fills the memory blocks with another pattern.
  void NewData() { FillPattern(S().systemData, S().slots, 11); }
  // Parses the file instead of comparing bytes, because the seed comes from the clock and changes
  // the scrambled form. The ASSERT leaves this helper, not the test that called it.
  void ExpectFileHoldsMemory() {
    auto d = std::make_unique<SystemData>();
    auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
    ASSERT_TRUE(save::ParseSaveImage(ReadFile("Save.sav"), Key(), *d, slots.get()));
    EXPECT_EQ(std::memcmp(d.get(), &S().systemData, sizeof(SystemData)), 0);
    EXPECT_EQ(std::memcmp(slots.get(), S().slots, save::kSlotAreaSize), 0);
  }
};

TEST_F(WriteSave, WritesTheBlocksWithTheClockSeed) {
  // The file must exist first: WriteSaveFile replaces Save.sav but does not create it.
  Existing();
  NewData();
  EXPECT_EQ(save::WriteSaveFile(), 1);
  EXPECT_TRUE(Reports().empty());
  std::string file = ReadFile("Save.sav");
  ASSERT_EQ(file.size(), kSaveFileSize);
  // The remainder lies between 0 and 254. The check needs the tick count to stand still between
  // the write and this line.
  EXPECT_EQ(static_cast<uint8_t>(file.back()), platform::TickCount() % 255);
  ExpectFileHoldsMemory();
  EXPECT_FALSE(fs::exists("Save.sav.tmp"));
}

TEST_F(WriteSave, SameDataAndClockModulo255GiveTheSameBytes) {
  Existing();
  NewData();
  ASSERT_EQ(save::WriteSaveFile(), 1);
  std::string first = ReadFile("Save.sav");
  // 255 ms later the remainder is the same: ticks 1000 and 1255 both give 235. One more
  // millisecond gives 236 and another stream.
  platform::SleepMs(255);
  ASSERT_EQ(save::WriteSaveFile(), 1);
  EXPECT_EQ(ReadFile("Save.sav"), first);
  platform::SleepMs(1);
  ASSERT_EQ(save::WriteSaveFile(), 1);
  std::string third = ReadFile("Save.sav");
  EXPECT_NE(third, first);
  // The modulo covers the step from 254 back to 0.
  EXPECT_EQ(static_cast<uint8_t>(third.back()), (static_cast<uint8_t>(first.back()) + 1) % 255);
  ExpectFileHoldsMemory();
}

TEST_F(WriteSave, MissingFileIsNotCreated) {
  NewData();
  // Creating the file is left to LoadSaveFile; a write without a Save.sav fails and leaves nothing
  // behind, not even a temporary file.
  EXPECT_EQ(save::WriteSaveFile(), 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"无法打开存档文件"});
  EXPECT_FALSE(fs::exists("Save.sav"));
  EXPECT_FALSE(fs::exists("Save.sav.tmp"));
}

TEST_F(WriteSave, NoScratchMemoryLeavesTheFile) {
  std::string old = Existing();
  NewData();
  platform::InjectAllocFailures(0, 1);
  EXPECT_EQ(save::WriteSaveFile(), 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"无法创建存档用内存"});
  // The allocation fails before the old file is touched.
  EXPECT_EQ(ReadFile("Save.sav"), old);
}

TEST_F(WriteSave, AWriterThatOverlapsAnotherFailsAndTheFirstCompletes) {
  std::string old = Existing();
  NewData();
  // Held elsewhere for the whole write.
  {
    auto holder = platform::OpenFile("Save.sav", platform::OpenMode::WriteExisting);
    ASSERT_TRUE(holder);
    // The writer has to open the existing Save.sav itself, which the holder prevents, so it gives
    // up with the old bytes in place.
    EXPECT_EQ(save::WriteSaveFile(), 0);
    EXPECT_EQ(Reports(), std::vector<std::string>{"无法打开存档文件"});
    EXPECT_EQ(ReadFile("Save.sav"), old);
  }
  // A second writer starting while the first has its new file ready, and
  // again once that file has replaced the old one but is still held.
  for (save::WriteStage stage : {save::WriteStage::TempWritten, save::WriteStage::Replaced}) {
    Reports().clear();
    // Neither result of WriteSaveFile, so a hook that did not run shows as -1.
    int inner = -1;
    save::TestHooks().onStage = [&](save::WriteStage s) {
      if (s != stage) return;
      save::TestHooks().onStage = nullptr;
      inner = save::WriteSaveFile();
    };
    EXPECT_EQ(save::WriteSaveFile(), 1);
    EXPECT_EQ(inner, 0);
    // The one report is the inner writer's; the outer write completes without any.
    EXPECT_EQ(Reports(), std::vector<std::string>{"无法打开存档文件"});
    ExpectFileHoldsMemory();
    EXPECT_FALSE(fs::exists("Save.sav.tmp"));
  }
}

TEST_F(WriteSave, ACrashBeforeTheRenameLeavesTheOldFileWhole) {
  std::string old = Existing();
  NewData();
  // In this style the child is forked at the EXPECT_EXIT and starts with this test's memory and
  // working directory, so it has the data from NewData and finds Save.sav.
  GTEST_FLAG_SET(death_test_style, "fast");  // the child writes into this test's directory
  EXPECT_EXIT(
      {
        save::TestHooks().onStage = [](save::WriteStage s) {
          // _Exit runs no destructors and no exit handlers, so nothing tidies up the temporary
          // file, much as in a crash.
          if (s == save::WriteStage::TempWritten) std::_Exit(3);
        };
        save::WriteSaveFile();
      },
      testing::ExitedWithCode(3), "");
  // The child's files are seen here, but its hook and its memory are not: they were changed in the
  // child's own copy of the process.
  EXPECT_EQ(ReadFile("Save.sav"), old);
  ASSERT_TRUE(fs::exists("Save.sav.tmp"));  // what the crash left
  // The new file was complete and only the rename was missing.
  EXPECT_EQ(fs::file_size("Save.sav.tmp"), kSaveFileSize);

  // The next start reads the old file; the next write replaces the leftover.
  state::ResetStore();
  EXPECT_EQ(save::LoadSaveFile(), 1);
  NewData();
  EXPECT_EQ(save::WriteSaveFile(), 1);
  ExpectFileHoldsMemory();
  EXPECT_FALSE(fs::exists("Save.sav.tmp"));
}

TEST_F(WriteSave, NewFileThatCannotBeMadeLeavesTheOldOne) {
  std::string old = Existing();
  // A directory under the temporary name cannot be opened for writing, so the write fails before
  // it reaches Save.sav.
  fs::create_directory("Save.sav.tmp");  // in the way
  NewData();
  EXPECT_EQ(save::WriteSaveFile(), 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"无法写入存档文件"});
  EXPECT_EQ(ReadFile("Save.sav"), old);
}

TEST_F(WriteSave, TheFirstWriteOfARunKeepsTheOldFileAsTheBackup) {
  const std::string old = Existing();
  ASSERT_EQ(save::LoadSaveFile(), 1);
  NewData();
  ASSERT_EQ(save::WriteSaveFile(), 1);
  EXPECT_TRUE(ReadFile("Save.sav.bak") == old);
  const std::string first = ReadFile("Save.sav");
  // Once a run: a second write leaves the backup as it was.
  FillPattern(S().systemData, S().slots, 12);
  ASSERT_EQ(save::WriteSaveFile(), 1);
  EXPECT_TRUE(ReadFile("Save.sav.bak") == old);
  ExpectFileHoldsMemory();
  // The next run keeps what the last one wrote last.
  save::ResetSaveFileState();
  // This is what the second write left. The backup of the next run must be these bytes and not
  // those of the first write.
  const std::string last = ReadFile("Save.sav");
  NewData();
  ASSERT_EQ(save::WriteSaveFile(), 1);
  EXPECT_TRUE(ReadFile("Save.sav.bak") == last);
  EXPECT_FALSE(ReadFile("Save.sav.bak") == first);
}

TEST_F(WriteSave, ACrashAfterTheBackupLeavesTheOldFileAndItsBackup) {
  const std::string old = Existing();
  NewData();
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        save::TestHooks().onStage = [](save::WriteStage s) {
          // At this stage the backup exists and the rename has not happened, so both names must
          // hold the old bytes. The backup therefore cannot be made by moving Save.sav away.
          if (s == save::WriteStage::BackedUp) std::_Exit(3);
        };
        save::WriteSaveFile();
      },
      testing::ExitedWithCode(3), "");
  EXPECT_TRUE(ReadFile("Save.sav") == old);
  EXPECT_TRUE(ReadFile("Save.sav.bak") == old);
}

TEST_F(WriteSave, FailuresNameTheFileAndTheSystemsReason) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(save::WriteSaveFile(), 0);  // no Save.sav
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(
      err.find("vok: cannot open " + (dir_ / "Save.sav").string() + ": No such file or directory"),
      std::string::npos)
      << err;
  Existing();
  fs::create_directory("Save.sav.tmp");
  testing::internal::CaptureStderr();
  EXPECT_EQ(save::WriteSaveFile(), 0);
  err = testing::internal::GetCapturedStderr();
  // Here the temporary file is named, as that is the one that could not be written.
  EXPECT_NE(err.find("vok: cannot write " + (dir_ / "Save.sav.tmp").string() + ": "),
            std::string::npos)
      << err;
}

// --- where the file lives -----------------------------------------------------

class SaveDirectory : public SaveTest {
 protected:
  void SetUp() override {
    // The base runs first, because the paths below are built from its dir_.
    SaveTest::SetUp();
    setenv("XDG_DATA_HOME", (dir_ / "data-home").c_str(), 1);
    // The player's settings file is read too: one of the test's own.
    setenv("XDG_CONFIG_HOME", (dir_ / "config-home").c_str(), 1);
  }
  void TearDown() override {
    // Gives back the write permission that one test takes away; without it the files inside could
    // not be removed. fs::permissions throws for a missing path, so each test of this fixture has
    // to create "game".
    fs::permissions(dir_ / "game", fs::perms::owner_all, fs::perm_options::add);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    SaveTest::TearDown();
  }
};

TEST_F(SaveDirectory, WritableDataDirectoryIsUsedAsItIs) {
  fs::create_directory("game");
  fs::current_path("game");
  EXPECT_EQ(save::ChooseSaveDirectory("", "Title"), (dir_ / "game" / "Save.sav").string());
  // The empty string stands for the data directory, which is the working directory here, although
  // the returned path is absolute.
  EXPECT_EQ(save::SaveDirectory(), "");
  EXPECT_EQ(save::LoadSaveFile(), 1);
  EXPECT_TRUE(fs::exists(dir_ / "game" / "Save.sav"));
  EXPECT_FALSE(fs::exists(dir_ / "data-home"));
}

TEST_F(SaveDirectory, ReadOnlyDataDirectoryGivesThePlayersOwnWithACopyOfItsFile) {
  fs::create_directory("game");
  auto d = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*d, slots.get(), 8);
  const std::string theirs = save::BuildSaveImage(*d, slots.get(), 3, Key());
  // Written before the permissions change, as the directory takes no new files afterwards.
  WriteFile("game/Save.sav", theirs);
  fs::permissions("game", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::current_path("game");
  const fs::path mine = dir_ / "data-home" / "vok" / "A_Title" / "Save.sav";
  // The title becomes a single directory name: the slash in "A/Title" turns into an underscore, so
  // it does not make two levels.
  EXPECT_EQ(save::ChooseSaveDirectory("", "A/Title"), mine.string());
  EXPECT_TRUE(ReadFile(mine) == theirs);
  EXPECT_EQ(save::LoadSaveFile(), 1);
  EXPECT_EQ(std::memcmp(&S().systemData, d.get(), sizeof(SystemData)), 0);
  FillPattern(S().systemData, S().slots, 11);
  EXPECT_EQ(save::WriteSaveFile(), 1);
  EXPECT_TRUE(ReadFile(dir_ / "game" / "Save.sav") == theirs);  // never changed
  EXPECT_FALSE(fs::exists(dir_ / "game" / "Save.sav.tmp"));
  // The backup is made next to the player's file too, since the game's directory cannot take it.
  EXPECT_TRUE(ReadFile(mine.string() + ".bak") == theirs);
  // Once there, the player's file is not replaced by the game's again.
  const std::string written = ReadFile(mine);
  save::ResetSaveFileState();
  // Copying again would throw away the player's progress, so the game's file is used just where
  // the player has none yet.
  save::ChooseSaveDirectory("", "A/Title");
  EXPECT_TRUE(ReadFile(mine) == written);
}

// The order of the places, from the facts alone: the option, the player's
// save-dir key, the writable data directory, the player's data directory.
TEST(SaveDirectoryChoice, TheFirstPlaceThatAppliesWins) {
  using save::SavePlace;
  struct Case {
    const char* option;
    const char* setting;
    // Null stands for an unknown home directory; "~/saves" is then taken as an ordinary relative
    // path, /start/~/saves.
    const char* home;
    bool writable;
    const char* playerData;
    const char* title;
    SavePlace place;
    // Empty for the data directory and for Nowhere; `place` tells the two apart.
    const char* dir;
  } cases[] = {
      {"/opt", "/set", "/home/p", true, "/d", "T", SavePlace::Option, "/opt"},
      {"rel/o", "", "/home/p", false, "/d", "T", SavePlace::Option, "/start/rel/o"},
      {"~/o", "", "/home/p", true, "/d", "T", SavePlace::Option, "/start/~/o"},
      {"", "/set", "/home/p", false, "/d", "T", SavePlace::PlayerSetting, "/set"},
      {"", "~/saves", "/home/p", true, "/d", "T", SavePlace::PlayerSetting, "/home/p/saves"},
      {"", "~/saves", nullptr, true, "/d", "T", SavePlace::PlayerSetting, "/start/~/saves"},
      {"", "~user/s", "/home/p", true, "/d", "T", SavePlace::PlayerSetting, "/start/~user/s"},
      {"", "saves", "/home/p", true, "/d", "T", SavePlace::PlayerSetting, "/start/saves"},
      {"", "", "/home/p", true, "/d", "T", SavePlace::DataDirectory, ""},
      {"", "", "/home/p", false, "/d", "A/B", SavePlace::PlayerData, "/d/A_B"},
      {"", "", "/home/p", false, "/d", "..", SavePlace::PlayerData, "/d/_.."},
      {"", "", "/home/p", false, "/d", "", SavePlace::PlayerData, "/d/_"},
      {"", "", "/home/p", false, "", "T", SavePlace::Nowhere, ""},
  };
  for (const Case& c : cases) {
    save::SavePlaceFacts f;
    f.option = c.option;
    f.playerSetting = c.setting;
    f.home = c.home;
    f.startDir = "/start";
    f.dataDirWritable = c.writable;
    f.playerDataDir = c.playerData;
    f.title = c.title;
    // A relative path is joined to startDir. A leading "~/" is replaced by the home directory in
    // the player's setting but not in the option: "~/saves" gives /home/p/saves, "~/o" gives
    // /start/~/o. Titles are made into one safe name, so ".." becomes "_.." and cannot lead out of
    // the player's data directory.
    const save::SaveDirChoice got = save::ChooseSavePlace(f);
    SCOPED_TRACE(std::string(c.option) + " | " + c.setting + " | " + c.title);
    EXPECT_EQ(got.place, c.place);
    EXPECT_EQ(got.dir, c.dir);
  }
}

TEST_F(SaveDirectory, ThePlayersKeyIsReadWhenNoOptionIsGiven) {
  fs::create_directory("game");
  fs::create_directories("config-home/vok");
  // The path is relative to the test's directory, so it has to be written before the change into
  // "game".
  WriteFile("config-home/vok/vok.ini", "[vok]\nsave-dir=from-key\n");
  const std::string start = dir_.string();
  fs::current_path("game");
  // Relative to where vok started, not to the data directory.
  EXPECT_EQ(save::ChooseSaveDirectory("", "Title", start),
            (dir_ / "from-key" / "Save.sav").string());
  EXPECT_TRUE(fs::is_directory(dir_ / "from-key"));
  // The option wins over the key.
  save::ResetSaveFileState();
  EXPECT_EQ(save::ChooseSaveDirectory((dir_ / "opt").string(), "Title", start),
            (dir_ / "opt" / "Save.sav").string());
}

TEST_F(SaveDirectory, AGivenDirectoryWinsAndIsMade) {
  fs::create_directory("game");
  fs::current_path("game");
  // Neither level exists yet, so both have to be made.
  const fs::path want = dir_ / "mine" / "saves";
  EXPECT_EQ(save::ChooseSaveDirectory(want.string(), "Title"), (want / "Save.sav").string());
  EXPECT_EQ(save::LoadSaveFile(), 1);
  EXPECT_TRUE(fs::exists(want / "Save.sav"));
  EXPECT_FALSE(fs::exists(dir_ / "game" / "Save.sav"));
}

// --- checkpoints and slots ----------------------------------------------------

class Slots : public SaveTest {};

TEST_F(Slots, CheckpointCopiesTheLiveRecordToSlotsZeroAndEleven) {
  FillPattern(S().systemData, S().slots, 1);
  // A slot outside the checkpoint's two, copied to show that it is left alone.
  state::SceneState before5 = S().slots[5];
  S().live.position = 1234;
  S().live.registers[7] = -5;
  // The flag is copied like the other fields, so a checkpoint can also clear it in slots 0 and 11.
  S().live.inUse = 0;
  save::TakeCheckpoint();
  EXPECT_EQ(std::memcmp(&S().slots[0], &S().live, sizeof(SceneState)), 0);
  EXPECT_EQ(std::memcmp(&S().slots[11], &S().live, sizeof(SceneState)), 0);
  EXPECT_EQ(std::memcmp(&S().slots[5], &before5, sizeof(SceneState)), 0);
}

TEST_F(Slots, SaveToSlotFourStampsAndCopiesTheCheckpoint) {
  // A file of zeros is enough here: the write needs Save.sav to exist but does not check its
  // content.
  WriteFile("Save.sav", std::string(kSaveFileSize, '\0'));
  S().live.position = 99;
  save::TakeCheckpoint();
  S().live.position = 500;  // moved on since the checkpoint
  // Moves the clock on by a minute and a second, so a stamp taken at the checkpoint would differ
  // from the time of the save.
  platform::SleepMs(61000);
  EXPECT_EQ(save::SaveToSlot(4), 1);
  const platform::LocalTime now = platform::GetLocalTime();
  // The save takes slot 0, not the live record, whose position is 500 by now. Slots 0 and 11 get
  // the time and the flag as well, so the three stay identical.
  for (int n : {0, 4, 11}) {
    EXPECT_EQ(std::memcmp(&S().slots[n], &S().slots[0], sizeof(SceneState)), 0) << n;
    EXPECT_EQ(S().slots[n].inUse, 1);
    EXPECT_EQ(S().slots[n].position, 99);
  }
  const state::SaveTime& t = S().slots[4].saveTime;
  EXPECT_EQ(t.year, now.year);
  EXPECT_EQ(t.month, now.month);
  EXPECT_EQ(t.day, now.day);
  EXPECT_EQ(t.minute, now.minute);
  EXPECT_EQ(t.second, now.second);
  EXPECT_EQ(S().slots[3].inUse, 0);
  // The file holds it.
  auto d = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  ASSERT_TRUE(save::ParseSaveImage(ReadFile("Save.sav"), Key(), *d, slots.get()));
  EXPECT_EQ(std::memcmp(&slots[4], &S().slots[4], sizeof(SceneState)), 0);

  // The live record still says 0: the next checkpoint takes continue away.
  save::TakeCheckpoint();
  // Slot 4 is a copy of its own and keeps its flag.
  EXPECT_EQ(S().slots[11].inUse, 0);
  EXPECT_EQ(S().slots[4].inUse, 1);
}

TEST_F(Slots, SlotZeroAndNumbersOutsideTheAreaSaveNothing) {
  WriteFile("Save.sav", std::string(kSaveFileSize, '\0'));
  std::string before = ReadFile("Save.sav");
  S().live.position = 7;
  save::TakeCheckpoint();
  // Slot 0 holds the checkpoint that the other saves are copied from, so it is refused with a
  // report. Numbers outside the slots are refused silently.
  EXPECT_EQ(save::SaveToSlot(0), 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"无法保存到Ｓａｖｅ０"});
  Reports().clear();
  for (int n : {-1, 20, 1000000}) {
    EXPECT_EQ(save::SaveToSlot(n), 0) << n;
  }
  EXPECT_TRUE(Reports().empty());
  // A refused save sets no flag either.
  EXPECT_EQ(S().slots[0].inUse, 0);
  EXPECT_EQ(ReadFile("Save.sav"), before);
}

TEST_F(Slots, SaveToSlotWhoseWriteFailsStillAnswersOne) {
  // No Save.sav: the write is reported, the slots are set all the same.
  EXPECT_EQ(save::SaveToSlot(2), 1);
  EXPECT_EQ(Reports(), std::vector<std::string>{"无法打开存档文件"});
  EXPECT_EQ(S().slots[2].inUse, 1);
}

}  // namespace
}  // namespace vok::test
