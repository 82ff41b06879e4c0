// Pictures: 24-bit bottom-up bitmap files, plain (.bmp) or LZSS-compressed
// (.gr), found in the pack or as loose files in the current directory; and
// the masked overlay that blends a character picture into a canvas through
// an opacity mask.
//
// A bitmap file is taken as: 14 bytes of file header (not interpreted), the
// 40-byte information header, and the pixel rows from offset 54 (no colour
// table; the header's data offset is not consulted). Rows are padded to a
// multiple of four bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphics/canvas.h"

namespace vok::archive {

// Every load takes a block of this size (drawn as if zeroed: what the
// drawing reads beyond the data is black); no picture may exceed it,
// compressed or decoded (a 1280x960 picture is 3,686,454 bytes).
inline constexpr size_t kDecodeBufferSize = 4'000'000;
inline constexpr size_t kBitmapFileHeaderBytes = 14;
inline constexpr size_t kBitmapPixelOffset = 54;

// Loads the picture `name` (bare, without extension, in the system code
// page) into `target`, trying in order: pack entry name.bmp, pack entry
// name.gr, loose name.bmp, loose name.gr. The picture's information header
// goes to ImageHeader (graphics::ProgramCanvases().imageHeader) and its top-left corner
// lands on the canvas's; the rest of the canvas keeps its content. A
// picture found nowhere is reported and leaves the top-left 640x480 area
// black. Returns 0 when the function ran (found or not), -1 when the decode
// buffer cannot be had.
int LoadImageToCanvas(std::string_view name, graphics::Canvas& target);

// Draws packed bitmap rows (bits, of which `available` bytes may be read)
// described by `header` onto the top-left corner of `target`, as setting a
// device's pixels from a bitmap does: parts outside the canvas are left
// out, and so are rows that lie beyond `available`. Only uncompressed
// 24-bit pictures are drawn (bottom-up, or top-down for a negative height);
// anything else draws nothing. Returns 1 when drawn, else 0.
int DrawPackedBitmap(graphics::Canvas& target, const graphics::ImageHeader& header,
                     const uint8_t* bits, size_t available);

// Blends the picture `image` into the 640x480 canvas `dst` at column x, w
// columns wide, through the picture `mask` of the same size, whose blue
// channel is the opacity: 0 keeps dst, 255 takes the picture, m between
// gives ((s * m) >> 8) + ((d * (255 - m)) >> 8). Both pictures pass through
// TransitionCanvas, which holds the image afterwards. Pictures shorter than
// 480 lines cover the top lines of dst, as they were loaded; columns left of
// dst are left out. Returns 1, or 0 (reported) when the block cannot be
// had, the sizes of the two pictures differ, or x + w > 640.
int OverlayMaskedImage(int x, int w, graphics::Canvas& dst, std::string_view image,
                       std::string_view mask);

}  // namespace vok::archive
