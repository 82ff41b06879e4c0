// The live records of the game: SystemData (the settings and progress
// flags) and SceneState (the running scene). Both are byte images of the
// save file's blocks, so their sizes and offsets are pinned.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace vok::state {

// Fixes the memory layout of two plain data records. The smaller structs are embedded by value in
// SceneState: ten LoopRecords, one WaitIcon, one WindowPiece, one SoundRecord and one SaveTime, so
// a change to one of them moves every SceneState member behind it. There are no pointers among the
// members, only numbers and fixed arrays, so a byte copy carries a whole record. The assertions
// stop the build when a size or a pinned offset shifts.
constexpr int kRegisterCount = 1001;
constexpr int kSlotCount = 20;
constexpr int kCheckpointSlot = 0;
// Slot numbers count from 0, so with 20 slots the valid range is 0 to 19 and both named slots lie
// inside it.
constexpr int kResumeSlot = 11;

// The field names are the system's own.
// NOLINTBEGIN(readability-identifier-naming)
struct SystemData {
  // The number in a reserved or unused name is the member's byte offset in its struct: reserved8
  // sits at 8, reserved12448 at 12448. These members hold later ones in place and cannot be
  // dropped.
  int32_t reserved0;
  int32_t GlyphOutlineOk;
  int32_t reserved8;
  int32_t WindowedLocked;
  int32_t Windowed;
  int32_t TextDelay;
  int32_t TransitionStyle;
  int32_t MmxEnabled;
  int32_t MasterVolume;
  int32_t MusicOn;
  int32_t VoiceOn;
  int32_t EffectsOn;
  // One int32_t per flag, so the table takes 12,000 bytes and ends at 48 + 12,000 = 12,048, where
  // SceneFlagTable starts.
  int32_t CgFlagTable[3000];
  int32_t SceneFlagTable[100];
  int32_t reserved12448;
  int32_t OptionFlag;
  int32_t MapMode;
};
// NOLINTEND(readability-identifier-naming)
static_assert(sizeof(SystemData) == 12460);
// Keeps raw byte copies of the record valid; a member such as std::string would fail here.
static_assert(std::is_trivially_copyable_v<SystemData>);
static_assert(offsetof(SystemData, GlyphOutlineOk) == 4);
static_assert(offsetof(SystemData, WindowedLocked) == 12);
static_assert(offsetof(SystemData, Windowed) == 16);
static_assert(offsetof(SystemData, TextDelay) == 20);
static_assert(offsetof(SystemData, TransitionStyle) == 24);
static_assert(offsetof(SystemData, MmxEnabled) == 28);
static_assert(offsetof(SystemData, MasterVolume) == 32);
static_assert(offsetof(SystemData, MusicOn) == 36);
static_assert(offsetof(SystemData, VoiceOn) == 40);
static_assert(offsetof(SystemData, EffectsOn) == 44);
static_assert(offsetof(SystemData, CgFlagTable) == 48);
static_assert(offsetof(SystemData, SceneFlagTable) == 12048);
static_assert(offsetof(SystemData, OptionFlag) == 12452);
static_assert(offsetof(SystemData, MapMode) == 12456);

struct LoopRecord {
  // 4 + 256 + 3 x 128 = 644 bytes with no padding; ten of these fill SceneState from 136 to 6576.
  int32_t position;
  uint8_t unused[256];
  char subject[128];
  char op[128];  // the operator text ("operator" is a keyword)
  char operand[128];
};
static_assert(sizeof(LoopRecord) == 644);

struct WaitIcon {
  int32_t sheetX, sheetY, width, height, frames, intervalMs;
};

struct WindowPiece {
  int32_t sheetX, sheetY, x, y, width, height, shade, keyRed, keyGreen, keyBlue;
};

struct SoundRecord {
  // Matches the wave player's four channels and its 200-byte name field, but as literals: changing
  // kWaveChannelCount or kWaveNameSize does not change this record.
  char names[4][200];
  int32_t states[4];
  int32_t volumes[4];
  int32_t loops[4];
  int32_t loopStarts[4];
};
static_assert(sizeof(SoundRecord) == 864);

