// The live game state for the run: the settings block, the live scene
// record and the twenty slots, one struct created at start-up.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/atomic_ref.h"
#include "state/records.h"

namespace vok::state {

// Everything the game keeps for the run: the settings block, the live
// scene record and the twenty slots (the save file's image).
struct SaveStore {
  SystemData systemData;
  SceneState live;
  SceneState slots[kSlotCount];
};
SaveStore& Store();
// Test hook: everything back to zero.
void ResetStore();

// The Windowed word of SystemData: 1 captioned window, 0 full screen.
// The main thread's window procedure stores it while the script thread
// runs: read it through this, never plainly.
platform::AtomicRef<int32_t> Windowed();
// A copy of the settings block, its Windowed word read as above.
SystemData SystemDataCopy();

// Held while the slots are written (the script thread's checkpoints, saves
// and loads) and while the save file's image is taken of them (the main
// thread's save at shutdown among others), so that an image never holds a
// slot half copied.
std::mutex& SlotsMutex();

// Register access that stays inside the register file: a number outside
// 0..1000 is reported once per command by the caller and maps to nothing.
inline bool RegisterInRange(long long n) { return n >= 0 && n < kRegisterCount; }

}  // namespace vok::state
