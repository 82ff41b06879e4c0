// Save.sav: a 128-byte header, SystemData, the twenty SceneState slots and
// a seed byte, 264,749 bytes in all. SystemData and the slots are scrambled
// with one XOR stream drawn from the save key by the generator seeded from
// the last byte. The file is read once at start-up and rewritten whole; a
// write goes to a temporary file beside it that replaces it only once it
// is complete and on the disk.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "state/store.h"

namespace vok::platform {
class FileReplacement;
}

namespace vok::save {

// The save file.
constexpr size_t kSaveHeaderSize = 128;
constexpr size_t kSlotAreaSize = sizeof(state::SceneState) * state::kSlotCount;  // 252,160
constexpr size_t kSaveFileSize = kSaveHeaderSize + sizeof(state::SystemData) + kSlotAreaSize + 1;
static_assert(kSlotAreaSize == 252160);
static_assert(kSaveFileSize == 264749);

constexpr const char* kSaveFileName = "Save.sav";
// Where a write puts the new file before it replaces Save.sav.
constexpr const char* kSaveTempName = "Save.sav.tmp";
// The file the first write of a run replaced.
constexpr const char* kSaveBackupName = "Save.sav.bak";
// The header text "ＶＯＫ系统　Ｖｅｒ０．００" in code page 936 (26 bytes).
extern const char kSaveHeaderText[27];

// Where Save.sav and its companions live: "" for the current directory,
// which is the game's data directory.
const std::string& SaveDirectory();
void SetSaveDirectory(const std::string& dir);
// `name` in the save directory.
std::string SavePath(std::string_view name);
// Where the saves go: the first of
//   1. the --save-dir option (a relative one taken from where vok started);
//   2. the save-dir key of the player's settings file ("~/" is the home
//      directory, another relative path is taken from where vok started);
//   3. the data directory, when it is writable;
//   4. the player's data directory, one per title ($XDG_DATA_HOME/vok/TITLE,
//      a '/' of the title written '_'), into which the data directory's
//      Save.sav is copied on first use (the original is never changed).
enum class SavePlace { Option, PlayerSetting, DataDirectory, PlayerData, Nowhere };
struct SavePlaceFacts {
  std::string option;          // "" when not given
  std::string playerSetting;   // the save-dir key; "" when unset
  const char* home = nullptr;  // $HOME, null when unset
  std::string startDir;        // where vok started
  bool dataDirWritable = true;
  std::string playerDataDir;  // $XDG_DATA_HOME/vok or its default; "" when neither is known
  std::string_view title;
};
struct SaveDirChoice {
  SavePlace place = SavePlace::Nowhere;
  std::string dir;  // "" for the data directory (the current one)
};
SaveDirChoice ChooseSavePlace(const SavePlaceFacts& facts);
// Start-up, in the data directory: gathers the facts, makes the directory
// chosen (and copies the game's Save.sav into the player's data directory)
// and makes it the save directory. startDir "" is the current directory.
// Returns the absolute path of the save file chosen, "" when there is no
// place for it.
std::string ChooseSaveDirectory(const std::string& option, std::string_view title,
                                const std::string& startDir = "");
// Test hook: the current directory again, and no backup kept yet this run.
void ResetSaveFileState();

// Why a file image is no save file this program can use: a wrong size or
// header text, or settings outside the ranges the program works with (text
// delay, transition style, volume, window and switch words). "" when sound.
std::string SaveImageProblem(std::string_view image, std::string_view key);

// Start-up: reads Save.sav into Store() (SystemData and the slots), or
// creates it with the default settings when it is missing (after the
// message box "正在创建存档文件", caption "创建存档文件"). 1 on success; 0 when
// it cannot be created (message box "无法创建存档文件\n硬盘空间不足或硬盘出错",
// caption "存档文件创建错误"), when the scratch memory cannot be had
// ("无法创建遮罩数据内存"), or when a file exists that cannot be read ("无法读取存档文件"):
// such a file is kept, never replaced; so is a Save.sav that is no regular
// file of its own (a FIFO, a directory, a device, a symbolic link, which is
// never followed). The caller then reports "无法控制存档数据" and ends. Each
// failure adds a line on standard error with the path and the system's
// reason, or what the file is.
// A damaged file (SaveImageProblem) is moved aside as Save.sav.damaged (or
// .damaged.N) and never written; the run goes on from Save.sav.bak when
// that is sound (copied back to Save.sav), else as with a missing file. A
// backup that is damaged or cannot be read is moved aside the same way, as
// Save.sav.bak.damaged[.N]. One report says what happened: "存档文件已损坏\n将从备份继续",
// "存档文件已损坏\n将作为新游戏开始" or "存档文件及其备份均已损坏\n将作为新游戏开始", with
// the reasons on standard error. A missing Save.sav with a sound backup (a
// write cut off between its renames) goes on from the backup too.
int LoadSaveFile();

// Writes Store()'s SystemData and slots to Save.sav with a new seed byte,
// TickCount() mod 255. Save.sav must exist: it stays open, unshared, for
// the whole write, so a writer that overlaps another fails with
// "无法打开存档文件" while the first completes. 1 on success, 0 on failure
// (reported; the old file is then untouched).
int WriteSaveFile();

// The live SceneState into slot 0, then slot 0 into slot 11.
void TakeCheckpoint();

// The player's save into slot n (1 to 10): the local time and inUse 1 into
// slot 0, slot 0 into slot n and into slot 11, then WriteSaveFile; 1
// whatever the write gave. n = 0 reports "无法保存到Ｓａｖｅ０" and returns 0;
// a number outside the slot area saves nothing and returns 0.
int SaveToSlot(int n);

// The file image for the given blocks (264,749 bytes).
std::string BuildSaveImage(const state::SystemData& systemData, const state::SceneState* slots,
                           uint8_t seed, std::string_view key);
// The same into `image`, whose storage is kept when it is large enough.
void BuildSaveImage(const state::SystemData& systemData, const state::SceneState* slots,
                    uint8_t seed, std::string_view key, std::string& image);
// Reads a file image into the blocks (the header is not examined). False,
// with the blocks untouched, when `image` is not 264,749 bytes long.
bool ParseSaveImage(std::string_view image, std::string_view key, state::SystemData& systemData,
                    state::SceneState* slots);

// Test hooks: called at the stages of WriteSaveFile.
enum class WriteStage {
  TempWritten,  // the temporary file is complete and flushed, not yet renamed
  BackedUp,     // the first write of the run: the old file kept as Save.sav.bak
  Replaced,     // renamed over Save.sav; both files still open
};
struct SaveFileHooks {
  std::function<void(WriteStage)> onStage;
};
SaveFileHooks& TestHooks();

// A path as standard error shows it: absolute, with any control character
// in it (the game's title names the player's save folder) escaped.
std::string ShownPath(const std::string& path);
// Writes `bytes` as the file at `path` (resolved), through a file beside it
// that replaces it only when whole; never over what is not the player's own
// regular file. 1 when written; else 0, said on standard error with `lost`
// ("the save was not written").
int ReplaceOwnFile(const std::string& path, const std::string& bytes, const char* lost);
// The same with the writing left to `write`, which writes the file through
// the replacement (its bytes, or a library's write to its temporary path).
int ReplaceOwnFile(const std::string& path,
                   const std::function<bool(platform::FileReplacement&)>& write, const char* lost);

}  // namespace vok::save
