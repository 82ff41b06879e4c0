// The script's direct work on the canvases by their GDC numbers: loading
// pictures into any canvas, copies between canvases and onto the screen,
// the scrolling band, tiles, keyed sheet pictures, three-digit counters and
// translucent overlays. Nothing here is recorded in the scene record: a
// restored game rebuilds only the scene.
#include "script/canvas_commands.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "archive/image.h"
#include "core/input.h"
#include "core/report.h"
#include "graphics/primitives.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace vok::script {

using graphics::Canvas;
using graphics::ProgramCanvases;

// The rectangle is first cut to the part that lies inside both canvases: 80 columns at dx = 600 on
// a 640-wide canvas shrink to 40. When FitSpan returns false, dst stays as it was. The casts to
// int and size_t below rely on this fitting, since the script's numbers may be negative or far too
// large.
void BlitCanvas(Canvas& dst, int64_t dx, int64_t dy, int64_t w, int64_t h, const Canvas& src,
                int64_t sx, int64_t sy) {
  if (!dst.pixels || !src.pixels) return;
  CopySpan s{dx, dy, w, h, sx, sy};
  if (!FitSpan(s, dst.width, dst.height, src.width, src.height)) return;
  const size_t bytes = static_cast<size_t>(s.w) * 3;
  // Rows are located one at a time through At, because the two canvases may differ in width and
  // stride.
  auto dstRow = [&](int64_t line) {
    return dst.At(static_cast<int>(s.dx), static_cast<int>(line));
  };
  auto srcRow = [&](int64_t line) {
    return src.At(static_cast<int>(s.sx), static_cast<int>(line));
  };
  if (&dst == &src) {
    // Overlapping rectangles of one canvas copy as if through a buffer.
    std::vector<uint8_t> rows(bytes * static_cast<size_t>(s.h));
    for (int64_t i = 0; i < s.h; ++i) std::memcpy(&rows[i * bytes], srcRow(s.sy + i), bytes);
    for (int64_t i = 0; i < s.h; ++i) std::memcpy(dstRow(s.dy + i), &rows[i * bytes], bytes);
    return;
  }
  for (int64_t i = 0; i < s.h; ++i) std::memcpy(dstRow(s.dy + i), srcRow(s.sy + i), bytes);
}

// The window has no Canvas of its own here, so the destination is fitted to the fixed surface size
// instead.
void BlitWindow(int64_t dx, int64_t dy, int64_t w, int64_t h, const Canvas& src, int64_t sx,
                int64_t sy) {
  if (!src.pixels) return;
  CopySpan s{dx, dy, w, h, sx, sy};
  if (!FitSpan(s, platform::kSurfaceWidth, platform::kSurfaceHeight, src.width, src.height)) return;
  platform::BlitToWindow(src.pixels, src.stride, src.height, static_cast<int>(s.sx),
                         static_cast<int>(s.sy), static_cast<int>(s.w), static_cast<int>(s.h),
                         static_cast<int>(s.dx), static_cast<int>(s.dy));
}

void ScreenRectToWindow(int64_t x, int64_t y, int64_t w, int64_t h) {
  BlitWindow(x, y, w, h, ProgramCanvases().screen, x, y);
}

// Fitting also moves the sheet position along with a cut left or top edge, so the remaining pixels
// still land where they belong.
void SheetCopy(Canvas& dst, int64_t dx, int64_t dy, int64_t w, int64_t h, const Canvas& sheet,
               int64_t sx, int64_t sy) {
  CopySpan s{dx, dy, w, h, sx, sy};
  if (!FitSpan(s, dst.width, dst.height, sheet.width, sheet.height)) return;
  graphics::CopySheetRect(dst, static_cast<int>(s.dx), static_cast<int>(s.dy),
                          static_cast<int>(s.w), static_cast<int>(s.h), sheet,
                          static_cast<int>(s.sx), static_cast<int>(s.sy));
}

void SheetCopyKeyed(Canvas& dst, int64_t dx, int64_t dy, int64_t w, int64_t h, const Canvas& sheet,
                    int64_t sx, int64_t sy) {
  CopySpan s{dx, dy, w, h, sx, sy};
  if (!FitSpan(s, dst.width, dst.height, sheet.width, sheet.height)) return;
  graphics::CopySheetRectKeyed(dst, static_cast<int>(s.dx), static_cast<int>(s.dy),
                               static_cast<int>(s.w), static_cast<int>(s.h), sheet,
                               static_cast<int>(s.sx), static_cast<int>(s.sy));
}

