// Fonts through FreeType (outlines, metrics, grey and monochrome bitmaps)
// and fontconfig (face names to files).
//
// Every FreeType and fontconfig call of the program goes through here under
// one lock: the script thread draws text while the main thread may create
// the window's fonts, and neither library allows two threads on one face.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/text.h"
#include "platform/fonts.h"

// The system's fontconfig loses a few hundred bytes while it parses its
// configuration files, once per process; the leak checker of the sanitizer
// builds is told so, for that library only.
#if defined(__SANITIZE_ADDRESS__)
#define VOK_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOK_LEAK_CHECKED 1
#endif
#endif
#ifdef VOK_LEAK_CHECKED
// The one definition of the program's suppressions: it also covers the
// message bus library that SDL's video start-up loads, which keeps a block
// for the whole process in the same way, the PO library, which keeps
// blocks of the files it wrote, and Graphviz's context and layout, which
// keep the text of their plugin list and a few of the layout's own edges.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libgettextpo.so\nleak:libgvc.so\n"
         "leak:libgvplugin_dot_layout.so\n";
}
#endif

namespace vok::platform {

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = static_cast<long long>(a) * b;
  bool negative = (p < 0) != (c < 0);
  long long ap = p < 0 ? -p : p;
  long long ac = c < 0 ? -static_cast<long long>(c) : c;
  // Halves round away from zero.
  long long q = (ap + ac / 2) / ac;
  if (q > 0x7FFFFFFFLL) return -1;
  return static_cast<int>(negative ? -q : q);
}

namespace {

// One face of one font file, with the design metrics the fonts scale.
struct FaceFile {
  std::string path;
  int index = 0;
  FT_Face face = nullptr;
  int unitsPerEm = 0;
  int ascender = 0;   // typographic, font units, upward
  int descender = 0;  // typographic, font units, downward (positive)
  int avgWidth = 0;
  int maxAdvance = 0;
};

struct FontCache {
  std::recursive_mutex mutex;
  FT_Library library = nullptr;
  bool libraryFailed = false;
  FcConfig* testConfig = nullptr;  // the test hook's directories, when set
  std::map<std::pair<std::string, int>, FaceFile*> faces;
  // (face name, character set) -> (file, face index); "" when none.
  std::map<std::pair<std::string, int>, std::pair<std::string, int>> resolved;
  std::string faceFile;  // the player's file for "黑体" (--font), when named
};

// Never destroyed: fonts held by the long-lived canvases may be released
// after static destruction has begun.
FontCache& Faces() {
  static FontCache* layer = new FontCache;
  return *layer;
}

FT_Library Library() {
  FontCache& l = Faces();
  if (!l.library && !l.libraryFailed) {
    if (FT_Init_FreeType(&l.library) != 0) {
      l.library = nullptr;
      l.libraryFailed = true;
    }
  }
  return l.library;
}

// Face names of the system's own fonts and the installed faces with the
// same habits.
struct FaceAlias {
  const char* face;
  const char* family;
};
constexpr FaceAlias kAliases[] = {
    {"黑体", "WenQuanYi Zen Hei Mono"},
    {"SimHei", "WenQuanYi Zen Hei Mono"},
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x < 0x80 && y < 0x80) {
      if (std::tolower(x) != std::tolower(y)) return false;
    } else if (x != y) {
      return false;
    }
  }
  return true;
}

// What a character set asks of a face: a language for fontconfig to
// prefer, and characters that the file must have.
struct CharSetNeeds {
  const char* lang;
  char32_t chars[5];
};
CharSetNeeds NeedsOf(int charSet) {
  switch (charSet) {
    case 134: return {"zh-cn", {0x4E00, 0x9ED1, 0x3000, 0xFF10, 0x5041}};
    case 136: return {"zh-tw", {0x4E00, 0x9ED1, 0x3000, 0xFF10, 0}};
    case 128: return {"ja", {0x3042, 0x30A2, 0x4E00, 0x3000, 0}};
    case 129: return {"ko", {0xAC00, 0x3000, 0, 0, 0}};
    default: return {"en", {'A', 'a', '0', 0, 0}};
  }
}

