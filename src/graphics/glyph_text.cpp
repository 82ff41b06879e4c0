/*
 * Draws code page 936 text onto the canvases and manages the fonts for it. DrawTextLine walks the
 * bytes and hands each character to DrawGlyph, which either uses the platform's text output or
 * turns the character into a code point, fetches its grey bitmap and has BlendGray8 mix it in. Pen
 * step, line metrics, registers and FontScale come from the shared live scene record.
 * CreateTextFonts sets the FontScale that SelectScaledFont divides by, and the screen font without
 * which the outline path draws nothing.
 */
#include "graphics/glyph_text.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <string>

#include "core/report.h"
#include "formats/text.h"
#include "platform/fonts.h"
#include "platform/window.h"
#include "state/store.h"

namespace vok::graphics {
namespace {

platform::FontSpec TextFontSpec(int height, int weight, std::string_view faceCp936) {
  platform::FontSpec spec;
  spec.height = height;
  spec.width = 0;
  spec.weight = weight;
  spec.italic = false;
  spec.charSet = 134;
  spec.pitchAndFamily = 1;  // fixed pitch
  spec.faceUtf8 = formats::ToUtf8(formats::CodePage::Cp936, faceCp936);
  return spec;
}

// Glyph codes to Unicode, looked up once each: the conversion opens a
// converter, far too slow for every character drawn.
std::atomic<uint32_t> codeCache[65536];
// Marks a filled cache entry, so that a cached 0 (no character) differs from one not looked up
// yet. Code points end at 0x10FFFF and never reach this bit.
constexpr uint32_t kKnown = 0x80000000u;

char32_t CodeToUnicode(unsigned code) {
  code &= 0xFFFF;
  uint32_t cached = codeCache[code].load(std::memory_order_relaxed);
  if (cached & kKnown) return static_cast<char32_t>(cached & ~kKnown);
  char32_t u = formats::CharToUnicode(formats::CodePage::Cp936, code);
  // A pair that is not one character of the code page (two ASCII bytes)
  // shows its first character.
  if (u == 0 && code > 0xFF && (code >> 8) < 0x80) {
    u = formats::CharToUnicode(formats::CodePage::Cp936, code >> 8);
  }
  // Relaxed order is enough: each entry stands alone, and threads that race on one store the same
  // value.
  codeCache[code].store(static_cast<uint32_t>(u) | kKnown, std::memory_order_relaxed);
  return u;
}

// Coordinates from the script may be anything; far outside the canvas they
// all clip the same.
int ClampCoord(long long v) {
  // The pen is a long long that grows with each character; clamping it first keeps the cast to int
  // in range.
  return static_cast<int>(std::clamp<long long>(v, -1000000, 1000000));
}

}  // namespace

void BlendGray8(const Canvas& dc, uint8_t* pixels, long long left, long long top,
                const uint8_t* bitmap, unsigned rows, unsigned pitch, uint32_t colour) {
  // The colour's bytes land on the pixel as the program has always put
  // them: blue from the third byte, green from the low byte, red from the
  // second.
  const uint8_t c0 = static_cast<uint8_t>(colour >> 16);
  const uint8_t c1 = static_cast<uint8_t>(colour);
  const uint8_t c2 = static_cast<uint8_t>(colour >> 8);
  // Only the columns and rows inside the canvas.
  const long long firstCol = std::max<long long>(0, -left);
  // With a 640-pixel canvas, left = 630 and pitch = 20 stop at column 10; left = -5 starts at
  // column 5. A bitmap wholly off one side leaves an empty range.
  const long long lastCol = std::min<long long>(pitch, dc.width - left);
  for (long long r = static_cast<long long>(rows) - 1; r >= 0; --r) {
    const long long py = top + r;
    if (py < 0 || py >= dc.height) continue;
    const uint8_t* src = bitmap + static_cast<size_t>(r) * pitch;
    uint8_t* row = pixels + static_cast<size_t>(dc.height - 1 - py) * dc.stride;
    for (long long c = firstCol; c < lastCol; ++c) {
      const int v = src[c];
      if (v == 0) continue;
      uint8_t* p = row + static_cast<size_t>(left + c) * 3;
      p[0] = BlendGlyphByte(v, p[0], c0);
      p[1] = BlendGlyphByte(v, p[1], c1);
      p[2] = BlendGlyphByte(v, p[2], c2);
    }
  }
}

namespace {

// atoi of the register number's few bytes.
long long SmallAtoi(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  // Either sign is consumed, but only '-' negates. Text without digits gives 0.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
  return negative ? -v : v;
}

bool IsLeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFC; }

}  // namespace