struct SaveTime {  // the platform's SYSTEMTIME layout
  // dayOfWeek stands before day, as in SYSTEMTIME. Swapping two of these equal-sized fields would
  // pass every size check and still misread stored times.
  uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

// No member has an initialiser, so a local SceneState holds indeterminate values unless it is
// written as SceneState s{}.
struct SceneState {
  int32_t position;
  int32_t unused4;
  char labelName[128];
  LoopRecord loops[10];
  char caption[128];
  int32_t menuMode;
  uint8_t unused6708[40];
  int32_t timers[10];
  char backgroundName[20];
  char layerName[5][20];
  int32_t layerX[5];
  int32_t layerWidth[5];
  char layerMask[5][20];
  int32_t layerCount;
  int32_t tone;
  int32_t fontSize;
  int32_t textLeft, textTop;
  int32_t lineStep;
  int32_t charStep;
  int32_t fontHeight;
  int32_t fontWeight;
  int32_t fontDescent;
  char faceName[60];
  WaitIcon waitIcon;
  // Fills 7172 to 7175 so that the double behind it starts at 7176, a multiple of 8, without
  // hidden padding.
  int32_t unused7172;
  double FontScale;  // NOLINT(readability-identifier-naming): the system's own name
  int32_t cursorX, cursorY;
  int32_t windowShown;
  WindowPiece windowPiece;
  char sheetName[20];
  SoundRecord soundRecord;
  // Each array is 16 bytes, so choiceY starts at 8136 and choiceSheetX at 8152.
  int32_t choiceX[4], choiceY[4], choiceSheetX[4], choiceSheetY[4], choiceTextX[4], choiceTextY[4];
  int32_t choiceWidth, choiceHeight, choiceShade;
  // Valid indexes are 0 to 1000. The wave player's callback thread stores 100 in element 996
  // through std::atomic_ref when a looping file wraps, so that element can change while other code
  // runs.
  int32_t registers[kRegisterCount];
  int32_t itemOwned[30];
  int32_t itemWords[31];
  int32_t itemCommandWords[5];
  int32_t mapWord;
  // Stored row by row, 28 bytes each: mapTables[1][0] is at 12500 + 28 = 12528.
  int32_t mapTables[3][7];
  SaveTime saveTime;
  int32_t inUse;
  // Brings the size to 12,608, a multiple of the double's 8-byte alignment, with no unnamed tail
  // bytes.
  int32_t unused12604;
};
static_assert(sizeof(SceneState) == 12608);
static_assert(std::is_trivially_copyable_v<SceneState>);
static_assert(offsetof(SceneState, labelName) == 8);
static_assert(offsetof(SceneState, loops) == 136);
static_assert(offsetof(SceneState, caption) == 6576);
static_assert(offsetof(SceneState, menuMode) == 6704);
static_assert(offsetof(SceneState, timers) == 6748);
static_assert(offsetof(SceneState, backgroundName) == 6788);
static_assert(offsetof(SceneState, layerName) == 6808);
static_assert(offsetof(SceneState, layerX) == 6908);
static_assert(offsetof(SceneState, layerWidth) == 6928);
static_assert(offsetof(SceneState, layerMask) == 6948);
static_assert(offsetof(SceneState, layerCount) == 7048);
static_assert(offsetof(SceneState, tone) == 7052);
static_assert(offsetof(SceneState, fontSize) == 7056);
static_assert(offsetof(SceneState, textLeft) == 7060);
static_assert(offsetof(SceneState, lineStep) == 7068);
static_assert(offsetof(SceneState, charStep) == 7072);
static_assert(offsetof(SceneState, fontHeight) == 7076);
static_assert(offsetof(SceneState, fontWeight) == 7080);
static_assert(offsetof(SceneState, fontDescent) == 7084);
static_assert(offsetof(SceneState, faceName) == 7088);
static_assert(offsetof(SceneState, waitIcon) == 7148);
static_assert(offsetof(SceneState, FontScale) == 7176);
static_assert(offsetof(SceneState, cursorX) == 7184);
static_assert(offsetof(SceneState, windowShown) == 7192);
static_assert(offsetof(SceneState, windowPiece) == 7196);
static_assert(offsetof(SceneState, sheetName) == 7236);
static_assert(offsetof(SceneState, soundRecord) == 7256);
static_assert(offsetof(SceneState, choiceX) == 8120);
// Only the two ends of the choice block are pinned; reordering equal-sized members between them
// would go unnoticed by these checks.
static_assert(offsetof(SceneState, choiceShade) == 8224);
static_assert(offsetof(SceneState, registers) == 8228);
static_assert(offsetof(SceneState, itemOwned) == 12232);
static_assert(offsetof(SceneState, itemWords) == 12352);
static_assert(offsetof(SceneState, itemCommandWords) == 12476);
static_assert(offsetof(SceneState, mapWord) == 12496);
static_assert(offsetof(SceneState, saveTime) == 12584);
static_assert(offsetof(SceneState, inUse) == 12600);

}  // namespace vok::state
