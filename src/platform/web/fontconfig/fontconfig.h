// The browser build's stand-in for fontconfig: a page has no installed
// fonts to look through. Every lookup finds nothing, so that a face comes
// from the font file the page hands the program (--font), as a player's own
// file does on the desktop.
#pragma once

using FcChar8 = unsigned char;
using FcChar32 = unsigned int;
using FcBool = int;
constexpr FcBool FcFalse = 0;
constexpr FcBool FcTrue = 1;
enum FcResult { FcResultMatch, FcResultNoMatch };
enum FcMatchKind { FcMatchPattern };
struct FcPattern;
struct FcCharSet;
struct FcConfig;
struct FcFontSet {
  int nfont;
  FcPattern** fonts;
};

#define FC_FAMILY "family"
#define FC_SPACING "spacing"
#define FC_MONO 100
#define FC_LANG "lang"
#define FC_OUTLINE "outline"
#define FC_FILE "file"
#define FC_INDEX "index"
#define FC_CHARSET "charset"

inline FcPattern* FcPatternCreate() { return nullptr; }
inline void FcPatternDestroy(FcPattern*) {}
inline FcBool FcPatternAddString(FcPattern*, const char*, const FcChar8*) { return FcFalse; }
inline FcBool FcPatternAddInteger(FcPattern*, const char*, int) { return FcFalse; }
inline FcBool FcPatternAddBool(FcPattern*, const char*, FcBool) { return FcFalse; }
inline FcResult FcPatternGetString(FcPattern*, const char*, int, FcChar8**) {
  return FcResultNoMatch;
}
inline FcResult FcPatternGetInteger(FcPattern*, const char*, int, int*) { return FcResultNoMatch; }
inline FcResult FcPatternGetBool(FcPattern*, const char*, int, FcBool*) { return FcResultNoMatch; }
inline FcResult FcPatternGetCharSet(FcPattern*, const char*, int, FcCharSet**) {
  return FcResultNoMatch;
}
inline FcBool FcCharSetHasChar(const FcCharSet*, FcChar32) { return FcFalse; }
inline FcBool FcConfigSubstitute(FcConfig*, FcPattern*, FcMatchKind) { return FcFalse; }
inline void FcDefaultSubstitute(FcPattern*) {}
inline FcFontSet* FcFontSort(FcConfig*, FcPattern*, FcBool, FcCharSet**, FcResult* result) {
  if (result) *result = FcResultNoMatch;
  return nullptr;
}
inline void FcFontSetDestroy(FcFontSet*) {}
inline FcConfig* FcConfigCreate() { return nullptr; }
inline void FcConfigDestroy(FcConfig*) {}
inline FcBool FcConfigAppFontAddDir(FcConfig*, const FcChar8*) { return FcFalse; }
