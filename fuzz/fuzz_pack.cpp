// The pack: an arbitrary index.idx and pack.dat, opened, searched and read.
// Input: two bytes giving the index length, the index, then pack.dat.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/image.h"
#include "archive/pack.h"
#include "graphics/canvas.h"
#include "platform/files.h"
#include "work_dir.h"

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  static const auto dir =
      vok::fuzz::OwnWorkDir(std::filesystem::temp_directory_path(), "vok_fuzz_pack");
  std::filesystem::create_directories(dir);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  vok::platform::SetCurrentDir(dir.string());
  vok::graphics::AllocateCanvases();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vok;
  Setup();
  if (size < 2) return 0;
  const size_t indexSize = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
  const auto* text = reinterpret_cast<const char*>(data + 2);
  archive::ClosePack();
  platform::WriteWholeFile("index.idx", std::string_view(text, indexSize));
  platform::WriteWholeFile("pack.dat", std::string_view(text + indexSize, size - 2 - indexSize));
  if (!archive::OpenPack()) return 0;
  std::vector<uint8_t> buffer(1 << 16);
  // Every name the index holds, then names it may lack.
  std::vector<std::string> names;
  for (int i = 0; i < archive::kPackIndexRecords && i * 60 < static_cast<int>(indexSize); ++i) {
    names.emplace_back(archive::EntryName(archive::Archive().packIndex[i]));
  }
  names.push_back("");
  names.push_back("absent.bmp");
  for (std::string& name : names) {
    int32_t index = -1;
    const int64_t n = archive::ReadPackEntry(name, buffer.data(), buffer.size(), &index);
    if (n > static_cast<int64_t>(buffer.size())) __builtin_trap();
    if (n >= 0 && (index < 0 || index >= archive::kPackIndexRecords)) __builtin_trap();
  }
  // The first record as a picture, through the whole loader.
  if (!names.empty() && names[0].size() > 3) {
    std::string bare = names[0];
    bare.resize(bare.rfind('.') == std::string::npos ? bare.size() : bare.rfind('.'));
    archive::LoadImageToCanvas(bare, graphics::ProgramCanvases().work);
  }
  return 0;
}
