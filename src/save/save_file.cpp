#include "save/save_file.h"

#include <bit>
#include <cstring>
#include <memory>

#include "core/report.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "resources/builtin.h"
#include "save/scrambler.h"

namespace vok::save {

static_assert(std::endian::native == std::endian::little, "the save file is little-endian");

const char kSaveHeaderText[27] =
    "\xA3\xD6\xA3\xCF\xA3\xCB\xCF\xB5\xCD\xB3\xA1\xA1\xA3\xD6\xA3\xE5\xA3\xF2\xA3\xB0\xA3\xAE\xA3"
    "\xB0\xA3\xB0";

namespace {

constexpr size_t kScratchSize = 1000000;  // one block, as large as the program has always taken
constexpr size_t kSystemOffset = kSaveHeaderSize;
constexpr size_t kSlotsOffset = kSystemOffset + sizeof(state::SystemData);
constexpr size_t kSeedOffset = kSlotsOffset + kSlotAreaSize;
static_assert(kSlotsOffset == 12588 && kSeedOffset == 264748);
static_assert(kSaveFileSize <= kScratchSize);

// The whole file image into `out` (kSaveFileSize bytes).
void FillImage(uint8_t* out, const state::SystemData& systemData, const state::SceneState* slots,
               uint8_t seed, std::string_view key) {
  std::memset(out, 0, kSaveHeaderSize);
  std::memcpy(out, kSaveHeaderText, sizeof kSaveHeaderText - 1);
  ScrambleGenerator gen(seed);
  std::memcpy(out + kSystemOffset, &systemData, sizeof systemData);
  ScrambleBlock(out + kSystemOffset, sizeof systemData, gen, key);
  std::memcpy(out + kSlotsOffset, slots, kSlotAreaSize);
  ScrambleBlock(out + kSlotsOffset, kSlotAreaSize, gen, key);  // the stream goes on
  out[kSeedOffset] = seed;
}

// Descrambles an image held in `image` (modified in place) into the blocks.
void TakeImage(uint8_t* image, std::string_view key, state::SystemData& systemData,
               state::SceneState* slots) {
  ScrambleGenerator gen(image[kSeedOffset]);
  ScrambleBlock(image + kSystemOffset, sizeof(state::SystemData), gen, key);
  ScrambleBlock(image + kSlotsOffset, kSlotAreaSize, gen, key);
  std::memcpy(&systemData, image + kSystemOffset, sizeof(state::SystemData));
  std::memcpy(slots, image + kSlotsOffset, kSlotAreaSize);
}

struct BlockDeleter {
  void operator()(void* p) const { platform::FreeBlock(p); }
};
using Scratch = std::unique_ptr<uint8_t, BlockDeleter>;

Scratch TakeScratch() {
  return Scratch(static_cast<uint8_t*>(platform::AllocZeroed(kScratchSize)));
}

// The file is missing (or empty, what an interrupted creation leaves).
int CreateSaveFile() {
  if (!platform::OpenFile(kSaveFileName, platform::OpenMode::WriteAlways)) {
    platform::MessageBoxOk("无法创建存档文件\n硬盘空间不足或硬盘出错", "存档文件创建错误");
    return 0;
  }
  platform::MessageBoxOk("正在创建存档文件", "创建存档文件");
  state::SaveStore& s = state::Store();
  const int32_t mmx = s.systemData.MmxEnabled;  // probed when the window was made
  std::memset(&s.systemData, 0, sizeof s.systemData);
  s.systemData.MmxEnabled = mmx;
  s.systemData.Windowed = 1;
  s.systemData.TextDelay = 30;
  s.systemData.TransitionStyle = 0;
  s.systemData.MasterVolume = 16384;
  s.systemData.MusicOn = 1;
  s.systemData.VoiceOn = 1;
  s.systemData.EffectsOn = 1;
  for (state::SceneState& slot : s.slots) slot.inUse = 0;
  WriteSaveFile();
  return 1;
}

}  // namespace

SaveFileHooks& TestHooks() {
  static SaveFileHooks hooks;
  return hooks;
}

std::string BuildSaveImage(const state::SystemData& systemData, const state::SceneState* slots,
                           uint8_t seed, std::string_view key) {
  std::string image(kSaveFileSize, '\0');
  FillImage(reinterpret_cast<uint8_t*>(image.data()), systemData, slots, seed, key);
  return image;
}

bool ParseSaveImage(std::string_view image, std::string_view key, state::SystemData& systemData,
                    state::SceneState* slots) {
  if (image.size() != kSaveFileSize) return false;
  std::string copy(image);
  TakeImage(reinterpret_cast<uint8_t*>(copy.data()), key, systemData, slots);
  return true;
}

int LoadSaveFile() {
  std::unique_ptr<platform::File> file =
      platform::OpenFile(kSaveFileName, platform::OpenMode::ReadExisting);
  if (!file) {
    // A file that is there but cannot be read is the player's data: keep it.
    if (platform::FileExists(kSaveFileName)) {
      core::ReportError("无法读取存档文件");
      return 0;
    }
    return CreateSaveFile();
  }
  const int64_t size = file->Size();
  if (size == 0) {
    file.reset();
    return CreateSaveFile();
  }
  if (size != static_cast<int64_t>(kSaveFileSize)) {
    // No length field, no checksum: the size is all there is to tell a
    // damaged file by, and such a file is kept for the player to rescue.
    core::ReportError("存档文件已损坏");
    return 0;
  }
  Scratch scratch = TakeScratch();
  if (!scratch) {
    core::ReportError("无法创建遮罩数据内存");
    return 0;
  }
  if (file->Read(scratch.get(), static_cast<int64_t>(kSaveFileSize)) !=
      static_cast<int64_t>(kSaveFileSize)) {
    core::ReportError("无法读取存档文件");
    return 0;
  }
  state::SaveStore& s = state::Store();
  TakeImage(scratch.get(), resources::Settings().saveKey, s.systemData, s.slots);
  return 1;
}

int WriteSaveFile() {
  // Save.sav stays open, unshared, until the new file has replaced it: a
  // second writer meanwhile fails to open it (the old one, or the new one
  // that the rename put in its place, which is still held too).
  std::unique_ptr<platform::File> target =
      platform::OpenFile(kSaveFileName, platform::OpenMode::WriteExisting);
  if (!target) {
    core::ReportError("无法打开存档文件");
    return 0;
  }
  Scratch scratch = TakeScratch();
  if (!scratch) {
    core::ReportError("无法创建存档用内存");
    return 0;
  }
  const uint8_t seed = static_cast<uint8_t>(platform::TickCount() % 255);
  const state::SaveStore& s = state::Store();
  FillImage(scratch.get(), s.systemData, s.slots, seed, resources::Settings().saveKey);

  // What a crash may leave of an earlier write is no file anyone reads.
  platform::RemoveFile(kSaveTempName);
  std::unique_ptr<platform::File> temp =
      platform::OpenFile(kSaveTempName, platform::OpenMode::WriteAlways);
  bool ok = temp &&
            temp->Write(scratch.get(), static_cast<int64_t>(kSaveFileSize)) ==
                static_cast<int64_t>(kSaveFileSize) &&
            temp->Flush();
  if (ok && TestHooks().onStage) TestHooks().onStage(WriteStage::TempWritten);
  ok = ok && platform::ReplaceFile(kSaveTempName, kSaveFileName);
  if (!ok) {
    temp.reset();
    platform::RemoveFile(kSaveTempName);
    core::ReportError("无法写入存档文件");
    return 0;
  }
  platform::FlushDirectoryOf(kSaveFileName);
  if (TestHooks().onStage) TestHooks().onStage(WriteStage::Replaced);
  return 1;
}

void TakeCheckpoint() {
  state::SaveStore& s = state::Store();
  std::memcpy(&s.slots[state::kCheckpointSlot], &s.live, sizeof(state::SceneState));
  std::memcpy(&s.slots[state::kResumeSlot], &s.slots[state::kCheckpointSlot],
              sizeof(state::SceneState));
}

int SaveToSlot(int n) {
  if (n == 0) {
    core::ReportError("无法保存到Ｓａｖｅ０");
    return 0;
  }
  if (n < 0 || n >= state::kSlotCount) return 0;
  state::SaveStore& s = state::Store();
  state::SceneState& checkpoint = s.slots[state::kCheckpointSlot];
  const platform::LocalTime t = platform::GetLocalTime();
  checkpoint.saveTime = {t.year, t.month,  t.dayOfWeek, t.day,
                         t.hour, t.minute, t.second,    t.milliseconds};
  checkpoint.inUse = 1;
  std::memcpy(&s.slots[n], &checkpoint, sizeof(state::SceneState));
  std::memcpy(&s.slots[state::kResumeSlot], &checkpoint, sizeof(state::SceneState));
  WriteSaveFile();
  return 1;
}

}  // namespace vok::save
