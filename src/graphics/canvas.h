// Canvases: 24-bit bottom-up pixel buffers (blue, green, red), each with
// the font selected into it, and the set of eight that the program draws on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/fonts.h"

namespace vok::graphics {

struct Canvas {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row: width * 3
  // The font selected into the canvas and the slot of SelectScaledFont
  // (the font that the last change displaced).
  platform::FontHandle font;
  platform::FontHandle fontSlot;
  // The name of the picture last loaded into it ("" for none, or one not
  // found), for the console.
  std::string picture;

  size_t Offset(int x, int y) const {
    return static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3;
  }
  uint8_t* At(int x, int y) { return pixels + Offset(x, y); }
  const uint8_t* At(int x, int y) const { return pixels + Offset(x, y); }
  size_t Bytes() const { return static_cast<size_t>(stride) * height; }
};

// The 40-byte bitmap information header: the template of the canvases and
// afterwards the header of the most recently loaded picture.
struct ImageHeader {
  uint32_t size;
  int32_t width;
  int32_t height;
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t sizeImage;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t clrUsed;
  uint32_t clrImportant;
};
static_assert(sizeof(ImageHeader) == 40);

struct Canvases {
  Canvas screen;      // what the window shows
  Canvas work;        // GDC 1
  Canvas background;  // GDC 2
  Canvas transition;  // GDC 3
  Canvas overlay;     // GDC 4
  Canvas mask;        // GDC 5
  Canvas sheet;       // GDC 6, 1280x960
  Canvas strip;       // 1280x240
  ImageHeader imageHeader{};
  bool created = false;
  struct FreeStorage {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t[], FreeStorage> storage;
};
Canvases& ProgramCanvases();

// GDC 1..6 to its canvas; null for any other number.
Canvas* CanvasByGdc(int n);

// Allocates the eight canvases (zeroed) in one block. Idempotent. The block
// comes zeroed from the system, so that a page of a canvas nothing draws on
// costs no memory.
void AllocateCanvases();
void ReleaseCanvases();

}  // namespace vok::graphics
