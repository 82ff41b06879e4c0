// Save files from anywhere, as the program takes them in: Save.sav read by
// LoadSaveFile (in a directory on /dev/shm, emptied each run), then, for a
// file that is not damaged, the load page drawn from its slots and the
// slot that the input picks clicked, confirmed and restored
// (RestoreScene), or the resume slot restored as Continue does; on the
// simulated clock so that the pages' waits cost nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/input.h"
#include "headless_game.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window.h"
#include "save/save_file.h"
#include "screens/save_pages.h"
#include "script/scene_restore.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace {

namespace fs = std::filesystem;
using namespace vok;

fs::path gDir;
std::string gImage;

void Click(int x, int y) {
  platform::ClientToScreen(x, y);
  platform::SetCursorScreen(x, y);
  platform::ScreenToClient(x, y);
  core::InputState& in = core::Input();
  in.leftDownX = x;
  in.leftDownY = y;
  in.leftDown = 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gDir = fuzz::StartHeadlessGame("vok_fuzz_save_load");
  gImage.assign(save::kSaveFileSize, '\0');
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Short inputs are repeated up to the file's size, so that every record
  // varies; an input of another size is also offered as it is.
  const bool whole = size == save::kSaveFileSize;
  if (size > 0) {
    const size_t first = std::min(size, gImage.size());
    std::memcpy(gImage.data(), data, first);
    for (size_t done = first; done < gImage.size(); done *= 2)
      std::memcpy(gImage.data() + done, gImage.data(), std::min(done, gImage.size() - done));
  }
  // Every run finds the directory as a player's first start with this file
  // would: what an earlier run moved aside or wrote is gone.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(gDir, ec)) fs::remove(e.path(), ec);
  save::ResetSaveFileState();
  if (!platform::WriteWholeFile((gDir / "Save.sav").string(), gImage)) std::abort();
  state::ResetStore();
  core::ResetInput();
  core::QuitRequested().store(0);
  if (save::LoadSaveFile() != 1) std::abort();  // a file of the right size always loads
  // A damaged file was moved aside and the run goes on as a new game: its
  // slots are the defaults, whatever the input held, and the pages and the
  // restore have nothing more to show of it.
  if (fs::exists(gDir / "Save.sav.damaged", ec)) return 0;

  // The record to restore, as the input picks: one of the player's slots,
  // marked in use as a save made in the game would be, pressed as the load
  // page opens and confirmed a millisecond later (the page is drawn once,
  // not shown for seconds); or the resume slot, restored directly as
  // Continue does. One restore a run: the page's restore ends by copying
  // the record into the resume slot, so a second one would repeat it.
  const int pick = size > 0 ? data[0] % 11 : 0;
  if (pick == 10) {
    script::RestoreScene(0);
  } else {
    const int slot = 1 + pick;
    state::Store().slots[slot].inUse = 1;
    const screens::SlotBox b = screens::SlotBoxOf(slot);
    Click(b.x + 150, b.y + 30);
    // A hook that an earlier run left does nothing in this one.
    static uint64_t run = 0;
    const uint64_t thisRun = ++run;
    const uint64_t now = platform::ElapsedMs();
    platform::AtElapsed(now + 1, [thisRun] {
      if (run == thisRun) Click(288, 253);
    });
    // Whatever the record does, the run ends.
    platform::AtElapsed(now + 20000, [thisRun] {
      if (run == thisRun) core::QuitRequested().store(1);
    });
    screens::LoadPage(whole ? screens::kTitlePageCharStep : screens::kMenuPageCharStep);
    // The clock is taken past the last hook, so that none is left for a
    // later run (and libFuzzer sees no memory kept from this one).
    const uint64_t end = now + 20000, at = platform::ElapsedMs();
    if (at <= end) platform::SleepMs(static_cast<uint32_t>(end + 1 - at));
  }
  core::QuitRequested().store(1);
  for (int c = 0; c < 4; ++c) sound::WaveStopChannel(c);
  core::QuitRequested().store(0);
  return 0;
}