bool HasChars(FcPattern* font, const CharSetNeeds& needs) {
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !chars) return false;
  for (char32_t c : needs.chars) {
    if (c != 0 && !FcCharSetHasChar(chars, c)) return false;
  }
  return true;
}

// "U+4E00 一" for each character, comma-separated.
std::string CharName(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X ", static_cast<unsigned>(c));
  std::string out = code;
  // UTF-8 of the character itself.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string CharList(const CharSetNeeds& needs) {
  std::string out;
  for (char32_t c : needs.chars) {
    if (c == 0) continue;
    if (!out.empty()) out += ", ";
    out += CharName(c);
  }
  return out;
}

// The characters of the set that the file lacks ("" when it has them all),
// and the face of the file to use: in a collection, the first face with
// every character whose average width is half its em (the habit of the
// face it stands for), else the first face with them.
std::string MissingChars(const std::string& path, const CharSetNeeds& needs, int& index) {
  FT_Library lib = Library();
  FT_Face face = nullptr;
  if (!lib || FT_New_Face(lib, path.c_str(), 0, &face) != 0) return "every character (no font)";
  const long count = face->num_faces;
  std::string first;  // what the first face lacks
  int complete = -1;
  for (long i = 0; i < count && i < 64; ++i) {
    if (i > 0 && FT_New_Face(lib, path.c_str(), i, &face) != 0) continue;
    std::string missing;
    if (!FT_IS_SCALABLE(face)) {
      missing = "outlines (a bitmap font)";
    } else {
      for (char32_t c : needs.chars) {
        if (c == 0 || FT_Get_Char_Index(face, c) != 0) continue;
        if (!missing.empty()) missing += ", ";
        missing += CharName(c);
      }
    }
    // The face's habit: an average character width of half the em.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool fixed = FT_IS_FIXED_WIDTH(face) || (os2 && os2->version != 0xFFFF &&
                                                   os2->xAvgCharWidth * 2 == face->units_per_EM);
    FT_Done_Face(face);
    if (i == 0) first = missing;
    if (!missing.empty()) continue;
    if (fixed) {
      index = static_cast<int>(i);
      return "";
    }
    if (complete < 0) complete = static_cast<int>(i);
  }
  if (complete >= 0) {
    index = complete;
    return "";
  }
  return first.empty() ? "the characters" : first;
}

// The first installed face, in fontconfig's order of preference for the
// name, that is an outline font with the glyphs of the character set. The
// name comes first, as in the font mapper, unless its face lacks the set.
std::pair<std::string, int> Resolve(const std::string& faceUtf8, int charSet) {
  FontCache& l = Faces();
  auto key = std::make_pair(faceUtf8, charSet);
  if (auto it = l.resolved.find(key); it != l.resolved.end()) return it->second;

  std::string family = faceUtf8;
  bool systemFace = false;
  for (const FaceAlias& a : kAliases) {
    if (SameName(faceUtf8, a.face)) {
      family = a.family;
      systemFace = true;
    }
  }
  CharSetNeeds needs = NeedsOf(charSet);
  std::pair<std::string, int> result{"", 0};
  if (systemFace && !l.faceFile.empty()) {
    // The player's own file stands for the face; it must have the glyphs.
    int index = 0;
    const std::string missing = MissingChars(l.faceFile, needs, index);
    if (missing.empty()) {
      result = {l.faceFile, index};
    } else {
      std::fprintf(stderr,
                   "vok: the font %s lacks %s for \"%s\"; name a Chinese TrueType or OpenType "
                   "font with --font FILE, or install one (Debian: fonts-wqy-zenhei)\n",
                   l.faceFile.c_str(), missing.c_str(), faceUtf8.c_str());
    }
    l.resolved[key] = result;
    return result;
  }
  FcPattern* pattern = FcPatternCreate();
  if (pattern) {
    if (!family.empty()) {
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    } else {
      FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    }
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(needs.lang));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(l.testConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult r = FcResultNoMatch;
    FcFontSet* set = FcFontSort(l.testConfig, pattern, FcFalse, nullptr, &r);
    if (set) {
      for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcBool outline = FcFalse;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        if (!HasChars(font, needs)) continue;
        result = {reinterpret_cast<const char*>(file), index};
        break;
      }
      FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
  }
  if (result.first.empty() && systemFace) {
    std::fprintf(stderr,
                 "vok: no installed font has the characters of \"%s\" (%s); install one (Debian: "
                 "fonts-wqy-zenhei) or name a font file with --font FILE\n",
                 faceUtf8.c_str(), CharList(needs).c_str());
  }
  l.resolved[key] = result;
  return result;
}

