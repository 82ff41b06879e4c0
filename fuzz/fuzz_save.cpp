// Save files from anywhere: descrambling, the JSON of every record, and the
// image built again from what was read.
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
  using namespace vok::state;
  // Short inputs are repeated up to the file's size, so every block varies.
  std::string image(kSaveFileSize, '\0');
  for (size_t i = 0; size > 0 && i < image.size(); ++i)
    image[i] = static_cast<char>(data[i % size]);
  const std::string_view key = vok::resources::kDefaultSaveKey;

  auto systemData = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(kSlotCount);
  if (!ParseSaveImage(image, key, *systemData, slots.get())) __builtin_trap();
  std::string json = SaveFileJson(std::string_view(image.data(), kSaveHeaderSize),
                                  static_cast<uint8_t>(image.back()), *systemData, slots.get());
  StateJson(*systemData, slots[0], slots.get());
  if (json.empty()) __builtin_trap();

  // Written again with the same seed, the blocks give the same bytes.
  std::string again =
      BuildSaveImage(*systemData, slots.get(), static_cast<uint8_t>(image.back()), key);
  if (std::memcmp(again.data() + kSaveHeaderSize, image.data() + kSaveHeaderSize,
                  kSaveFileSize - kSaveHeaderSize) != 0) {
    __builtin_trap();
  }

  // The wrong sizes are refused.
  ParseSaveImage(std::string_view(reinterpret_cast<const char*>(data), size), key, *systemData,
                 slots.get());
  return 0;
}
