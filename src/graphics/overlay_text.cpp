/*
 * Lays out and blends program messages straight into a 640x480 picture. DrawOverlayLines makes its
 * own font on each call, places characters one by one with wrapping, and passes each grey bitmap
 * to Blend, which clips it to the picture. No canvas or shared record is touched.
 */
#include "graphics/overlay_text.h"

#include <algorithm>

#include "formats/text.h"
#include "graphics/glyph_text.h"
#include "platform/fonts.h"

namespace vok::graphics {

namespace {

constexpr int kW = 640, kH = 480, kMargin = 12;

void Blend(uint8_t* picture, int left, int top, const uint8_t* bits,
           const platform::GlyphMetrics& gm, unsigned pitch, uint32_t colour) {
  // Reordered to blue, green, red, as the pixels are stored.
  const uint8_t c[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                        static_cast<uint8_t>(colour)};
  for (unsigned row = 0; row < gm.blackBoxY; ++row) {
    const int y = top + static_cast<int>(row);
    if (y < 0 || y >= kH) continue;
    uint8_t* line = picture + static_cast<size_t>(kH - 1 - y) * kW * 3;  // bottom-up
    for (unsigned col = 0; col < gm.blackBoxX; ++col) {
      const int x = left + static_cast<int>(col);
      if (x < 0 || x >= kW) continue;
      const int level = bits[row * pitch + col];
      for (int k = 0; k < 3; ++k) line[x * 3 + k] = BlendGlyphByte(level, line[x * 3 + k], c[k]);
    }
  }
}

}  // namespace

int DrawOverlayLines(uint8_t* picture, const std::vector<OverlayLine>& lines, int em) {
  platform::FontSpec spec;
  spec.height = -std::clamp(em, 8, 64);
  spec.faceUtf8 = "黑体";
  const platform::FontHandle font = platform::CreateFont(spec);
  if (!font || !picture) return 0;
  const platform::TextMetrics tm = platform::GetTextMetrics(*font);
  const int lineStep = tm.height + 2;
  int rows = 0;
  int y = kMargin;
  // Four times the usual glyph buffer, as em may be as large as 64.
  uint8_t buffer[kGlyphBufferSize * 4];
  for (const OverlayLine& line : lines) {
    // A row must fit whole above the bottom margin: with a step of 18, rows start at 12, 30 and so
    // on to 444, which makes 25.
    if (y + lineStep > kH - kMargin) break;
    int x = kMargin;
    ++rows;
    for (char32_t ch : formats::CodePointsOf(line.utf8)) {
      platform::GlyphMetrics gm;
      const int32_t bytes = platform::GetGlyphGray8(*font, ch, gm, buffer, sizeof buffer);
      // A glyph without a cell width still moves the pen, by the average width.
      const int advance = gm.cellIncX > 0 ? gm.cellIncX : tm.aveCharWidth;
      if (x + advance > kW - kMargin) {  // wrapped
        // Continuation rows are indented by two average widths, which sets them apart from new
        // lines.
        x = kMargin + 2 * tm.aveCharWidth;
        y += lineStep;
        if (y + lineStep > kH - kMargin) return rows;
        ++rows;
      }
      if (bytes > 0 && gm.blackBoxY > 0) {
        // originY is measured up from the baseline, which lies tm.ascent below the top of the row.
        Blend(picture, x + gm.originX, y + tm.ascent - gm.originY, buffer, gm,
              static_cast<unsigned>(bytes) / gm.blackBoxY, line.colour);
      }
      x += advance;
    }
    y += lineStep;
  }
  return rows;
}

}  // namespace vok::graphics