// The factor and the mark colour go to the primitive unchanged; only the rectangle is fitted here.
void SheetCopyShaded(Canvas& dst, int64_t dx, int64_t dy, int64_t w, int64_t h, const Canvas& sheet,
                     int64_t sx, int64_t sy, int factor, int markR, int markG, int markB) {
  CopySpan s{dx, dy, w, h, sx, sy};
  if (!FitSpan(s, dst.width, dst.height, sheet.width, sheet.height)) return;
  graphics::CopySheetRectShaded(dst, static_cast<int>(s.dx), static_cast<int>(s.dy),
                                static_cast<int>(s.w), static_cast<int>(s.h), sheet,
                                static_cast<int>(s.sx), static_cast<int>(s.sy), factor, markR,
                                markG, markB);
}

namespace {

// The digit cells of NGT in the sheet: 13x18 pixels, digit d at
// (516 + 15d, 704), the blank cell at (666, 704).
constexpr int kDigitWidth = 13, kDigitHeight = 18;
// Digit 7, for example, starts at 516 + 15 * 7 = 621. The blank cell lies where a digit 10 would:
// 516 + 150 = 666.
constexpr int kDigitSheetX = 516, kDigitSheetY = 704, kDigitPitch = 15, kBlankSheetX = 666;
// The fastest scroll: one pixel per millisecond.
constexpr int32_t kMaxScrollSpeed = 1000;

// An unknown canvas number is reported and the script goes on with the next statement. The picture
// only goes into the canvas; showing it takes a later command.
Flow Dgs() {
  Canvas* c = graphics::CanvasByGdc(ArgInt(1));
  if (!c) {
    core::ReportError("DGS命令はこのＧＤＣ番号は受け付けません");
    return Flow::Next;
  }
  archive::LoadImageToCanvas(Arg(2), *c);
  return Flow::Next;
}

Flow Dgp() {
  const Canvas* c = graphics::CanvasByGdc(ArgInt(1));
  if (!c) {
    core::ReportError("DGP命令はこのＧＤＣ番号は受け付けません");
    return Flow::Next;
  }
  const int64_t x = ArgInt(2), y = ArgInt(3), w = ArgInt(4), h = ArgInt(5);
  BlitCanvas(ProgramCanvases().screen, x, y, w, h, *c, ArgInt(6), ArgInt(7));
  ScreenRectToWindow(x, y, w, h);
  return Flow::Next;
}

Flow Dgss() {
  archive::LoadImageToCanvas(Arg(1), ProgramCanvases().strip);
  return Flow::Next;
}

Flow Dgsc() {
  int32_t speed = ArgInt(1);
  const int64_t distance = ArgInt(2), y = ArgInt(3);
  Canvas& screen = ProgramCanvases().screen;
  auto band = [&](int64_t column) {
    BlitCanvas(screen, 0, y, 640, 240, ProgramCanvases().strip, column, 0);
    ScreenRectToWindow(0, y, 640, 240);
  };
  // 1,000 / speed milliseconds per pixel has no meaning for a speed of 0 or
  // less, and is 0 above 1,000.
  if (speed <= 0) {
    core::ReportError("DGSC()命令の速度 " + std::to_string(speed) +
                      " は範囲外です (1～1000)\n最後の位置を表示します。");
    band(distance);
    return Flow::Next;
  }
  if (speed > kMaxScrollSpeed) {
    core::ReportError("DGSC()命令の速度 " + std::to_string(speed) +
                      " は範囲外です (1～1000)\n1000で動かします。");
    speed = kMaxScrollSpeed;
  }
  const uint32_t msPerPixel = static_cast<uint32_t>(1000 / speed);
  const uint32_t t0 = platform::TickCount();
  if (!WaitStep()) return Flow::EndThread;
  // Only the band changes from step to step. Once the whole screen has
  // been presented, the band's own copy brings the window up to date, as
  // long as nothing else has drawn on the window since (each copy there is
  // counted). A step on which the band has not moved and nothing else has
  // drawn on the window would copy the same bytes again: it copies nothing.
  bool presented = false;
  uint64_t shown = 0;
  int64_t column = -1;
  for (;;) {
    const int64_t now = (platform::TickCount() - t0) / msPerPixel;
    if (now != column || platform::WindowSurfaceWrites() != shown) {
      band(now);
      if (!presented || platform::WindowSurfaceWrites() != shown + 1) {
        graphics::Present(graphics::kWindowDC, screen);
        presented = true;
      }
      shown = platform::WindowSurfaceWrites();
      column = now;
    }
    if (!WaitStep()) return Flow::EndThread;
    if (static_cast<int64_t>((platform::TickCount() - t0) / msPerPixel) >= distance) break;
  }
  band(distance);
  return Flow::Next;
}

Flow Ngs() {
  archive::LoadImageToCanvas(Arg(1), ProgramCanvases().overlay);
  return Flow::Next;
}

// The rectangle of the work canvas onto the screen and the window.
void WorkRectToWindow(int64_t x, int64_t y, int64_t w, int64_t h) {
  BlitCanvas(ProgramCanvases().screen, x, y, w, h, ProgramCanvases().work, x, y);
  ScreenRectToWindow(x, y, w, h);
}

Flow Ngp() {
  const int32_t x = ArgInt(1), y = ArgInt(2);
  graphics::Canvases& c = ProgramCanvases();
  BlitCanvas(c.work, x, y, 80, 80, c.background, x, y);
  graphics::CopyRectKeyed(c.work, x, y, 80, 80, c.overlay, ArgInt(3), ArgInt(4));
  WorkRectToWindow(x, y, 80, 80);
  return Flow::Next;
}

Flow Ngps() {
  int32_t x = 0, y = 0;
  if (!ValueOf(Arg(1), "NGPS", x) || !ValueOf(Arg(2), "NGPS", y)) return Flow::Next;
  const int64_t w = ArgInt(3), h = ArgInt(4);
  graphics::Canvases& c = ProgramCanvases();
  BlitCanvas(c.work, x, y, w, h, c.background, x, y);
  SheetCopyKeyed(c.work, x, y, w, h, c.sheet, ArgInt(5), ArgInt(6));
  WorkRectToWindow(x, y, w, h);
  return Flow::Next;
}

Flow Ngt() {
  int32_t value = 0;
  if (!ValueOf(Arg(1), "NGT", value)) return Flow::Next;
  const int64_t x = ArgInt(2), y = ArgInt(3);
  if (value < 0) {
    // Three cells have no room for a sign.
    core::ReportError("NGT()命令の値 " + std::to_string(value) +
                      " が負の数です\n0として表示します。");
    value = 0;
  }
  graphics::Canvases& c = ProgramCanvases();
  auto digit = [&](int cell, int d) {
    SheetCopy(c.work, x + kDigitWidth * cell, y, kDigitWidth, kDigitHeight, c.sheet,
              kDigitSheetX + kDigitPitch * d, kDigitSheetY);
  };
  if (value >= 100) {
    digit(0, 1);
    digit(1, 0);
    digit(2, 0);
  } else {
    BlitCanvas(c.work, x, y, kDigitWidth, kDigitHeight, c.background, x, y);
    SheetCopy(c.work, x, y, kDigitWidth, kDigitHeight, c.sheet, kBlankSheetX, kDigitSheetY);
    if (value / 10 != 0) digit(1, value / 10);
    digit(2, value % 10);
  }
  WorkRectToWindow(x, y, 3 * kDigitWidth, kDigitHeight);
  return Flow::Next;
}

// Copies between any two numbered canvases. The same number may be given twice, since BlitCanvas
// handles overlap. The window is not brought up to date here.
Flow Nggc() {
  Canvas* dst = graphics::CanvasByGdc(ArgInt(1));
  const Canvas* src = graphics::CanvasByGdc(ArgInt(6));
  if (!dst || !src) {
    core::ReportError("NGGC命令はこのＧＤＣ番号は受け付けません");
    return Flow::Next;
  }
  BlitCanvas(*dst, ArgInt(2), ArgInt(3), ArgInt(4), ArgInt(5), *src, ArgInt(7), ArgInt(8));
  return Flow::Next;
}

Flow Ngpsf() {
  int32_t x = 0, y = 0, alpha = 0;
  if (!ValueOf(Arg(1), "NGPSF", x) || !ValueOf(Arg(2), "NGPSF", y) ||
      !ValueOf(Arg(7), "NGPSF", alpha)) {
    return Flow::Next;
  }
  const int64_t w = ArgInt(3), h = ArgInt(4);
  graphics::Canvases& c = ProgramCanvases();
  BlitCanvas(c.screen, x, y, w, h, c.work, x, y);
  // The blend clips only the right and bottom edges.
  CopySpan s{x, y, w, h, ArgInt(5), ArgInt(6)};
  if (FitSpan(s, 640, 480, 640, 480)) {
    graphics::BlendRectKeyed(c.screen, c.work, static_cast<int>(s.dx), static_cast<int>(s.dy),
                             static_cast<int>(s.w), static_cast<int>(s.h), c.mask,
                             static_cast<int>(s.sx), static_cast<int>(s.sy), alpha);
  }
  ScreenRectToWindow(x, y, w, h);
  return Flow::Next;
}

}  // namespace

// Each argument count equals the highest argument index that its handler reads, so the two must
// change together. The rows are static, which keeps the returned span valid.
std::span<const CommandRow> CanvasCommands() {
  static constexpr CommandRow kRows[] = {
      {25, "DGS", 2, Dgs},   {26, "DGP", 7, Dgp},     {27, "DGSC", 3, Dgsc}, {28, "DGSS", 1, Dgss},
      {80, "NGS", 1, Ngs},   {81, "NGP", 4, Ngp},     {83, "NGPS", 6, Ngps}, {84, "NGT", 3, Ngt},
      {85, "NGGC", 8, Nggc}, {86, "NGPSF", 7, Ngpsf},
  };
  return kRows;
}

}  // namespace vok::script
