// Shaped text through FreeType, HarfBuzz and libunibreak.
//
// The faces here are the layer's own (one per font, at its one size), apart
// from those of the program's glyph text; one lock covers them, since
// neither FreeType nor HarfBuzz's FreeType functions allow two threads on
// one face.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>
#include <linebreak.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/fonts.h"
#include "platform/shaping.h"

namespace vok::platform {
namespace {

struct ShapingLayer {
  std::mutex mutex;
  FT_Library library = nullptr;
  bool libraryFailed = false;
};
// Never destroyed: fonts may be released after static destruction began.
ShapingLayer& Shaper() {
  static ShapingLayer* layer = new ShapingLayer;
  return *layer;
}

FT_Library Library() {
  ShapingLayer& s = Shaper();
  if (!s.library && !s.libraryFailed && FT_Init_FreeType(&s.library) != 0) {
    s.library = nullptr;
    s.libraryFailed = true;
  }
  return s.library;
}

// A glyph's rendered bitmaps kept per font; a page draws few distinct ones.
constexpr size_t kGlyphCacheLimit = 4096;

}  // namespace

class ShapingFont {
 public:
  ShapingMetrics metrics;
  FT_Face face = nullptr;
  hb_font_t* hbFont = nullptr;
  // Under the lock.
  mutable std::unordered_map<uint32_t, std::shared_ptr<const GrayBitmap>> glyphs;

  ShapingFont() = default;
  ShapingFont(const ShapingFont&) = delete;
  ShapingFont& operator=(const ShapingFont&) = delete;
  ~ShapingFont() {
    std::lock_guard<std::mutex> lock(Shaper().mutex);
    if (hbFont) hb_font_destroy(hbFont);
    if (face) FT_Done_Face(face);
  }
};

ShapingFontHandle OpenShapingFont(std::string_view nameOrFile, int pixelSize) {
  if (pixelSize <= 0 || pixelSize > kMaxShapingPixels) return nullptr;
  const FaceLocation where = ResolveTextFace(nameOrFile);
  if (where.path.empty()) return nullptr;
  // Made before the lock is taken: a font given up below is destroyed
  // after the lock is let go, and its destructor takes the lock itself.
  auto font = std::make_shared<ShapingFont>();
  std::lock_guard<std::mutex> lock(Shaper().mutex);
  FT_Library lib = Library();
  if (!lib) return nullptr;
  if (FT_New_Face(lib, where.path.c_str(), where.index, &font->face) != 0) {
    font->face = nullptr;
    return nullptr;
  }
  FT_Face face = font->face;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 ||
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    return nullptr;
  }
  font->hbFont = hb_ft_font_create_referenced(face);
  if (!font->hbFont) return nullptr;
  ShapingMetrics& m = font->metrics;
  m.file = where.path;
  m.pixelSize = pixelSize;
  // The typographic metrics, as the glyph text takes them: their sum is
  // the em in the usual faces.
  long ascender = face->ascender, descender = -face->descender;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender > 0) {
    ascender = os2->sTypoAscender;
    descender = -os2->sTypoDescender;
  }
  const long units = face->units_per_EM;
  m.ascent = static_cast<int>((ascender * pixelSize * 2 + units) / (2 * units));
  m.descent = static_cast<int>((descender * pixelSize * 2 + units) / (2 * units));
  return font;
}

const ShapingMetrics& GetShapingMetrics(const ShapingFont& font) { return font.metrics; }

std::vector<ShapedGlyph> ShapeUtf8(const ShapingFont& font, std::string_view utf8,
                                   Shaping shaping) {
  std::vector<ShapedGlyph> out;
  if (utf8.empty()) return out;
  hb_buffer_t* buffer = hb_buffer_create();
  if (!hb_buffer_allocation_successful(buffer)) {
    hb_buffer_destroy(buffer);
    return out;
  }
  // Marks join the cluster of their base: a cluster is what is typed at once.
  hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
  hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0,
                     static_cast<int>(utf8.size()));
  // Translations are laid out left to right, whatever the script.
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buffer);
  static const hb_feature_t kPlain[] = {
      {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
  };
  {
    std::lock_guard<std::mutex> lock(Shaper().mutex);
    if (shaping == Shaping::Full) {
      hb_shape(font.hbFont, buffer, nullptr, 0);
    } else {
      hb_shape(font.hbFont, buffer, kPlain, std::size(kPlain));
    }
  }
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  out.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    out.push_back(
        {info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset});
  }
  hb_buffer_destroy(buffer);
  return out;
}

std::shared_ptr<const GrayBitmap> GetShapedGlyphGray(const ShapingFont& font, uint32_t glyph) {
  std::lock_guard<std::mutex> lock(Shaper().mutex);
  if (auto it = font.glyphs.find(glyph); it != font.glyphs.end()) return it->second;
  std::shared_ptr<GrayBitmap> g;
  FT_Face face = font.face;
  // Hinted upright only: the pen positions are the shaper's, unhinted.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0 &&
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) == 0) {
    const FT_Bitmap& bm = face->glyph->bitmap;
    g = std::make_shared<GrayBitmap>();
    g->left = face->glyph->bitmap_left;
    g->top = face->glyph->bitmap_top;
    if (bm.width != 0 && bm.rows != 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      g->width = bm.width;
      g->rows = bm.rows;
      g->pitch = (bm.width + 3) & ~3u;
      g->bits.assign(static_cast<size_t>(g->pitch) * bm.rows, 0);
      for (unsigned r = 0; r < bm.rows; ++r) {
        const uint8_t* src = bm.pitch >= 0 ? bm.buffer + static_cast<size_t>(r) * bm.pitch
                                           : bm.buffer + static_cast<size_t>(bm.rows - 1 - r) *
                                                             static_cast<size_t>(-bm.pitch);
        uint8_t* dst = g->bits.data() + static_cast<size_t>(r) * g->pitch;
        // 256 coverage levels to the 65 of the glyph text's bitmaps.
        for (unsigned c = 0; c < bm.width; ++c)
          dst[c] = static_cast<uint8_t>((src[c] * 64 + 127) / 255);
      }
    }
  }
  if (font.glyphs.size() >= kGlyphCacheLimit) font.glyphs.clear();
  font.glyphs.emplace(glyph, g);
  return g;
}

void LineBreaksUtf8(std::string_view utf8, std::vector<char>& out) {
  out.assign(utf8.size(), kBreakNo);
  if (utf8.empty()) return;
  static std::once_flag once;
  std::call_once(once, init_linebreak);
  set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(utf8.data()), utf8.size(), nullptr,
                      out.data());
}

static_assert(kBreakMust == LINEBREAK_MUSTBREAK && kBreakAllowed == LINEBREAK_ALLOWBREAK &&
              kBreakNo == LINEBREAK_NOBREAK && kBreakInside == LINEBREAK_INSIDEACHAR);

}  // namespace vok::platform
