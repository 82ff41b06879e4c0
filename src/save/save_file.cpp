#include "save/save_file.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/report.h"
#include "formats/printable.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/player_config.h"
#include "platform/user_files.h"
#include "resources/builtin.h"
#include "save/layer_state.h"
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

SaveFileState& Files() { return SaveLayer().files; }

// The second line of a failure: the file and the system's reason.
void SayWhy(const char* what, std::string_view name, int error) {
  std::fprintf(stderr, "vok: cannot %s %s: %s\n", what, ShownPath(SavePath(name)).c_str(),
               platform::ErrorText(error).c_str());
  std::fflush(stderr);
}

// The file is missing (or empty, what an interrupted creation leaves).
int CreateSaveFile() {
  if (!platform::OpenFile(SavePath(kSaveFileName), platform::OpenMode::WriteAlways)) {
    const int error = errno;
    platform::MessageBoxOk("无法创建存档文件\n硬盘空间不足或硬盘出错", "存档文件创建错误");
    SayWhy("create", kSaveFileName, error);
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

SaveFileHooks& TestHooks() { return SaveLayer().hooks; }

std::string BuildSaveImage(const state::SystemData& systemData, const state::SceneState* slots,
                           uint8_t seed, std::string_view key) {
  std::string image(kSaveFileSize, '\0');
  FillImage(reinterpret_cast<uint8_t*>(image.data()), systemData, slots, seed, key);
  return image;
}

void BuildSaveImage(const state::SystemData& systemData, const state::SceneState* slots,
                    uint8_t seed, std::string_view key, std::string& image) {
  image.resize(kSaveFileSize);
  FillImage(reinterpret_cast<uint8_t*>(image.data()), systemData, slots, seed, key);
}

bool ParseSaveImage(std::string_view image, std::string_view key, state::SystemData& systemData,
                    state::SceneState* slots) {
  if (image.size() != kSaveFileSize) return false;
  // Descrambled where the bytes land: no copy of the image is needed.
  const auto* in = reinterpret_cast<const uint8_t*>(image.data());
  ScrambleGenerator gen(in[kSeedOffset]);
  std::memcpy(&systemData, in + kSystemOffset, sizeof systemData);
  ScrambleBlock(reinterpret_cast<uint8_t*>(&systemData), sizeof systemData, gen, key);
  std::memcpy(slots, in + kSlotsOffset, kSlotAreaSize);
  ScrambleBlock(reinterpret_cast<uint8_t*>(slots), kSlotAreaSize, gen, key);
  return true;
}

std::string SavePath(std::string_view name) {
  const std::string& dir = Files().directory;
  return dir.empty() ? std::string(name) : dir + "/" + std::string(name);
}

const std::string& SaveDirectory() { return Files().directory; }

void SetSaveDirectory(const std::string& dir) { Files().directory = dir; }

void ResetSaveFileState() {
  Files().directory.clear();
  Files().backedUp = false;
}

SaveDirChoice ChooseSavePlace(const SavePlaceFacts& f) {
  if (!f.option.empty())
    return {SavePlace::Option, platform::PlayerPath(f.option, nullptr, f.startDir)};
  if (!f.playerSetting.empty()) {
    return {SavePlace::PlayerSetting, platform::PlayerPath(f.playerSetting, f.home, f.startDir)};
  }
  if (f.dataDirWritable) return {SavePlace::DataDirectory, ""};
  if (f.playerDataDir.empty()) return {};
  // A game installed read-only: the player's own directory, one per title.
  std::string name(f.title);
  for (char& c : name) {
    if (c == '/' || c == 0) c = '_';
  }
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return {SavePlace::PlayerData, f.playerDataDir + "/" + name};
}

std::string ChooseSaveDirectory(const std::string& option, std::string_view title,
                                const std::string& startDir) {
  SavePlaceFacts facts;
  facts.option = option;
  facts.playerSetting = platform::PlayerConfigValue("save-dir");
  facts.home = std::getenv("HOME");
  facts.startDir = startDir.empty() ? platform::CurrentDir() : startDir;
  facts.title = title;
  // Only what the choice needs is asked of the file system.
  if (option.empty() && facts.playerSetting.empty()) {
    facts.dataDirWritable = platform::DirectoryWritable(".");
    if (!facts.dataDirWritable) facts.playerDataDir = platform::PlayerDataDir();
  }
  const SaveDirChoice choice = ChooseSavePlace(facts);
  if (choice.place == SavePlace::Nowhere) return "";
  if (choice.place != SavePlace::DataDirectory && !platform::MakePlayerDirs(choice.dir)) {
    std::fprintf(stderr, "vok: cannot make the save directory %s: %s\n",
                 ShownPath(choice.dir).c_str(), platform::ErrorText(errno).c_str());
  }
  if (choice.place == SavePlace::PlayerData) {
    // The game's own save file, if it has one, is where the player goes on
    // from; it is copied, never changed.
    const std::string mine = choice.dir + "/" + kSaveFileName;
    const std::string theirs = platform::ResolveExisting(kSaveFileName);
    if (!theirs.empty() && !platform::FileExists(mine) &&
        !platform::CopyFileReplacing(theirs, mine)) {
      std::fprintf(stderr, "vok: cannot copy %s to %s: %s\n", ShownPath(theirs).c_str(),
                   ShownPath(mine).c_str(), platform::ErrorText(errno).c_str());
    }
  }
  SetSaveDirectory(choice.dir);
  return platform::AbsolutePath(SavePath(kSaveFileName));
}

std::string SaveImageProblem(std::string_view image, std::string_view key) {
  if (image.size() != kSaveFileSize) {
    return "it is " + std::to_string(image.size()) + " bytes long, not " +
           std::to_string(kSaveFileSize);
  }
  if (image.substr(0, sizeof kSaveHeaderText - 1) !=
      std::string_view(kSaveHeaderText, sizeof kSaveHeaderText - 1)) {
    return "its header text is wrong";
  }
  auto d = std::make_unique<state::SystemData>();
  auto slots = std::make_unique<state::SceneState[]>(state::kSlotCount);
  ParseSaveImage(image, key, *d, slots.get());
  struct Range {
    const char* name;
    int32_t value, low, high;
  } ranges[] = {
      {"Windowed", d->Windowed, 0, 1},
      {"TextDelay", d->TextDelay, 0, 100},
      {"TransitionStyle", d->TransitionStyle, 0, 2},
      // 65,536 is what a run without a sound device keeps.
      {"MasterVolume", d->MasterVolume, 0, 65536},
      {"MusicOn", d->MusicOn, 0, 1},
      {"VoiceOn", d->VoiceOn, 0, 1},
      {"EffectsOn", d->EffectsOn, 0, 1},
      {"OptionFlag", d->OptionFlag, 0, 1},
  };
  for (const Range& r : ranges) {
    if (r.value < r.low || r.value > r.high) {
      return std::string(r.name) + " is " + std::to_string(r.value) + ", outside " +
             std::to_string(r.low) + " to " + std::to_string(r.high);
    }
  }
  return "";
}

namespace {

// The whole of a file of at most the save file's size; false when it
// cannot be read.
bool ReadImage(const std::string& name, std::string& image, int& error) {
  std::unique_ptr<platform::File> file = platform::OpenFile(name, platform::OpenMode::ReadExisting);
  if (!file) {
    error = errno;
    return false;
  }
  const int64_t size = file->Size();
  if (size < 0) {
    error = errno;
    return false;
  }
  // A larger file is damaged whatever it holds: one byte more tells.
  image.assign(static_cast<size_t>(std::min<int64_t>(size, kSaveFileSize + 1)), '\0');
  const int64_t want = static_cast<int64_t>(image.size());
  if (want > 0 && file->Read(image.data(), want) != want) {
    error = errno;
    return false;
  }
  return true;
}

// What became of Save.sav.bak at start-up.
enum class Backup {
  None,      // there is none (or it could not be copied back)
  Used,      // it was sound, is Save.sav again, and was read
  SetAside,  // it was damaged or unreadable and is kept under another name
};

// A backup that cannot be used is the player's data as much as a damaged
// Save.sav: moved aside, never replaced by the run's first write.
Backup SetBackupAside(const std::string& backup, const std::string& problem) {
  const std::string moved = platform::MoveAsideNumbered(platform::ResolvePath(backup), ".damaged");
  if (moved.empty()) {
    const int error = errno;
    std::fprintf(stderr, "vok: the backup %s is damaged too (%s) and cannot be moved aside: %s\n",
                 ShownPath(backup).c_str(), problem.c_str(), platform::ErrorText(error).c_str());
    // It stays where it is, and this run keeps no other in its place.
    Files().backedUp = true;
  } else {
    std::fprintf(stderr, "vok: the backup %s is damaged too (%s); kept as %s\n",
                 ShownPath(backup).c_str(), problem.c_str(), ShownPath(moved).c_str());
  }
  return Backup::SetAside;
}

// Start-up from Save.sav.bak when it is sound: it becomes Save.sav again
// (the backup stays) and is read.
Backup StartFromBackup() {
  const std::string path = SavePath(kSaveFileName), backup = SavePath(kSaveBackupName);
  if (!platform::FileExists(backup)) return Backup::None;
  const std::string odd = platform::OddFileKind(platform::ResolvePath(backup));
  if (!odd.empty()) return SetBackupAside(backup, "it is " + odd);
  std::string image;
  int error = 0;
  const std::string key = resources::Settings().saveKey;
  if (!ReadImage(backup, image, error)) {
    return SetBackupAside(backup, "it cannot be read: " + platform::ErrorText(error));
  }
  const std::string problem = SaveImageProblem(image, key);
  if (!problem.empty()) return SetBackupAside(backup, problem);
  if (!platform::CopyFileReplacing(platform::ResolvePath(backup), platform::ResolvePath(path))) {
    SayWhy("write", kSaveFileName, errno);
    // The new game's first write must not take the one sound copy's place.
    Files().backedUp = true;
    return Backup::None;
  }
  state::SaveStore& s = state::Store();
  TakeImage(reinterpret_cast<uint8_t*>(image.data()), key, s.systemData, s.slots);
  std::fprintf(stderr, "vok: going on from the backup %s\n", ShownPath(backup).c_str());
  return Backup::Used;
}

// Only a regular file of its own is read as the save file: a FIFO would
// block, a directory or a device is no save, and a link would have the
// first write put a regular file in its place while its target stayed
// behind, never written again.
bool IsOddSaveFile(const std::string& path) {
  const std::string odd = platform::OddFileKind(platform::ResolvePath(path));
  if (odd.empty()) return false;
  core::ReportError("无法读取存档文件");
  if (odd.starts_with("a symbolic link")) {
    std::fprintf(stderr,
                 "vok: %s is %s; a save file is never read or written through a link: put the "
                 "file itself there, or keep saves elsewhere with --save-dir\n",
                 ShownPath(path).c_str(), odd.c_str());
  } else {
    std::fprintf(stderr, "vok: cannot read %s: it is %s, not a regular file\n",
                 ShownPath(path).c_str(), odd.c_str());
  }
  std::fflush(stderr);
  return true;
}

}  // namespace

int LoadSaveFile() {
  const std::string path = SavePath(kSaveFileName);
  if (IsOddSaveFile(path)) return 0;
  std::unique_ptr<platform::File> file = platform::OpenFile(path, platform::OpenMode::ReadExisting);
  if (!file) {
    const int error = errno;
    // A file that is there but cannot be read is the player's data: keep it.
    if (platform::FileExists(path)) {
      core::ReportError("无法读取存档文件");
      SayWhy("read", kSaveFileName, error);
      return 0;
    }
    // What a write that was cut off between its two renames leaves.
    if (StartFromBackup() == Backup::Used) return 1;
    return CreateSaveFile();
  }
  const int64_t size = file->Size();
  if (size == 0) {
    file.reset();
    return CreateSaveFile();
  }
  const std::string key = resources::Settings().saveKey;
  std::string image, problem;
  if (size != static_cast<int64_t>(kSaveFileSize)) {
    // No length field, no checksum: the size is the first thing to tell a
    // damaged file by.
    problem = "it is " + std::to_string(size) + " bytes long, not " + std::to_string(kSaveFileSize);
  } else {
    Scratch scratch = TakeScratch();
    if (!scratch) {
      core::ReportError("无法创建遮罩数据内存");
      return 0;
    }
    image.assign(kSaveFileSize, '\0');
    if (file->Read(image.data(), static_cast<int64_t>(kSaveFileSize)) !=
        static_cast<int64_t>(kSaveFileSize)) {
      const int error = errno;
      core::ReportError("无法读取存档文件");
      SayWhy("read", kSaveFileName, error);
      return 0;
    }
    problem = SaveImageProblem(image, key);
  }
  if (problem.empty()) {
    state::SaveStore& s = state::Store();
    TakeImage(reinterpret_cast<uint8_t*>(image.data()), key, s.systemData, s.slots);
    return 1;
  }
  // Never overwritten, never deleted: moved out of the way, and the run goes
  // on from the backup or as a new game, which the one report says.
  file.reset();
  const std::string moved = platform::MoveAsideNumbered(platform::ResolvePath(path), ".damaged");
  if (moved.empty()) {
    const int error = errno;
    core::ReportError("存档文件已损坏");
    std::fprintf(stderr, "vok: %s is damaged (%s) and cannot be moved aside: %s\n",
                 ShownPath(path).c_str(), problem.c_str(), platform::ErrorText(error).c_str());
    return 0;
  }
  std::fprintf(stderr, "vok: %s is damaged (%s); kept as %s\n", ShownPath(path).c_str(),
               problem.c_str(), ShownPath(moved).c_str());
  switch (StartFromBackup()) {
    case Backup::Used: core::ReportError("存档文件已损坏\n将从备份继续"); return 1;
    case Backup::SetAside: core::ReportError("存档文件及其备份均已损坏\n将作为新游戏开始"); break;
    case Backup::None: core::ReportError("存档文件已损坏\n将作为新游戏开始"); break;
  }
  return CreateSaveFile();
}

int WriteSaveFile() {
  // Save.sav stays open, unshared, until the new file has replaced it: a
  // second writer meanwhile fails to open it (the old one, or the new one
  // that the rename put in its place, which is still held too).
  const std::string path = SavePath(kSaveFileName), tempPath = SavePath(kSaveTempName);
  std::unique_ptr<platform::File> target =
      platform::OpenFile(path, platform::OpenMode::WriteExisting);
  if (!target) {
    const int error = errno;
    core::ReportError("无法打开存档文件");
    SayWhy("open", kSaveFileName, error);
    return 0;
  }
  Scratch scratch = TakeScratch();
  if (!scratch) {
    core::ReportError("无法创建存档用内存");
    return 0;
  }
  const uint8_t seed = static_cast<uint8_t>(platform::TickCount() % 255);
  {
    const state::SystemData settings = state::SystemDataCopy();
    std::lock_guard<std::mutex> lock(state::SlotsMutex());
    FillImage(scratch.get(), settings, state::Store().slots, seed, resources::Settings().saveKey);
  }

  // What a crash may leave of an earlier write is no file anyone reads.
  platform::RemoveFile(tempPath);
  std::unique_ptr<platform::File> temp =
      platform::OpenFile(tempPath, platform::OpenMode::WriteAlways);
  bool ok = temp &&
            temp->Write(scratch.get(), static_cast<int64_t>(kSaveFileSize)) ==
                static_cast<int64_t>(kSaveFileSize) &&
            temp->Flush();
  int error = ok ? 0 : errno;
  if (ok && TestHooks().onStage) TestHooks().onStage(WriteStage::TempWritten);
  // The file this run found is kept once, as the backup, before the first
  // write replaces it; an empty one (a creation) is nothing to keep.
  if (ok && !Files().backedUp && target->Size() == static_cast<int64_t>(kSaveFileSize)) {
    if (platform::KeepAsBackup(platform::ResolvePath(path),
                               platform::ResolvePath(SavePath(kSaveBackupName)))) {
      Files().backedUp = true;
      if (TestHooks().onStage) TestHooks().onStage(WriteStage::BackedUp);
    } else {
      SayWhy("keep a backup of", kSaveFileName, errno);
    }
  }
  if (ok && !platform::ReplaceFile(tempPath, path)) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    temp.reset();
    platform::RemoveFile(tempPath);
    core::ReportError("无法写入存档文件");
    SayWhy("write", kSaveTempName, error);
    return 0;
  }
  platform::FlushDirectoryOf(path);
  if (TestHooks().onStage) TestHooks().onStage(WriteStage::Replaced);
  return 1;
}

void TakeCheckpoint() {
  state::SaveStore& s = state::Store();
  std::lock_guard<std::mutex> lock(state::SlotsMutex());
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
  {
    std::lock_guard<std::mutex> lock(state::SlotsMutex());
    checkpoint.saveTime = {t.year, t.month,  t.dayOfWeek, t.day,
                           t.hour, t.minute, t.second,    t.milliseconds};
    checkpoint.inUse = 1;
    std::memcpy(&s.slots[n], &checkpoint, sizeof(state::SceneState));
    std::memcpy(&s.slots[state::kResumeSlot], &checkpoint, sizeof(state::SceneState));
  }
  WriteSaveFile();
  return 1;
}

std::string ShownPath(const std::string& path) {
  return formats::Printable(platform::AbsolutePath(path), formats::BadUtf8::Keep);
}

int ReplaceOwnFile(const std::string& path,
                   const std::function<bool(platform::FileReplacement&)>& write, const char* lost) {
  platform::FileReplacement out;
  if (out.Begin(path, platform::ReplaceRule::OwnFileOnly) && write(out) && out.Commit()) return 1;
  if (out.Refused()) {
    std::fprintf(stderr, "vok: %s is no file of its own; %s\n", ShownPath(path).c_str(), lost);
    return 0;
  }
  // A library's write by name may fail without an errno of its own.
  const int error = out.Error() != 0 ? out.Error() : out.WhyWritesFail();
  std::fprintf(stderr, "vok: cannot write %s: %s\n", ShownPath(path).c_str(),
               error != 0 ? std::strerror(error) : "the file could not be written");
  return 0;
}

int ReplaceOwnFile(const std::string& path, const std::string& bytes, const char* lost) {
  return ReplaceOwnFile(
      path, [&bytes](platform::FileReplacement& out) { return out.Write(bytes); }, lost);
}

}  // namespace vok::save
