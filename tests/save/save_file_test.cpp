#include <gtest/gtest.h>

#include <cstdlib>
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
  for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(one.Next(), expected);
  // Seed byte 200 is read as -56: the state starts at 0xFFFFFFC8, not 200.
  save::ScrambleGenerator high(200);
  EXPECT_EQ(high.state, 0xFFFFFFC8u);
  for (int expected : {32623, 28400, 3884, 31147, 21063}) EXPECT_EQ(high.Next(), expected);
  save::ScrambleGenerator low(127);
  EXPECT_EQ(low.state, 127u);
}

TEST(Scrambler, OnePassScramblesTheNextDescrambles) {
  std::string key(resources::kDefaultSaveKey);
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> copy = data;
  save::ScrambleGenerator a(77);
  save::ScrambleBlock(copy.data(), copy.size(), a, key);
  EXPECT_NE(copy, data);
  save::ScrambleGenerator b(77);
  save::ScrambleBlock(copy.data(), copy.size(), b, key);
  EXPECT_EQ(copy, data);
}

class SaveImage : public SaveTest {};

TEST_F(SaveImage, LayoutHeaderBlocksAndSeed) {
  auto data = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*data, slots.get(), 3);
  std::string image = save::BuildSaveImage(*data, slots.get(), 200, Key());
  ASSERT_EQ(image.size(), 264749u);

  // Header: the 26-byte text, then zeros, unscrambled.
  EXPECT_EQ(image.substr(0, 26), std::string(save::kSaveHeaderText, 26));
  EXPECT_EQ(image.substr(26, 102), std::string(102, '\0'));
  EXPECT_EQ(static_cast<uint8_t>(image[264748]), 200);

  // One stream over SystemData (at 128) and the slots (at 12,588), drawn
  // here independently of the program's generator.
  uint32_t state = 0xFFFFFFC8u;
  std::string plain(reinterpret_cast<const char*>(data.get()), sizeof(SystemData));
  plain.append(reinterpret_cast<const char*>(slots.get()), 252160);
  for (size_t i = 0; i < plain.size(); ++i) {
    state = state * 214013u + 2531011u;
    char k = Key()[((state >> 16) & 0x7FFF) % 46];
    ASSERT_EQ(static_cast<char>(image[128 + i] ^ k), plain[i]) << "byte " << 128 + i;
  }
}

TEST_F(SaveImage, RoundTripAndWrongKeyOrSize) {
  auto data = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*data, slots.get(), 9);
  for (int seed : {0, 127, 128, 200, 254}) {
    std::string image = save::BuildSaveImage(*data, slots.get(), static_cast<uint8_t>(seed), Key());
    auto d2 = std::make_unique<SystemData>();
    auto s2 = std::make_unique<SceneState[]>(state::kSlotCount);
    ASSERT_TRUE(save::ParseSaveImage(image, Key(), *d2, s2.get()));
    EXPECT_EQ(std::memcmp(d2.get(), data.get(), sizeof(SystemData)), 0) << seed;
    EXPECT_EQ(std::memcmp(s2.get(), slots.get(), save::kSlotAreaSize), 0) << seed;

    std::string otherKey(Key());
    otherKey[0] ^= 1;
    ASSERT_TRUE(save::ParseSaveImage(image, otherKey, *d2, s2.get()));
    EXPECT_NE(std::memcmp(s2.get(), slots.get(), save::kSlotAreaSize), 0);
  }
  std::string image = save::BuildSaveImage(*data, slots.get(), 5, Key());
  auto d3 = std::make_unique<SystemData>();
  auto s3 = std::make_unique<SceneState[]>(state::kSlotCount);
  EXPECT_FALSE(save::ParseSaveImage(image.substr(1), Key(), *d3, s3.get()));
  EXPECT_FALSE(save::ParseSaveImage(image + "x", Key(), *d3, s3.get()));
  EXPECT_EQ(d3->Windowed, 0);  // untouched
}

// --- loading and creating -------------------------------------------------------

class LoadSave : public SaveTest {};

TEST_F(LoadSave, MissingFileIsCreatedWithDefaultsAfterTheMessageBox) {
  S().systemData.MmxEnabled = 1;  // as probed when the window was made
  S().systemData.CgFlagTable[5] = 1;
  S().live.FontScale = 1.5;
  testing::internal::CaptureStderr();
  EXPECT_EQ(save::LoadSaveFile(), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("message box: 创建存档文件: 正在创建存档文件"), std::string::npos) << err;
  EXPECT_TRUE(Reports().empty());

  std::string file = ReadFile("Save.sav");
  ASSERT_EQ(file.size(), kSaveFileSize);
  auto d = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  ASSERT_TRUE(save::ParseSaveImage(file, Key(), *d, slots.get()));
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
  EXPECT_EQ(save::LoadSaveFile(), 1);
  EXPECT_EQ(fs::file_size("Save.sav"), kSaveFileSize);
  EXPECT_EQ(S().systemData.TextDelay, 30);
}

