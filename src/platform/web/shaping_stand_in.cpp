// A page has no shaping libraries: no translated text face opens there, and
// lines break after spaces alone.
#include "platform/shaping.h"

namespace vok::platform {

class ShapingFont {
 public:
  ShapingMetrics metrics;
};

ShapingFontHandle OpenShapingFont(std::string_view, int) { return nullptr; }

const ShapingMetrics& GetShapingMetrics(const ShapingFont& font) { return font.metrics; }

std::vector<ShapedGlyph> ShapeUtf8(const ShapingFont&, std::string_view, Shaping) { return {}; }

std::shared_ptr<const GrayBitmap> GetShapedGlyphGray(const ShapingFont&, uint32_t) {
  return nullptr;
}

void LineBreaksUtf8(std::string_view utf8, std::vector<char>& out) {
  out.assign(utf8.size(), kBreakNo);
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (i + 1 < utf8.size() && (utf8[i + 1] & 0xC0) == 0x80) out[i] = kBreakInside;
    if (utf8[i] == ' ') out[i] = kBreakAllowed;
    if (utf8[i] == '\n') out[i] = kBreakMust;
  }
  if (!out.empty()) out.back() = kBreakMust;
}

}  // namespace vok::platform
