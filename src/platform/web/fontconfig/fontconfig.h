// The browser build's stand-in for fontconfig: a page has no installed
// fonts to look through. It knows one font file, the one VOK_FONT_FILE
// names (the page's font, or the system's under Node), or the font files of
// the directories of a configuration (the fonts' test hook), and offers
// their faces in fontconfig's order for a request: the family asked for
// first, then, when a fixed pitch is asked for, the fixed-pitch faces.
// Without either every lookup finds nothing, and a face comes from --font
// alone.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using FcChar8 = unsigned char;
using FcChar32 = unsigned int;
using FcBool = int;
constexpr FcBool FcFalse = 0;
constexpr FcBool FcTrue = 1;
enum FcResult { FcResultMatch, FcResultNoMatch };
enum FcMatchKind { FcMatchPattern };
struct FcConfig {
  std::vector<std::string> dirs;
};

// A request, or one face of the file.
struct FcPattern {
  std::string family;
  bool mono = false;
  std::string file;
  int index = 0;
  FT_Face face = nullptr;
};
// A face's characters: the face itself.
struct FcCharSet {
  FT_Face face;
};
struct FcFontSet {
  int nfont;
  FcPattern** fonts;
  FT_Library library;
  std::vector<FcPattern*> owned;  // in the order offered
};

#define FC_FAMILY "family"
#define FC_SPACING "spacing"
#define FC_MONO 100
#define FC_LANG "lang"
#define FC_OUTLINE "outline"
#define FC_FILE "file"
#define FC_INDEX "index"
#define FC_CHARSET "charset"

inline FcPattern* FcPatternCreate() { return new FcPattern; }
inline void FcPatternDestroy(FcPattern* p) { delete p; }
inline FcBool FcPatternAddString(FcPattern* p, const char* what, const FcChar8* value) {
  if (std::string(what) == FC_FAMILY) p->family = reinterpret_cast<const char*>(value);
  return FcTrue;
}
inline FcBool FcPatternAddInteger(FcPattern* p, const char* what, int value) {
  if (std::string(what) == FC_SPACING) p->mono = value == FC_MONO;
  return FcTrue;
}
inline FcBool FcPatternAddBool(FcPattern*, const char*, FcBool) { return FcTrue; }
inline FcResult FcPatternGetString(FcPattern* p, const char* what, int, FcChar8** value) {
  if (std::string(what) != FC_FILE || p->file.empty()) return FcResultNoMatch;
  *value = reinterpret_cast<FcChar8*>(p->file.data());
  return FcResultMatch;
}
inline FcResult FcPatternGetInteger(FcPattern* p, const char* what, int, int* value) {
  if (std::string(what) != FC_INDEX) return FcResultNoMatch;
  *value = p->index;
  return FcResultMatch;
}
inline FcResult FcPatternGetBool(FcPattern* p, const char* what, int, FcBool* value) {
  if (std::string(what) != FC_OUTLINE || !p->face) return FcResultNoMatch;
  *value = FT_IS_SCALABLE(p->face) ? FcTrue : FcFalse;
  return FcResultMatch;
}
inline FcBool FcCharSetHasChar(const FcCharSet* c, FcChar32 ch) {
  return c && c->face && FT_Get_Char_Index(c->face, ch) != 0;
}
inline FcBool FcConfigSubstitute(FcConfig*, FcPattern*, FcMatchKind) { return FcTrue; }
inline void FcDefaultSubstitute(FcPattern*) {}
inline FcConfig* FcConfigCreate() { return new FcConfig; }
inline void FcConfigDestroy(FcConfig* c) { delete c; }
inline FcBool FcConfigAppFontAddDir(FcConfig* c, const FcChar8* dir) {
  c->dirs.emplace_back(reinterpret_cast<const char*>(dir));
  return FcTrue;
}

inline void FcFontSetDestroy(FcFontSet* set) {
  if (!set) return;
  for (FcPattern* p : set->owned) {
    if (p->face) FT_Done_Face(p->face);
    delete p;
  }
  FT_Done_FreeType(set->library);
  delete set;
}

inline FcFontSet* FcFontSort(FcConfig* config, FcPattern* want, FcBool, FcCharSet**,
                             FcResult* result) {
  if (result) *result = FcResultNoMatch;
  std::vector<std::string> files;
  if (config) {
    std::error_code ec;
    for (const std::string& dir : config->dirs) {
      for (auto it = std::filesystem::directory_iterator(dir, ec);
           !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string ext = it->path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".ttf" || ext == ".ttc" || ext == ".otf") files.push_back(it->path().string());
      }
    }
  } else if (const char* file = std::getenv("VOK_FONT_FILE"); file && *file) {
    files.emplace_back(file);
  }
  if (!want || files.empty()) return nullptr;
  auto* set = new FcFontSet{0, nullptr, nullptr, {}};
  if (FT_Init_FreeType(&set->library) != 0) {
    delete set;
    return nullptr;
  }
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // Rank 0: the family asked for; 1: fixed pitch when asked for; 2: the rest.
  std::vector<FcPattern*> ranked[3];
  for (const std::string& file : files) {
    FT_Face probe = nullptr;
    if (FT_New_Face(set->library, file.c_str(), -1, &probe) != 0) continue;
    const long faces = probe->num_faces;
    FT_Done_Face(probe);
    for (long i = 0; i < faces; ++i) {
      FT_Face face = nullptr;
      if (FT_New_Face(set->library, file.c_str(), i, &face) != 0) continue;
      auto* p = new FcPattern;
      p->file = file;
      p->index = static_cast<int>(i);
      p->face = face;
      p->family = face->family_name ? face->family_name : "";
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      p->mono = FT_IS_FIXED_WIDTH(face) ||
                (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth * 2 == face->units_per_EM);
      const bool named = !want->family.empty() && lower(p->family) == lower(want->family);
      ranked[named ? 0 : want->mono && p->mono ? 1 : 2].push_back(p);
    }
  }
  for (auto& r : ranked) set->owned.insert(set->owned.end(), r.begin(), r.end());
  set->nfont = static_cast<int>(set->owned.size());
  set->fonts = set->owned.data();
  if (result) *result = set->nfont ? FcResultMatch : FcResultNoMatch;
  return set;
}

inline FcResult FcPatternGetCharSet(FcPattern* p, const char* what, int, FcCharSet** value) {
  if (std::string(what) != FC_CHARSET || !p->face) return FcResultNoMatch;
  // Each face is its own character set; kept with the face's pattern.
  static thread_local FcCharSet charSet;
  charSet.face = p->face;
  *value = &charSet;
  return FcResultMatch;
}
