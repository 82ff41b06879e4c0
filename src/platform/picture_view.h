// How the 640x480 picture of the window surface is put on a real display:
// where it lies inside the window's output, how an output position maps back
// to a position in the picture, and the conversion of the surface's rows
// into the pixel rows of a display texture. Pure arithmetic, shared by the
// SDL backend and its tests.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vok::platform::view {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

// A rectangle of the output: left, top, width, height.
struct ViewRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend constexpr bool operator==(const ViewRect&, const ViewRect&) = default;
};

// The picture at its own size in the top-left corner (a captioned window or
// popup whose client area is the picture).
constexpr ViewRect UnscaledPicture() { return {0, 0, kPictureWidth, kPictureHeight}; }

// The picture scaled to fill an output of outW x outH as far as the 4:3
// aspect allows, centred, with bars on the two other sides. An empty output
// gives an empty rectangle.
constexpr ViewRect FitPicture(int outW, int outH) {
  if (outW <= 0 || outH <= 0) return {};
  // Compare outW / outH with 4 / 3 in integers.
  int64_t wide = static_cast<int64_t>(outW) * kPictureHeight;
  int64_t tall = static_cast<int64_t>(outH) * kPictureWidth;
  ViewRect r;
  if (wide >= tall) {  // bars left and right (or none)
    r.h = outH;
    r.w = static_cast<int>(static_cast<int64_t>(outH) * kPictureWidth / kPictureHeight);
  } else {  // bars above and below
    r.w = outW;
    r.h = static_cast<int>(static_cast<int64_t>(outW) * kPictureHeight / kPictureWidth);
  }
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  return r;
}

// The picture in a window of outW x outH: the largest whole multiple of
// 640x480 that fits, centred with black bars; a window smaller than the
// picture gets it shrunk to fit (FitPicture). `whole` tells which it is.
constexpr ViewRect ScaledPicture(int outW, int outH, bool* whole = nullptr) {
  const int k = std::min(outW / kPictureWidth, outH / kPictureHeight);
  if (whole) *whole = k >= 1;
  if (k < 1) return FitPicture(outW, outH);
  ViewRect r;
  r.w = k * kPictureWidth;
  r.h = k * kPictureHeight;
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  return r;
}

// The window's first scale: the largest whole multiple of the picture that
// fits 80 % of a desktop of deskW x deskH, at least 1, at most 8.
constexpr int DefaultScale(int deskW, int deskH) {
  const int k = std::min(deskW * 4 / 5 / kPictureWidth, deskH * 4 / 5 / kPictureHeight);
  return std::clamp(k, 1, 8);
}

constexpr int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

struct PicturePoint {
  int x = 0, y = 0;
  friend constexpr bool operator==(const PicturePoint&, const PicturePoint&) = default;
};

// An output position (ox, oy) to the picture pixel under it. With clamp the
// result is held inside the picture (a full-screen picture: the pointer on a
// bar is at the picture's nearest edge, as on a screen that is the picture);
// without it a point beside the picture maps beyond its edges, as a cursor
// outside a window's client area does.
constexpr PicturePoint OutputToPicture(const ViewRect& r, int ox, int oy, bool clamp) {
  if (r.w <= 0 || r.h <= 0) return {};
  PicturePoint p;
  p.x = static_cast<int>(FloorDiv(static_cast<int64_t>(ox - r.x) * kPictureWidth, r.w));
  p.y = static_cast<int>(FloorDiv(static_cast<int64_t>(oy - r.y) * kPictureHeight, r.h));
  if (clamp) {
    p.x = std::clamp(p.x, 0, kPictureWidth - 1);
    p.y = std::clamp(p.y, 0, kPictureHeight - 1);
  }
  return p;
}

// The 24-bit bottom-up blue-green-red surface (rows of width * 3 bytes,
// first row = bottom line) into top-down 32-bit pixels 0x00RRGGBB, rows of
// `pitch` bytes (the layout of an XRGB8888 texture).
inline void SurfaceToXrgb(const uint8_t* src, int width, int height, uint8_t* dst, int pitch) {
  const size_t srcStride = static_cast<size_t>(width) * 3;
  for (int line = 0; line < height; ++line) {
    const uint8_t* s = src + static_cast<size_t>(height - 1 - line) * srcStride;
    auto* d = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(line) * pitch);
    for (int x = 0; x < width; ++x, s += 3) {
      d[x] = static_cast<uint32_t>(s[2]) << 16 | static_cast<uint32_t>(s[1]) << 8 | s[0];
    }
  }
}

}  // namespace vok::platform::view
