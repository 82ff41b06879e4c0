/*
 * Writes and reads save files that hold a single save, and picks the automatic file to replace
 * next. Writing puts the record into one slot of an otherwise zeroed set and builds a full save
 * image from it; reading checks and parses the image before it copies that slot out.
 * OldestAutoSave reads each automatic file through the same reader and compares the stamped times.
 */
#include "save/one_slot_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/user_files.h"
#include "resources/builtin.h"
#include "save/save_file.h"

namespace vok::save {
namespace {

// Twenty slots are too large for the script thread's stack.
struct SlotArea {
  state::SceneState slots[state::kSlotCount];
};

}  // namespace

std::string AutoSaveName(int k) { return "auto-" + std::to_string(k) + ".sav"; }

int WriteOneSlotSave(std::string_view name, const state::SceneState& record,
                     state::SaveTime* stamped) {
  auto area = std::make_unique<SlotArea>();
  // Leaves the other slots zero, with inUse 0, so they count as empty.
  std::memset(area.get(), 0, sizeof(SlotArea));
  state::SceneState& slot = area->slots[kOneSlotIndex];
  std::memcpy(&slot, &record, sizeof slot);
  const platform::LocalTime t = platform::GetLocalTime();
  // Filled by position, weekday before day. The stamp and inUse come after the copy, which would
  // otherwise overwrite them with the record's own.
  slot.saveTime = {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
  slot.inUse = 1;
  if (stamped) *stamped = slot.saveTime;
  // Gives 0 to 254, never 255: a tick count of 255 gives 0, 256 gives 1.
  const uint8_t seed = static_cast<uint8_t>(platform::TickCount() % 255);
  const std::string image =
      BuildSaveImage(state::SystemDataCopy(), area->slots, seed, resources::Settings().saveKey);

  const std::string path = platform::ResolvePath(SavePath(name));
  return ReplaceOwnFile(path, image, "the save was not written");
}

// The record is written only on success; each failure leaves it as it was.
int ReadOneSlotSave(std::string_view name, state::SceneState& record, std::string& why) {
  const std::string path = platform::ResolvePath(SavePath(name));
  std::string image;
  if (!platform::ReadRegularFile(path, image)) {
    why = platform::FileExists(path) ? "cannot be read" : "is missing";
    return 0;
  }
  const std::string_view key = resources::Settings().saveKey;
  // Uses the same key as writing, so a changed saveKey affects files already written.
  why = SaveImageProblem(image, key);
  if (!why.empty()) return 0;
  auto area = std::make_unique<SlotArea>();
  auto systemData = std::make_unique<state::SystemData>();
  if (!ParseSaveImage(image, key, *systemData, area->slots)) {
    why = "is no save file";
    return 0;
  }
  const state::SceneState& slot = area->slots[kOneSlotIndex];
  if (slot.inUse != 1) {
    why = "holds no save";
    return 0;
  }
  std::memcpy(&record, &slot, sizeof record);
  return 1;
}

int OldestAutoSave() {
  int oldest = 0;
  std::tuple<int, int, int, int, int, int, int> oldestTime{};
  auto record = std::make_unique<state::SceneState>();
  for (int k = 1; k <= kAutoSaveCount; ++k) {
    std::string why;
    // The first file that yields no save is taken at once, without reading the later ones.
    if (ReadOneSlotSave(AutoSaveName(k), *record, why) == 0) return k;
    const state::SaveTime& s = record->saveTime;
    // Most significant part first, so tuples compare as times do. The weekday is left out, as it
    // says nothing about which is older.
    const auto time = std::make_tuple(static_cast<int>(s.year), static_cast<int>(s.month),
                                      static_cast<int>(s.day), static_cast<int>(s.hour),
                                      static_cast<int>(s.minute), static_cast<int>(s.second),
                                      static_cast<int>(s.milliseconds));
    // Strictly less keeps the lower number on a tie: files stamped 10:05, 10:01 and 10:01 on one
    // day give 2.
    if (oldest == 0 || time < oldestTime) {
      oldest = k;
      oldestTime = time;
    }
  }
  return oldest;
}

}  // namespace vok::save