FaceFile* OpenFace(const std::string& path, int index) {
  FontCache& l = Faces();
  auto key = std::make_pair(path, index);
  if (auto it = l.faces.find(key); it != l.faces.end()) return it->second;
  FT_Library lib = Library();
  if (!lib) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), index, &face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  auto* f = new FaceFile;
  f->path = path;
  f->index = index;
  f->face = face;
  f->unitsPerEm = face->units_per_EM;
  f->ascender = face->ascender;
  f->descender = -face->descender;
  f->maxAdvance = face->max_advance_width;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF) {
    // The typographic metrics make the text height equal the em.
    if (os2->sTypoAscender - os2->sTypoDescender > 0) {
      f->ascender = os2->sTypoAscender;
      f->descender = -os2->sTypoDescender;
    }
    f->avgWidth = os2->xAvgCharWidth;
  }
  if (f->avgWidth <= 0) f->avgWidth = f->maxAdvance > 0 ? f->maxAdvance / 2 : f->unitsPerEm / 2;
  if (f->ascender + f->descender <= 0) {
    f->ascender = f->unitsPerEm * 4 / 5;
    f->descender = f->unitsPerEm - f->ascender;
  }
  l.faces[key] = f;
  return f;
}

// value * pixels / units, halves rounded up (as the platform scales its
// design metrics).
int Scale(long long value, int pixels, int units) {
  return static_cast<int>((value * pixels * 2 + units) / (2LL * units));
}

}  // namespace

namespace {

// A rendered grey glyph, in the platform's format.
struct GrayGlyph {
  bool ok = false;
  int32_t bytes = 0;
  GlyphMetrics metrics;
  std::vector<uint8_t> bits;
};
// A rendered monochrome glyph: one byte per pixel, 1 where it is set.
struct MonoGlyph {
  bool ok = false;
  int left = 0, top = 0, advance = 0;
  unsigned width = 0, rows = 0;
  std::vector<uint8_t> bits;
};

// Rendered glyphs kept per font; a message font draws few distinct ones.
constexpr size_t kGlyphCacheLimit = 1024;

}  // namespace

class Font {
 public:
  FontSpec spec;
  FaceFile* file = nullptr;
  FT_Size size = nullptr;
  int emX = 0, emY = 0;
  bool bold = false;
  FT_Pos boldStrength = 0;  // 26.6 pixels
  TextMetrics metrics;
  // Under the lock. Mono glyphs are kept by code page 936 code.
  std::unordered_map<char32_t, GrayGlyph> grayCache;
  std::unordered_map<unsigned, MonoGlyph> monoCache;

  ~Font() {
    std::lock_guard<std::recursive_mutex> lock(Faces().mutex);
    if (size) FT_Done_Size(size);
  }
  // Makes this font's size the face's current one. Under the lock.
  bool Activate() const { return FT_Activate_Size(size) == 0; }
};

