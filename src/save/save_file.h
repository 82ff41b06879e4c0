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
// The header text "ＶＯＫ系统　Ｖｅｒ０．００" in code page 936 (26 bytes).
extern const char kSaveHeaderText[27];

// Start-up: reads Save.sav into Store() (SystemData and the slots), or
// creates it with the default settings when it is missing (after the
// message box "正在创建存档文件", caption "创建存档文件"). 1 on success; 0 when
// it cannot be created (message box "无法创建存档文件\n硬盘空间不足或硬盘出错",
// caption "存档文件创建错误"), when the scratch memory cannot be had
// ("无法创建遮罩数据内存"), or when a file exists that is not a save file of
// the right size or cannot be read: such a file is reported and kept, never
// replaced. The caller then reports "无法控制存档数据" and ends.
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
// Reads a file image into the blocks (the header is not examined). False,
// with the blocks untouched, when `image` is not 264,749 bytes long.
bool ParseSaveImage(std::string_view image, std::string_view key, state::SystemData& systemData,
                    state::SceneState* slots);

// Test hooks: called at the stages of WriteSaveFile.
enum class WriteStage {
  TempWritten,  // the temporary file is complete and flushed, not yet renamed
  Replaced,     // renamed over Save.sav; both files still open
};
struct SaveFileHooks {
  std::function<void(WriteStage)> onStage;
};
SaveFileHooks& TestHooks();

}  // namespace vok::save