double MeasureFontScale(Canvas& dc, std::string_view faceCp936) {
  platform::FontHandle probe = platform::CreateFont(
      TextFontSpec(-platform::MulDiv(16, platform::kDotsPerInch, 72), 100, faceCp936));
  if (!probe) return 255.0;
  // An average width of 11 gives a scale of 1.0; a width of 22 gives 2.0, which makes
  // SelectScaledFont halve the sizes it is asked for.
  return platform::GetTextMetrics(*probe).aveCharWidth / 11.0;
}

int SelectScaledFont(int size, int weight, std::string_view faceCp936, Canvas& dc) {
  dc.fontSlot.reset();
  // Truncates toward zero: size 25 at scale 2.0 is 12 points. The checks that follow must come
  // before the cast to int, which has no defined result for infinity, NaN or a huge value.
  const double points = std::trunc(size / state::Store().live.FontScale);
  // A scale of 0 or a damaged one from a save file gives no font at all.
  if (!std::isfinite(points) || std::fabs(points) > platform::kMaxFontPixels) return 0;
  const int height = -platform::MulDiv(static_cast<int>(points), platform::kDotsPerInch, 72);
  platform::FontHandle font = platform::CreateFont(TextFontSpec(height, weight, faceCp936));
  if (!font) return 0;
  // The current font has to move to the slot before the new handle takes its place.
  dc.fontSlot = std::move(dc.font);
  dc.font = std::move(font);
  return 1;
}

int DrawGlyph(Canvas& dc, int x, int y, int descent, int height, uint32_t colour,
              std::string_view ch, uint8_t* pixels) {
  if (!pixels) pixels = dc.pixels;
  if (state::Store().systemData.GlyphOutlineOk == 0) {
    if (ch.empty() || ch[0] == 0) return 0;
    if (dc.font && dc.pixels) {
      platform::DrawPlainText(*dc.font, dc.pixels, dc.width, dc.height, dc.stride, x, y, colour,
                              ch);
    }
    return 1;
  }
  const Canvas& screen = ProgramCanvases().screen;
  if (!screen.font || !pixels) return 1;
  unsigned code = 0;
  // A NUL second byte means a character of one byte; otherwise the lead byte goes high, so A3 B0
  // becomes 0xA3B0.
  if (ch.size() >= 2 && ch[1] != 0) {
    code = (static_cast<uint8_t>(ch[0]) << 8) | static_cast<uint8_t>(ch[1]);
  } else if (!ch.empty()) {
    code = static_cast<uint8_t>(ch[0]);
  }
  const char32_t u = CodeToUnicode(code);
  if (u == 0) return 1;
  thread_local uint8_t buffer[kGlyphBufferSize];
  platform::GlyphMetrics gm;
  const int32_t bytes = platform::GetGlyphGray8(*screen.font, u, gm, buffer, kGlyphBufferSize);
  // An empty or failed bitmap still counts as drawn. The row check also guards the division below.
  if (bytes <= 0 || gm.blackBoxY == 0) return 1;
  // Derived from the byte count, not the glyph's width, so that any padding at the row ends is
  // included: 320 bytes in 20 rows is a pitch of 16.
  const unsigned pitch = static_cast<unsigned>(bytes) / gm.blackBoxY;
  // For y = 100, height 32, descent 4 and originY 25 the top row is 100 + 32 - 4 - 25 + 1 = 104.
  const long long top = static_cast<long long>(y) + height - descent - gm.originY + 1;
  const long long left = static_cast<long long>(x) + gm.originX;
  BlendGray8(dc, pixels, left, top, buffer, gm.blackBoxY, pitch, colour);
  return 1;
}

