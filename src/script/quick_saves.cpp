#include "script/quick_saves.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "core/comfort.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "save/one_slot_save.h"
#include "script/layer_state.h"
#include "script/save_thumbs.h"
#include "script/scene_restore.h"
#include "script/screen_result.h"
#include "script/screens_above.h"
#include "script/step_back.h"
#include "script/text_commands.h"
#include "state/store.h"

namespace vok::script {
namespace {

// Set, the story keeps the player from saving (the system menu then shows
// only the settings).
constexpr int kNoSavingRegister = 777;

QuickSaveState& State() { return ScriptLayer().modules.quickSaves; }

bool SavingAllowed() {
  return ReplayActive() == 0 && state::Store().live.registers[kNoSavingRegister] == 0;
}

int SaveCheckpointAs(const std::string& name) {
  auto record = std::make_unique<state::SceneState>();
  {
    std::lock_guard<std::mutex> lock(state::SlotsMutex());
    std::memcpy(record.get(), &state::Store().slots[state::kCheckpointSlot], sizeof *record);
  }
  if (save::WriteOneSlotSave(name, *record, &record->saveTime) == 0) return 0;
  WriteSaveThumb(OneSlotThumbStem(name), *record);
  return 1;
}

void AutoSave() {
  QuickSaveState& s = State();
  if (s.nextAuto == 0) s.nextAuto = save::OldestAutoSave();
  SaveCheckpointAs(save::AutoSaveName(s.nextAuto));
  s.nextAuto = s.nextAuto % save::kAutoSaveCount + 1;
  s.since = platform::TickCount();
}

int QuickLoad() {
  auto record = std::make_unique<state::SceneState>();
  std::string why;
  if (save::ReadOneSlotSave(save::kQuickSaveName, *record, why) == 0) {
    std::fprintf(stderr, "vok: no quick save to load: %s %s\n", save::kQuickSaveName, why.c_str());
    return ScreenResult::GoOn;
  }
  const int answer =
      platform::YesNoDialog({"確認", "クイックセーブをロードしますか？", "はい", "いいえ", false});
  if (answer != 1) return ScreenResult::GoOn;
  return LoadOneSlotRecord(*record);
}

}  // namespace

int LoadOneSlotRecord(const state::SceneState& record) {
  // Through the resume slot, as the load page goes through the player's
  // slot: RestoreScene then puts it in the checkpoint and the live record.
  {
    std::lock_guard<std::mutex> lock(state::SlotsMutex());
    std::memcpy(&state::Store().slots[state::kResumeSlot], &record, sizeof record);
  }
  ClearSteps();  // the pages read before the load are another story's
  if (RestoreScene(0) == 0) return ScreenResult::Closing;
  // Play starts over for the automatic saves.
  State().since = platform::TickCount();
  return ScreenResult::Replaced;
}

int ServeQuickSaves() {
  const uint32_t keys = core::TakeQuickKeys();
  if (!SavingAllowed()) return ScreenResult::GoOn;
  QuickSaveState& s = State();
  const uint32_t now = platform::TickCount();
  if (!s.timing) {
    s.timing = true;
    s.since = now;
  }
  if ((keys & core::kQuickSaveKey) != 0) SaveCheckpointAs(save::kQuickSaveName);
  if ((keys & core::kQuickLoadKey) != 0) {
    const int loaded = QuickLoad();
    if (loaded != ScreenResult::GoOn) return loaded;
  }
  if ((keys & core::kSaveBrowserKey) != 0 && Screens().saveBrowser) {
    ClearSteps();  // as for the system menu: a step back never crosses a built-in screen
    const int browsed = Screens().saveBrowser();
    if (browsed == ScreenResult::Closing || browsed == ScreenResult::Replaced) return browsed;
  }
  const int32_t minutes = core::ComfortConfig().autosaveMinutes;
  if (minutes > 0 && now - s.since >= static_cast<uint32_t>(minutes) * 60000u) AutoSave();
  return ScreenResult::GoOn;
}

void AutoSaveBeforeChoice() {
  if (core::ComfortConfig().autosaveMinutes > 0 && SavingAllowed()) AutoSave();
}

}  // namespace vok::script
