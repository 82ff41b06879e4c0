// Save files from anywhere: descrambling, the JSON of the settings or of the
// record the input picks, and the image built again from what was read.
// One block's JSON a run (not every record, nor the state dump): the
// writer's code is the same for each, and the run stays short.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "resources/builtin.h"
#include "save/save_file.h"
#include "save/save_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vok::save;
  using vok::state::kSlotCount;
  // Short inputs are repeated up to the file's size, so every block varies.
  static std::string image(kSaveFileSize, '\0');
  if (size > 0) {
    const size_t first = std::min(size, image.size());
    std::memcpy(image.data(), data, first);
    for (size_t done = first; done < image.size(); done *= 2)
      std::memcpy(image.data() + done, image.data(), std::min(done, image.size() - done));
  }
  const std::string_view key = vok::resources::kDefaultSaveKey;

  static auto* systemData = new vok::state::SystemData;
  static auto* slots = new vok::state::SceneState[kSlotCount];
  if (!ParseSaveImage(image, key, *systemData, slots)) __builtin_trap();
  // The settings or one record, as the input's first byte picks.
  JsonWriter w;
  const int pick = size > 0 ? data[0] % (kSlotCount + 1) : 0;
  if (pick == kSlotCount) {
    WriteSystemData(w, *systemData);
  } else {
    WriteSceneState(w, slots[pick]);
  }
  if (w.Text().empty()) __builtin_trap();

  // Written again with the same seed, the blocks give the same bytes.
  // Into one buffer kept for the whole run: no quarter-megabyte allocation a run.
  static std::string again;
  BuildSaveImage(*systemData, slots, static_cast<uint8_t>(image.back()), key, again);
  if (std::memcmp(again.data() + kSaveHeaderSize, image.data() + kSaveHeaderSize,
                  kSaveFileSize - kSaveHeaderSize) != 0) {
    __builtin_trap();
  }

  // The wrong sizes are refused.
  if (size != kSaveFileSize &&
      ParseSaveImage(std::string_view(reinterpret_cast<const char*>(data), size), key, *systemData,
                     slots)) {
    __builtin_trap();
  }
  return 0;
}