FontHandle CreateFont(const FontSpec& spec) {
  FontCache& l = Faces();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  long long h = spec.height;
  long long w = spec.width < 0 ? -static_cast<long long>(spec.width) : spec.width;
  if (h < -kMaxFontPixels || h > kMaxFontPixels || w > kMaxFontPixels) return nullptr;
  auto [path, index] = Resolve(spec.faceUtf8, spec.charSet);
  if (path.empty()) return nullptr;
  FaceFile* file = OpenFace(path, index);
  if (!file) return nullptr;

  int cell = file->ascender + file->descender;
  int emY = 16;
  if (h < 0) emY = static_cast<int>(-h);
  if (h > 0) emY = std::max(1, Scale(h, file->unitsPerEm, cell));
  int emX = emY;
  if (w > 0) emX = std::max(1, Scale(w, file->unitsPerEm, file->avgWidth));
  if (emY > kMaxFontPixels || emX > kMaxFontPixels) return nullptr;

  auto font = std::make_shared<Font>();
  font->spec = spec;
  font->file = file;
  if (FT_New_Size(file->face, &font->size) != 0) {
    font->size = nullptr;
    return nullptr;
  }
  if (!font->Activate() || FT_Set_Pixel_Sizes(file->face, emX, emY) != 0) return nullptr;
  font->emX = emX;
  font->emY = emY;
  font->bold = spec.weight >= 600;
  // The face has no bold: thicken the outlines by a 24th of the em, and by
  // at least a pixel so that the weight shows at small sizes.
  if (font->bold) font->boldStrength = std::max<FT_Pos>(64, emY * 64 / 24);

  TextMetrics& m = font->metrics;
  m.descent = Scale(file->descender, emY, file->unitsPerEm);
  m.height = Scale(cell, emY, file->unitsPerEm);
  m.ascent = m.height - m.descent;
  m.aveCharWidth = Scale(file->avgWidth, emX, file->unitsPerEm);
  m.maxCharWidth = Scale(file->maxAdvance, emX, file->unitsPerEm);
  return font;
}

const FontSpec& GetFontSpec(const Font& font) { return font.spec; }

TextMetrics GetTextMetrics(const Font& font) { return font.metrics; }

