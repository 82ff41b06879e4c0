// Pictures: arbitrary bytes as a bitmap file and as a .gr, drawn onto the
// 640x480 and the 1280x960 canvases; now and then through the loose-file
// loader and the masked overlay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/image.h"
#include "archive/lzss.h"
#include "graphics/canvas.h"
#include "platform/files.h"
#include "work_dir.h"

namespace {

// Runs its body on the first input only; later inputs reuse the same directory and canvases.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  static const auto dir =
      vok::fuzz::OwnWorkDir(std::filesystem::temp_directory_path(), "vok_fuzz_image");
  std::filesystem::create_directories(dir);
  // Registered after the static dir is constructed, so at exit it runs before dir is destroyed.
  // The error_code overload keeps a failed removal from throwing.
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  vok::platform::SetCurrentDir(dir.string());
  vok::graphics::AllocateCanvases();
}

void Draw(const uint8_t* file, size_t size) {
  using namespace vok;
  // Also keeps the unsigned subtraction below from wrapping on short input.
  if (size < archive::kBitmapPixelOffset) return;
  graphics::ImageHeader header;
  std::memcpy(&header, file + archive::kBitmapFileHeaderBytes, sizeof header);
  archive::DrawPackedBitmap(graphics::ProgramCanvases().work, header,
                            file + archive::kBitmapPixelOffset, size - archive::kBitmapPixelOffset);
  archive::DrawPackedBitmap(graphics::ProgramCanvases().sheet, header,
                            file + archive::kBitmapPixelOffset, size - archive::kBitmapPixelOffset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vok;
  Setup();
  Draw(data, size);
  // Static, so the buffer is allocated once and not for each input.
  static std::vector<uint8_t> decoded(archive::kDecodeBufferSize);
  const int64_t n = archive::DecodeLzss(decoded.data(), decoded.size(), data, size);
  Draw(decoded.data(), static_cast<size_t>(n));
  // The first byte picks the file route: 16 of its 256 values pass, such as 0x00, 0x10 and 0x20.
  // Empty input is ruled out before data[0] is read.
  if (size > 0 && data[0] % 16 == 0) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Relative names land in the directory Setup made current. The same bytes serve as picture and
    // mask.
    platform::WriteWholeFile("img.bmp", bytes);
    platform::WriteWholeFile("msk.gr", bytes);
    // Signed, so x spans -640 to 635: 0xFF gives -5. w spans 0 to 765.
    const int x = size > 2 ? static_cast<int8_t>(data[1]) * 5 : 0;
    const int w = size > 2 ? data[2] * 3 : 0;
    archive::OverlayMaskedImage(x, w, graphics::ProgramCanvases().background, "img", "msk");
  }
  return 0;
}
