#include "archive/image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/lzss.h"
#include "archive/messages.h"
#include "archive/pack.h"
#include "core/report.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace vok::archive {
namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// A temporary block, freed when it goes out of scope. Its bytes are not
// cleared: a load clears what the drawing could read beyond the data it
// put there (ClearPastData), which gives the pictures of a zeroed block
// without clearing 4 MB for every load.
struct Block {
  explicit Block(size_t size) : data(static_cast<uint8_t*>(platform::AllocUncleared(size))) {}
  ~Block() { platform::FreeBlock(data); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  uint8_t* data;
};

graphics::ImageHeader& Header() { return graphics::ProgramCanvases().imageHeader; }

// The bytes of pixel rows from the start of the rows that DrawPackedBitmap
// may read for `header`, out of `available`.
size_t PixelBytesDrawn(const graphics::ImageHeader& header, size_t available) {
  if (header.bitCount != 24 || header.compression != 0 || header.width <= 0 || header.height == 0) {
    return 0;
  }
  const uint64_t rowBytes = (static_cast<uint64_t>(header.width) * 3 + 3) & ~uint64_t{3};
  const uint64_t rows = std::min<uint64_t>(static_cast<uint64_t>(std::abs(int64_t{header.height})),
                                           available / rowBytes);
  return static_cast<size_t>(rows * rowBytes);
}

// Zeroes the bytes from `written` up to `end` of the block.
void ClearFrom(uint8_t* block, size_t written, size_t end) {
  if (end > written) std::memset(block + written, 0, end - written);
}

// A whole bitmap file of which `written` bytes lie in the block of `size`:
// clears the rest of its headers and whatever the drawing reads of the
// rows beyond the data.
void ClearPastData(uint8_t* file, size_t written, size_t size) {
  ClearFrom(file, written, kBitmapPixelOffset);
  graphics::ImageHeader header;
  std::memcpy(&header, file + kBitmapFileHeaderBytes, sizeof header);
  ClearFrom(file, std::max(written, kBitmapPixelOffset),
            kBitmapPixelOffset + PixelBytesDrawn(header, size - kBitmapPixelOffset));
}

// Takes the information header out of a whole bitmap file in `file` and
// draws its pixels.
void DrawBitmapFile(graphics::Canvas& target, const uint8_t* file, size_t size) {
  std::memcpy(&Header(), file + kBitmapFileHeaderBytes, sizeof(graphics::ImageHeader));
  DrawPackedBitmap(target, Header(), file + kBitmapPixelOffset, size - kBitmapPixelOffset);
}

void FillBlack(graphics::Canvas& target) {
  if (!target.pixels) return;
  const int w = std::min(kScreenWidth, target.width);
  const int rows = std::min(kScreenHeight, target.height);
  for (int y = 0; y < rows; ++y) std::memset(target.At(0, y), 0, static_cast<size_t>(w) * 3);
}

}  // namespace

int DrawPackedBitmap(graphics::Canvas& target, const graphics::ImageHeader& header,
                     const uint8_t* bits, size_t available) {
  if (!target.pixels || header.bitCount != 24 || header.compression != 0) return 0;
  if (header.width <= 0 || header.height == 0) return 0;
  const int64_t width = header.width;
  const bool topDown = header.height < 0;
  const int64_t height = std::abs(static_cast<int64_t>(header.height));
  const int64_t rowBytes = (width * 3 + 3) & ~int64_t{3};
  const int64_t rowsInData = static_cast<int64_t>(available) / rowBytes;
  const int64_t cols = std::min<int64_t>(width, target.width);
  const int64_t lines = std::min<int64_t>(height, target.height);
  for (int64_t y = 0; y < lines; ++y) {
    const int64_t row = topDown ? y : height - 1 - y;
    if (row >= rowsInData) continue;
    std::memcpy(target.At(0, static_cast<int>(y)), bits + row * rowBytes,
                static_cast<size_t>(cols) * 3);
  }
  return 1;
}