namespace {

// Loads the character's outline at the font's size, with the weight and
// slant the font simulates, and renders it. Under the lock.
bool RenderGlyph(const Font& font, char32_t ch, bool mono, FT_GlyphSlot& slotOut) {
  if (!font.Activate()) return false;
  FT_Face face = font.file->face;
  FT_UInt glyph = FT_Get_Char_Index(face, ch);
  // The face carries no hinting of its own: the auto-hinter keeps the
  // strokes of small characters on whole pixels, as the platform's hinted
  // glyphs are.
  FT_Int32 flags = FT_LOAD_NO_BITMAP | FT_LOAD_FORCE_AUTOHINT |
                   (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  if (FT_Load_Glyph(face, glyph, flags) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  if (font.bold) FT_Outline_EmboldenXY(&slot->outline, font.boldStrength, font.boldStrength);
  if (font.spec.italic) {
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
    FT_Outline_Transform(&slot->outline, &shear);
  }
  if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return false;
  slotOut = slot;
  return true;
}

int CellAdvance(const Font& font, const FT_GlyphSlot slot) {
  FT_Pos advance = slot->advance.x + (font.bold ? font.boldStrength : 0);
  return static_cast<int>((advance + 32) >> 6);
}

}  // namespace

namespace {

GrayGlyph RenderGray(const Font& font, char32_t ch) {
  GrayGlyph g;
  FT_GlyphSlot slot = nullptr;
  if (!RenderGlyph(font, ch, false, slot)) return g;
  const FT_Bitmap& bm = slot->bitmap;
  g.ok = true;
  g.metrics.cellIncX = CellAdvance(font, slot);
  if (bm.width == 0 || bm.rows == 0) {
    g.metrics.blackBoxX = 1;
    g.metrics.blackBoxY = 1;
    return g;
  }
  g.metrics.blackBoxX = bm.width;
  g.metrics.blackBoxY = bm.rows;
  g.metrics.originX = slot->bitmap_left;
  g.metrics.originY = slot->bitmap_top;
  const uint32_t pitch = (bm.width + 3) & ~3u;
  const uint64_t bytes = static_cast<uint64_t>(pitch) * bm.rows;
  if (bytes > 0x7FFFFFFF) {
    g.ok = false;
    return g;
  }
  g.bytes = static_cast<int32_t>(bytes);
  g.bits.assign(bytes, 0);
  for (unsigned r = 0; r < bm.rows; ++r) {
    const uint8_t* src = bm.pitch >= 0 ? bm.buffer + static_cast<size_t>(r) * bm.pitch
                                       : bm.buffer + static_cast<size_t>(bm.rows - 1 - r) *
                                                         static_cast<size_t>(-bm.pitch);
    uint8_t* dst = g.bits.data() + static_cast<size_t>(r) * pitch;
    for (unsigned c = 0; c < bm.width; ++c) {
      // 256 coverage levels to the 65 of the grey bitmap format.
      dst[c] = static_cast<uint8_t>((src[c] * 64 + 127) / 255);
    }
  }
  return g;
}

}  // namespace

int32_t GetGlyphGray8(const Font& font, char32_t ch, GlyphMetrics& metrics, uint8_t* buffer,
                      uint32_t bufferSize) {
  std::lock_guard<std::recursive_mutex> lock(Faces().mutex);
  auto& cache = const_cast<Font&>(font).grayCache;
  auto it = cache.find(ch);
  if (it == cache.end()) {
    if (cache.size() >= kGlyphCacheLimit) cache.clear();
    it = cache.emplace(ch, RenderGray(font, ch)).first;
  }
  const GrayGlyph& g = it->second;
  if (!g.ok) return -1;
  metrics = g.metrics;
  if (!buffer || g.bytes == 0) return g.bytes;
  if (static_cast<uint32_t>(g.bytes) > bufferSize) return -1;
  std::memcpy(buffer, g.bits.data(), g.bytes);
  return g.bytes;
}

namespace {

MonoGlyph RenderMono(const Font& font, char32_t ch) {
  MonoGlyph g;
  FT_GlyphSlot slot = nullptr;
  if (ch == 0 || !RenderGlyph(font, ch, true, slot)) return g;
  const FT_Bitmap& bm = slot->bitmap;
  g.ok = true;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.advance = CellAdvance(font, slot);
  g.width = bm.width;
  g.rows = bm.rows;
  g.bits.assign(static_cast<size_t>(bm.width) * bm.rows, 0);
  for (unsigned r = 0; r < bm.rows; ++r) {
    const uint8_t* src = bm.pitch >= 0 ? bm.buffer + static_cast<size_t>(r) * bm.pitch
                                       : bm.buffer + static_cast<size_t>(bm.rows - 1 - r) *
                                                         static_cast<size_t>(-bm.pitch);
    for (unsigned c = 0; c < bm.width; ++c) {
      g.bits[static_cast<size_t>(r) * bm.width + c] = (src[c >> 3] & (0x80 >> (c & 7))) ? 1 : 0;
    }
  }
  return g;
}

}  // namespace

void DrawPlainText(const Font& font, uint8_t* pixels, int width, int height, int stride, int x,
                   int y, uint32_t colorRef, std::string_view cp936Text) {
  if (!pixels || width <= 0 || height <= 0) return;
  std::lock_guard<std::recursive_mutex> lock(Faces().mutex);
  auto& cache = const_cast<Font&>(font).monoCache;
  const uint8_t blue = static_cast<uint8_t>(colorRef >> 16);
  const uint8_t green = static_cast<uint8_t>(colorRef >> 8);
  const uint8_t red = static_cast<uint8_t>(colorRef);
  long long pen = x;
  const long long baseline = static_cast<long long>(y) + font.metrics.ascent;
  for (size_t i = 0; i < cp936Text.size();) {
    unsigned b = static_cast<uint8_t>(cp936Text[i]);
    if (b == 0) break;
    unsigned code = b;
    if (b >= 0x81 && b <= 0xFE && i + 1 < cp936Text.size() && cp936Text[i + 1] != 0) {
      code = (b << 8) | static_cast<uint8_t>(cp936Text[i + 1]);
      i += 2;
    } else {
      i += 1;
    }
    // Cached by code: the code page conversion is slow.
    auto it = cache.find(code);
    if (it == cache.end()) {
      if (cache.size() >= kGlyphCacheLimit) cache.clear();
      it = cache
               .emplace(code,
                        RenderMono(font, formats::CharToUnicode(formats::CodePage::Cp936, code)))
               .first;
    }
    const MonoGlyph& g = it->second;
    if (!g.ok) {
      pen += font.metrics.aveCharWidth;
      continue;
    }
    const long long left = pen + g.left;
    const long long top = baseline - g.top;
    for (unsigned r = 0; r < g.rows; ++r) {
      long long py = top + r;
      if (py < 0 || py >= height) continue;
      const uint8_t* src = g.bits.data() + static_cast<size_t>(r) * g.width;
      uint8_t* row = pixels + static_cast<size_t>(height - 1 - py) * stride;
      for (unsigned c = 0; c < g.width; ++c) {
        long long px = left + c;
        if (px < 0 || px >= width || !src[c]) continue;
        uint8_t* p = row + static_cast<size_t>(px) * 3;
        p[0] = blue;
        p[1] = green;
        p[2] = red;
      }
    }
    pen += g.advance;
  }
}

std::string ResolveFaceFile(std::string_view faceUtf8, int charSet) {
  std::lock_guard<std::recursive_mutex> lock(Faces().mutex);
  return Resolve(std::string(faceUtf8), charSet).first;
}

FaceLocation ResolveTextFace(std::string_view nameOrFile) {
  FontCache& l = Faces();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  const std::string name(nameOrFile);
  std::error_code error;
  if (!name.empty() && std::filesystem::is_regular_file(name, error)) return {name, 0};
  // A letter of each alphabet the translations are written in.
  static constexpr char32_t kWide[] = {'A', 0xE9, 0x3A9, 0x416};
  FaceLocation result;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return result;
  for (const char* family : name.empty() ? std::vector<const char*>{"DejaVu Sans", "Noto Sans"}
                                         : std::vector<const char*>{name.c_str()}) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  }
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(l.testConfig, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult r = FcResultNoMatch;
  if (FcFontSet* set = FcFontSort(l.testConfig, pattern, FcFalse, nullptr, &r)) {
    for (int i = 0; i < set->nfont && result.path.empty(); ++i) {
      FcPattern* font = set->fonts[i];
      FcBool outline = FcFalse;
      FcChar8* file = nullptr;
      FcCharSet* chars = nullptr;
      if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) continue;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !chars) continue;
      if (!std::all_of(std::begin(kWide), std::end(kWide),
                       [chars](char32_t c) { return FcCharSetHasChar(chars, c); })) {
        continue;
      }
      int index = 0;
      if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
      result = {reinterpret_cast<const char*>(file), index};
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(pattern);
  return result;
}

void SetFaceFile(const std::string& path) {
  FontCache& l = Faces();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  l.faceFile = path;
  l.resolved.clear();
}

void SetFontDirectoriesForTesting(const std::vector<std::string>& dirs) {
  FontCache& l = Faces();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  l.resolved.clear();
  if (l.testConfig) {
    FcConfigDestroy(l.testConfig);
    l.testConfig = nullptr;
  }
  if (dirs.empty()) return;
  l.testConfig = FcConfigCreate();
  if (!l.testConfig) return;
  for (const std::string& d : dirs) {
    FcConfigAppFontAddDir(l.testConfig, reinterpret_cast<const FcChar8*>(d.c_str()));
  }
}

}  // namespace vok::platform