TEST_F(LoadSave, FileThatCannotBeCreatedShowsTheErrorBox) {
  // A working directory that no longer exists: nothing can be created in it.
  fs::create_directory("gone");
  fs::current_path("gone");
  fs::remove(dir_ / "gone");
  testing::internal::CaptureStderr();
  EXPECT_EQ(save::LoadSaveFile(), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("message box: 存档文件创建错误: 无法创建存档文件\\n硬盘空间不足或硬盘出错"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("正在创建存档文件"), std::string::npos);
  fs::current_path(dir_);
}

TEST_F(LoadSave, ExistingFileIsReadWhateverItsHeaderSays) {
  auto d = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*d, slots.get(), 1);
  std::string image = save::BuildSaveImage(*d, slots.get(), 200, Key());
  image.replace(0, 8, "NOT A VO");
  WriteFile("Save.sav", image);
  S().systemData.MmxEnabled = 77;  // the stored value replaces the probed one
  testing::internal::CaptureStderr();
  EXPECT_EQ(save::LoadSaveFile(), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("message box"), std::string::npos) << err;
  EXPECT_EQ(std::memcmp(&S().systemData, d.get(), sizeof(SystemData)), 0);
  EXPECT_EQ(std::memcmp(S().slots, slots.get(), save::kSlotAreaSize), 0);
  EXPECT_EQ(ReadFile("Save.sav"), image);  // reading writes nothing
}

TEST_F(LoadSave, FileOfTheWrongSizeIsReportedAndKept) {
  auto d = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*d, slots.get(), 2);
  std::string good = save::BuildSaveImage(*d, slots.get(), 10, Key());
  for (const std::string& bytes : {good.substr(0, 1000), good.substr(0, kSaveFileSize - 1),
                                   good + std::string(1, '\0'), good + good}) {
    WriteFile("Save.sav", bytes);
    Reports().clear();
    state::ResetStore();
    EXPECT_EQ(save::LoadSaveFile(), 0) << bytes.size();
    EXPECT_EQ(Reports(), std::vector<std::string>{"存档文件已损坏"});
    EXPECT_EQ(ReadFile("Save.sav"), bytes);
    EXPECT_EQ(S().systemData.Windowed, 0);  // nothing loaded
  }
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
  EXPECT_EQ(ReadFile("Save.sav"), image);

  // Not a file at all.
  fs::remove("Save.sav");
  fs::create_directory("Save.sav");
  Reports().clear();
  EXPECT_EQ(save::LoadSaveFile(), 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"无法读取存档文件"});
  EXPECT_TRUE(fs::is_directory("Save.sav"));
}

TEST_F(LoadSave, NoScratchMemoryWhileLoading) {
  auto d = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  FillPattern(*d, slots.get(), 4);
  WriteFile("Save.sav", save::BuildSaveImage(*d, slots.get(), 10, Key()));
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
    auto d = std::make_unique<SystemData>();
    auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
    FillPattern(*d, slots.get(), 5);
    std::string image = save::BuildSaveImage(*d, slots.get(), 42, Key());
    WriteFile("Save.sav", image);
    return image;
  }
  // Fills the memory blocks with another pattern.
  void NewData() { FillPattern(S().systemData, S().slots, 11); }
  void ExpectFileHoldsMemory() {
    auto d = std::make_unique<SystemData>();
    auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
    ASSERT_TRUE(save::ParseSaveImage(ReadFile("Save.sav"), Key(), *d, slots.get()));
    EXPECT_EQ(std::memcmp(d.get(), &S().systemData, sizeof(SystemData)), 0);
    EXPECT_EQ(std::memcmp(slots.get(), S().slots, save::kSlotAreaSize), 0);
  }
};

TEST_F(WriteSave, WritesTheBlocksWithTheClockSeed) {
  Existing();
  NewData();
  EXPECT_EQ(save::WriteSaveFile(), 1);
  EXPECT_TRUE(Reports().empty());
  std::string file = ReadFile("Save.sav");
  ASSERT_EQ(file.size(), kSaveFileSize);
  EXPECT_EQ(static_cast<uint8_t>(file.back()), platform::TickCount() % 255);
  ExpectFileHoldsMemory();
  EXPECT_FALSE(fs::exists("Save.sav.tmp"));
}