int LoadImageToCanvas(std::string_view name, graphics::Canvas& target) {
  // The lookups lower-case these in place, and the later sources (and their
  // messages) use them as left by the lookups.
  std::string bmpName = std::string(name) + ".bmp";
  std::string grName = std::string(name) + ".gr";
  Block decode(kDecodeBufferSize);
  if (!decode.data) {
    core::ReportError(kMsgNoDecodeMemory);
    return -1;
  }
  int32_t index = 0;
  bool found = false;
  if (const int64_t n = ReadPackEntry(bmpName, decode.data, kDecodeBufferSize, &index); n >= 0) {
    ClearPastData(decode.data, static_cast<size_t>(n), kDecodeBufferSize);
    DrawBitmapFile(target, decode.data, kDecodeBufferSize);
    found = true;
  } else if (const int64_t n = ReadPackEntry(grName, decode.data, kDecodeBufferSize, &index);
             n >= 0) {
    Block picture(kDecodeBufferSize);
    if (!picture.data) {
      core::ReportError(kMsgNoPackMemory);
    } else {
      const int64_t decoded =
          DecodeLzss(picture.data, kDecodeBufferSize, decode.data, static_cast<size_t>(n));
      ClearPastData(picture.data, static_cast<size_t>(decoded), kDecodeBufferSize);
      DrawBitmapFile(target, picture.data, kDecodeBufferSize);
      found = true;
    }
  } else if (auto file = platform::OpenGameDataFile(bmpName)) {
    uint8_t fileHeader[kBitmapFileHeaderBytes];
    file->Read(fileHeader, sizeof fileHeader);
    // Straight into ImageHeader: a short file leaves the rest of it as it was.
    file->Read(&Header(), sizeof(graphics::ImageHeader));
    const int64_t got = std::max<int64_t>(file->Read(decode.data, kDecodeBufferSize), 0);
    ClearFrom(decode.data, static_cast<size_t>(got), PixelBytesDrawn(Header(), kDecodeBufferSize));
    DrawPackedBitmap(target, Header(), decode.data, kDecodeBufferSize);
    found = true;
  } else if (const int64_t m = DecodeLzssFile(grName, decode.data, kDecodeBufferSize); m >= 0) {
    ClearPastData(decode.data, static_cast<size_t>(m), kDecodeBufferSize);
    DrawBitmapFile(target, decode.data, kDecodeBufferSize);
    found = true;
  }
  if (!found) {
    core::ReportError(FormatMessage(kMsgPictureNotFound, name));
    FillBlack(target);
  }
  target.picture = found ? std::string(name) : std::string();
  platform::SleepMs(1);
  return 0;
}

int OverlayMaskedImage(int x, int w, graphics::Canvas& dst, std::string_view image,
                       std::string_view mask) {
  Block maskCopy(kDecodeBufferSize);
  if (!maskCopy.data) {
    core::ReportError(kMsgNoMaskMemory);
    return 0;
  }
  graphics::Canvas& scratch = graphics::ProgramCanvases().transition;
  constexpr size_t kRowBytes = kScreenWidth * 3;
  LoadImageToCanvas(mask, scratch);
  const int32_t maskWidth = Header().width;
  const int32_t maskHeight = Header().height;
  // The mask's lines as loaded: the top lines of the canvas, kept at the
  // memory rows where they lie so that they meet the picture's lines.
  const int maskLines = std::clamp<int32_t>(maskHeight, 0, kScreenHeight);
  // The blend reads 480 rows of it: those the mask did not cover are
  // zero (opacity 0).
  if (scratch.pixels && scratch.width == kScreenWidth && scratch.height == kScreenHeight &&
      maskLines > 0) {
    const size_t first = static_cast<size_t>(kScreenHeight - maskLines) * kRowBytes;
    std::memset(maskCopy.data, 0, first);
    std::memcpy(maskCopy.data + first, scratch.pixels + first, maskLines * kRowBytes);
  } else {
    std::memset(maskCopy.data, 0, kScreenHeight * kRowBytes);
  }
  LoadImageToCanvas(image, scratch);
  if (Header().width != maskWidth || Header().height != maskHeight) {
    core::ReportError(FormatMessage(kMsgMaskSizeMismatch, mask, image));
    return 0;
  }
  if (static_cast<int64_t>(x) + w > kScreenWidth) {
    core::ReportError(FormatMessage(kMsgMaskRangeInvalid, w, x));
    return 0;
  }
  const bool screenSized =
      [](const graphics::Canvas& c) {
        return c.pixels && c.width == kScreenWidth && c.height == kScreenHeight;
      }(dst) &&
      scratch.pixels && scratch.width == kScreenWidth && scratch.height == kScreenHeight;
  if (!screenSized) return 0;
  // Columns left of the canvas are left out. In 64 bits: x comes from the
  // script and may be as far left as an int goes.
  const int64_t firstColumn = std::max<int64_t>(0, -static_cast<int64_t>(x));
  const int64_t endColumn = std::min(w, kScreenWidth);
  for (int row = 0; row < kScreenHeight; ++row) {
    const uint8_t* m = maskCopy.data + row * kRowBytes;
    const uint8_t* s = scratch.pixels + row * kRowBytes;
    uint8_t* d = dst.pixels + row * kRowBytes;
    for (int64_t i = firstColumn; i < endColumn; ++i) {
      const unsigned a = m[i * 3];
      if (a == 0) continue;
      for (int k = 0; k < 3; ++k) {
        uint8_t& out = d[(x + i) * 3 + k];
        if (a == 255) {
          out = s[i * 3 + k];
        } else {
          out = static_cast<uint8_t>(((s[i * 3 + k] * a) >> 8) + ((out * (255 - a)) >> 8));
        }
      }
    }
  }
  return 1;
}

}  // namespace vok::archive