int DrawTextLine(Canvas& dc, int x, int y, uint32_t colour, std::string_view text,
                 uint8_t* pixels) {
  state::SceneState& live = state::Store().live;
  long long pen = x;
  // Reads past the end give NUL, so the end of the view and a NUL stop the line alike, and looking
  // one byte ahead needs no check.
  auto byteAt = [&text](size_t i) -> uint8_t {
    return i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
  };
  size_t i = 0;
  while (i < 4096) {
    const uint8_t b = byteAt(i);
    if (b == 0) return 1;
    if (b == '\n' || b == '\r') {
      core::ReportError("行文字无法输入回车");
      return 0;
    }
    // Tested only where a character starts; an 'R' that is the second byte of a pair is stepped
    // over with its lead byte.
    if (b == 'R') {
      ++i;
      const size_t start = i;
      // Takes any byte but NUL, 'R' or a lead byte, digit or not: "R5 A" uses up all four and
      // shows register 5, while "R12345" shows register 1234 and goes on at the "5".
      while (i - start < 4) {
        const uint8_t c = byteAt(i);
        if (c == 0 || c == 'R' || IsLeadByte(c)) break;
        ++i;
      }
      if (i == start) {
        core::ReportError("CP()命令内のレジスタ表示のレジスタ番号が指定されていません");
        // The index is already past the 'R', so the loop moves on; the pen stays where it is.
        continue;
      }
      const long long n = SmallAtoi(text.substr(start, i - start));
      if (!state::RegisterInRange(n)) {
        core::ReportError("CP()命令のレジスタ番号 " + std::to_string(n) +
                          " は範囲外です (R0～R1000)");
        continue;
      }
      // Register digits always go to the screen canvas, in white.
      Canvas& screen = ProgramCanvases().screen;
      long long v = live.registers[n];
      bool drawn = false;
      // At most nine digits, highest first. For 305, d = 100 gives 3, d = 10 gives a 0 that is
      // kept because a digit came before it, and d = 1 gives 5. The d != 1 test below lets a value
      // of 0 show one digit.
      for (long long d = 100000000; d >= 1; d /= 10) {
        v %= 10 * d;
        const long long q = v / d;
        int digit = 0;
        if (q >= 1) {
          digit = static_cast<int>(q);
          drawn = true;
        } else if (!drawn && d != 1) {
          continue;  // a leading zero
        }
        // The full-width digits are A3 B0 to A3 B9, so 7 is A3 B7.
        const char pair[2] = {'\xA3', static_cast<char>(0xB0 + digit)};
        DrawGlyph(screen, ClampCoord(pen), y, live.fontDescent, live.fontHeight, kWhite,
                  std::string_view(pair, 2), screen.pixels);
        // With a text delay set, just this digit's cell is copied to the window at once.
        if (state::Store().systemData.TextDelay != 0) {
          platform::BlitToWindow(screen.pixels, screen.stride, screen.height, ClampCoord(pen), y,
                                 live.charStep, live.fontHeight, ClampCoord(pen), y);
        }
        pen += live.charStep;
      }
      continue;
    }
    // A character: this byte and the next. A lone last byte before the
    // end is a character of its own, and the line ends after it.
    const uint8_t second = byteAt(i + 1);
    const char pair[2] = {static_cast<char>(b), static_cast<char>(second)};
    const std::string_view ch(pair, second == 0 ? 1 : 2);
    i += second == 0 ? 1 : 2;
    if (!(b == 0xA1 && second == 0xA1)) {  // the full-width space draws nothing
      DrawGlyph(dc, ClampCoord(pen), y, live.fontDescent, live.fontHeight, colour, ch, pixels);
    }
    // The full-width space skips the drawing but still moves the pen.
    pen += live.charStep;
  }
  return 1;
}

int ProbeGlyphOutline() {
  const Canvas& screen = ProgramCanvases().screen;
  if (!screen.font) return 0;
  thread_local uint8_t buffer[kGlyphBufferSize];
  platform::GlyphMetrics gm;
  return platform::GetGlyphGray8(*screen.font, CodeToUnicode(kProbeGlyphCode), gm, buffer,
                                 kGlyphBufferSize) > 0
             ? 1
             : 0;
}

int CreateTextFonts(int& failedFont) {
  Canvases& c = ProgramCanvases();
  state::Store().live.FontScale = MeasureFontScale(c.screen, kFaceHeiti);
  const int height = -platform::MulDiv(24, platform::kDotsPerInch, 72);
  Canvas* canvases[2] = {&c.screen, &c.work};
  for (int k = 0; k < 2; ++k) {
    platform::FontHandle font = platform::CreateFont(TextFontSpec(height, 800, kFaceHeiti));
    if (!font) {
      // Written only on failure. With 2, the screen canvas already has its new font and keeps it.
      failedFont = k + 1;
      return 0;
    }
    canvases[k]->fontSlot = std::move(canvases[k]->font);
    canvases[k]->font = std::move(font);
  }
  return 1;
}

void ReleaseTextFonts() {
  Canvases& c = ProgramCanvases();
  for (Canvas* canvas : {&c.screen, &c.work}) {
    canvas->font.reset();
    canvas->fontSlot.reset();
  }
}

}  // namespace vok::graphics
