// Save files from anywhere, as the program takes them in: Save.sav read by
// LoadSaveFile, the load page drawn from its slots, and the slot that the
// input picks clicked, confirmed and restored (RestoreScene), on the
// simulated clock so that the pages' waits cost nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/input.h"
#include "graphics/canvas.h"
#include "graphics/glyph_text.h"
#include "headless_game.h"
#include "platform/audio.h"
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
  if (!platform::WriteWholeFile((gDir / "Save.sav").string(), gImage)) std::abort();
  state::ResetStore();
  core::ResetInput();
  core::QuitRequested().store(0);
  if (save::LoadSaveFile() != 1) std::abort();  // a file of the right size always loads

  // The slot to open: one the input picks, marked in use as a save made
  // in the game would be, clicked, and confirmed.
  const int slot = 1 + (size > 0 ? data[0] % 10 : 0);
  state::Store().slots[slot].inUse = 1;
  const uint64_t now = platform::ElapsedMs();
  platform::AtElapsed(now + 10, [slot] {
    const screens::SlotBox b = screens::SlotBoxOf(slot);
    Click(b.x + 150, b.y + 30);
  });
  platform::AtElapsed(now + 20, [] { Click(288, 253); });
  // Whatever the record does, the run ends.
  platform::AtElapsed(now + 20000, [] { core::QuitRequested().store(1); });
  screens::LoadPage(whole ? screens::kTitlePageCharStep : screens::kMenuPageCharStep);
  core::QuitRequested().store(0);
  // And the resume slot restored directly, as Continue does.
  script::RestoreScene(0);
  core::QuitRequested().store(1);
  for (int c = 0; c < 4; ++c) sound::WaveStopChannel(c);
  core::QuitRequested().store(0);
  return 0;
}