TEST_F(WriteSave, SameDataAndClockModulo255GiveTheSameBytes) {
  Existing();
  NewData();
  ASSERT_EQ(save::WriteSaveFile(), 1);
  std::string first = ReadFile("Save.sav");
  platform::SleepMs(255);
  ASSERT_EQ(save::WriteSaveFile(), 1);
  EXPECT_EQ(ReadFile("Save.sav"), first);
  platform::SleepMs(1);
  ASSERT_EQ(save::WriteSaveFile(), 1);
  std::string third = ReadFile("Save.sav");
  EXPECT_NE(third, first);
  EXPECT_EQ(static_cast<uint8_t>(third.back()), (static_cast<uint8_t>(first.back()) + 1) % 255);
  ExpectFileHoldsMemory();
}

TEST_F(WriteSave, MissingFileIsNotCreated) {
  NewData();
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
  EXPECT_EQ(ReadFile("Save.sav"), old);
}

TEST_F(WriteSave, AWriterThatOverlapsAnotherFailsAndTheFirstCompletes) {
  std::string old = Existing();
  NewData();
  // Held elsewhere for the whole write.
  {
    auto holder = platform::OpenFile("Save.sav", platform::OpenMode::WriteExisting);
    ASSERT_TRUE(holder);
    EXPECT_EQ(save::WriteSaveFile(), 0);
    EXPECT_EQ(Reports(), std::vector<std::string>{"无法打开存档文件"});
    EXPECT_EQ(ReadFile("Save.sav"), old);
  }
  // A second writer starting while the first has its new file ready, and
  // again once that file has replaced the old one but is still held.
  for (save::WriteStage stage : {save::WriteStage::TempWritten, save::WriteStage::Replaced}) {
    Reports().clear();
    int inner = -1;
    save::TestHooks().onStage = [&](save::WriteStage s) {
      if (s != stage) return;
      save::TestHooks().onStage = nullptr;
      inner = save::WriteSaveFile();
    };
    EXPECT_EQ(save::WriteSaveFile(), 1);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(Reports(), std::vector<std::string>{"无法打开存档文件"});
    ExpectFileHoldsMemory();
    EXPECT_FALSE(fs::exists("Save.sav.tmp"));
  }
}

TEST_F(WriteSave, ACrashBeforeTheRenameLeavesTheOldFileWhole) {
  std::string old = Existing();
  NewData();
  GTEST_FLAG_SET(death_test_style, "fast");  // the child writes into this test's directory
  EXPECT_EXIT(
      {
        save::TestHooks().onStage = [](save::WriteStage s) {
          if (s == save::WriteStage::TempWritten) std::_Exit(3);
        };
        save::WriteSaveFile();
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(ReadFile("Save.sav"), old);
  ASSERT_TRUE(fs::exists("Save.sav.tmp"));  // what the crash left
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
  fs::create_directory("Save.sav.tmp");  // in the way
  NewData();
  EXPECT_EQ(save::WriteSaveFile(), 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"无法写入存档文件"});
  EXPECT_EQ(ReadFile("Save.sav"), old);
}

// --- checkpoints and slots ----------------------------------------------------

class Slots : public SaveTest {};

TEST_F(Slots, CheckpointCopiesTheLiveRecordToSlotsZeroAndEleven) {
  FillPattern(S().systemData, S().slots, 1);
  state::SceneState before5 = S().slots[5];
  S().live.position = 1234;
  S().live.registers[7] = -5;
  S().live.inUse = 0;
  save::TakeCheckpoint();
  EXPECT_EQ(std::memcmp(&S().slots[0], &S().live, sizeof(SceneState)), 0);
  EXPECT_EQ(std::memcmp(&S().slots[11], &S().live, sizeof(SceneState)), 0);
  EXPECT_EQ(std::memcmp(&S().slots[5], &before5, sizeof(SceneState)), 0);
}

TEST_F(Slots, SaveToSlotFourStampsAndCopiesTheCheckpoint) {
  WriteFile("Save.sav", std::string(kSaveFileSize, '\0'));
  S().live.position = 99;
  save::TakeCheckpoint();
  S().live.position = 500;  // moved on since the checkpoint
  platform::SleepMs(61000);
  EXPECT_EQ(save::SaveToSlot(4), 1);
  const platform::LocalTime now = platform::GetLocalTime();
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
  EXPECT_EQ(S().slots[11].inUse, 0);
  EXPECT_EQ(S().slots[4].inUse, 1);
}

TEST_F(Slots, SlotZeroAndNumbersOutsideTheAreaSaveNothing) {
  WriteFile("Save.sav", std::string(kSaveFileSize, '\0'));
  std::string before = ReadFile("Save.sav");
  S().live.position = 7;
  save::TakeCheckpoint();
  EXPECT_EQ(save::SaveToSlot(0), 0);
  EXPECT_EQ(Reports(), std::vector<std::string>{"无法保存到Ｓａｖｅ０"});
  Reports().clear();
  for (int n : {-1, 20, 1000000}) {
    EXPECT_EQ(save::SaveToSlot(n), 0) << n;
  }
  EXPECT_TRUE(Reports().empty());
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
