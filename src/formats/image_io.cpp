/*
 * Converts between pixel buffers in memory and PNG files through libpng. The 24-bit paths turn
 * bottom-up blue-green-red rows into the top-down red-green-blue rows of a PNG and back, while the
 * 32-bit writer only reorders channels. Both pixel readers open the picture their own way and
 * share FinishRead for the decoding. The text reader uses libpng's lower-level interface with its
 * own read and error callbacks, and stops before the pixels.
 */
#include "formats/image_io.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vok::formats {

bool WritePng(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
              const std::vector<PngText>& texts) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A libpng error in any later call jumps back here with a nonzero value, so this one branch
  // cleans up after failed creation and failed writing alike.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // libpng keeps pointers to the texts until the info is written.
  std::vector<png_text> chunks(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    chunks[i].compression = PNG_ITXT_COMPRESSION_NONE;
    chunks[i].key = const_cast<char*>(texts[i].key.c_str());
    chunks[i].text = const_cast<char*>(texts[i].utf8.c_str());
    chunks[i].itxt_length = texts[i].utf8.size();
  }
  if (!chunks.empty()) png_set_text(png, info, chunks.data(), static_cast<int>(chunks.size()));
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    // PNG rows go top-down but the source is bottom-up: with height 3, y = 0 takes source row 2.
    // The stride may exceed width * 3, and any padding is skipped.
    const uint8_t* src = pixels + static_cast<size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      row[x * 3] = src[x * 3 + 2];
      row[x * 3 + 1] = src[x * 3 + 1];
      row[x * 3 + 2] = src[x * 3];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only at the close, so its result decides whether the write
  // succeeded.
  return std::fclose(f) == 0;
}

bool WritePngArgb(const std::string& path, const uint32_t* pixels, int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    const uint32_t p = pixels[i];
    // PNG wants the bytes in the order R, G, B, A: 0x80112233 becomes 11 22 33 80.
    rgba[i * 4] = static_cast<uint8_t>(p >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(p);
    rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

namespace {

// Expects an image whose header has been read by one of the begin calls. Width and height are set
// even when the decoding then fails; pixels is replaced only on success.
bool FinishRead(png_image& image, std::vector<uint8_t>& pixels, int& width, int& height) {
  // Must come before PNG_IMAGE_SIZE, which works the buffer size out from the format.
  image.format = PNG_FORMAT_BGR;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<uint8_t> topDown(PNG_IMAGE_SIZE(image));
  // With a null background, libpng blends transparent pixels onto what the buffer already holds,
  // here zeros, so they come out on black.
  if (!png_image_finish_read(&image, nullptr, topDown.data(), 0, nullptr)) return false;
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  pixels.assign(topDown.size(), 0);
  for (int y = 0; y < height; ++y) {
    std::copy_n(topDown.data() + static_cast<size_t>(y) * rowBytes, rowBytes,
                pixels.data() + static_cast<size_t>(height - 1 - y) * rowBytes);
  }
  return true;
}

struct MemoryReader {
  std::string_view bytes;
  size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // Comparing with the bytes left avoids a sum that could overflow: with 10 bytes, at = 8 and n =
  // 4, 4 > 2 fails. png_error does not return, so the copy never runs past the end.
  if (n > r->bytes.size() - r->at) png_error(png, "the PNG ends early");
  std::memcpy(out, r->bytes.data() + r->at, n);
  r->at += n;
}

// libpng requires that an error handler not return; this one jumps to the setjmp in ReadPngTexts
// without printing.
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

}  // namespace

bool ReadPng(const std::string& path, std::vector<uint8_t>& pixels, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  return FinishRead(image, pixels, width, height);
}

bool DecodePng(std::string_view bytes, std::vector<uint8_t>& pixels, int& width, int& height,
               int maxSide) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  if (image.width > static_cast<png_uint_32>(maxSide) ||
      image.height > static_cast<png_uint_32>(maxSide)) {
    // FinishRead, whose libpng call would release the reader, is not reached on this path, so it
    // is freed here.
    png_image_free(&image);
    return false;
  }
  return FinishRead(image, pixels, width, height);
}

bool ReadPngTexts(std::string_view bytes, std::vector<PngText>& texts) {
  texts.clear();
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
    return false;
  }
  // A damaged file is refused quietly: the caller says what it means.
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  MemoryReader reader{bytes};
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    // An error can come after some texts were added; the caller gets none of them.
    texts.clear();
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  // Reads up to the first pixel data, which is why texts placed after the pixels are not reported.
  png_read_info(png, info);
  png_textp chunks = nullptr;
  const int n = png_get_text(png, info, &chunks, nullptr);
  for (int i = 0; i < n; ++i) {
    // libpng gives the length of international text in itxt_length and that of the older chunk
    // kinds in text_length. The strings belong to info, so they are copied before it is destroyed.
    const size_t length = chunks[i].compression >= PNG_ITXT_COMPRESSION_NONE
                              ? chunks[i].itxt_length
                              : chunks[i].text_length;
    texts.push_back({chunks[i].key, std::string(chunks[i].text, length)});
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace vok::formats
