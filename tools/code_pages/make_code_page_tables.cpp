// Writes src/formats/code_page_tables.cpp: the program's own tables for
// code pages 936 and 932, read off the host C library's iconv, so that no
// build needs iconv at run time and every build converts alike. Run by
// scripts/make-code-pages; the output is checked into the tree.
//
// The tables hold exactly what iconv does today, code by code: the
// single-byte characters, the two-byte characters, and, for the other
// direction, the few characters whose encoding is not simply the first
// code that decodes to them. The generator checks that iconv's decoding
// fits that model (a byte either is a character alone, or starts a pair
// only with the second byte, or is bad) and stops otherwise.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kNothing = 0xFFFFFFFEu;  // converts, and writes no bytes

struct Decoded {
  size_t used = 0;  // bytes consumed before the first error or the end
  std::vector<uint32_t> chars;
  bool error = false;
};

Decoded Decode(iconv_t cd, const unsigned char* bytes, size_t n) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
  size_t inLeft = n;
  char out[64];
  char* outPtr = out;
  size_t outLeft = sizeof out;
  Decoded d;
  d.error = iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1);
  d.used = n - inLeft;
  for (char* p = out; p + 4 <= outPtr; p += 4) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    d.chars.push_back(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
  }
  return d;
}

// The code page's bytes for one code point (1 or 2 of them, as a number),
// kNothing, or kNone.
uint32_t Encode(iconv_t cd, uint32_t cp) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  unsigned char in[4] = {static_cast<unsigned char>(cp), static_cast<unsigned char>(cp >> 8),
                         static_cast<unsigned char>(cp >> 16),
                         static_cast<unsigned char>(cp >> 24)};
  char* inPtr = reinterpret_cast<char*>(in);
  size_t inLeft = 4;
  unsigned char out[16];
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return kNone;
  const size_t n = sizeof out - outLeft;
  if (n == 0) return kNothing;
  if (n == 1) return out[0];
  if (n == 2) return static_cast<uint32_t>(out[0]) << 8 | out[1];
  std::fprintf(stderr, "make_code_page_tables: U+%04X encodes to %zu bytes\n", cp, n);
  std::exit(1);
}

[[noreturn]] void Fail(const char* name, unsigned code, const char* what) {
  std::fprintf(stderr, "make_code_page_tables: %s %04X: %s\n", name, code, what);
  std::exit(1);
}

// Writes the arrays of one code page; returns the definition of its table.
std::string WriteTable(FILE* f, const char* name, const char* ident) {
  iconv_t dec = iconv_open("UTF-32LE", name);
  iconv_t enc = iconv_open(name, "UTF-32LE");
  if (dec == reinterpret_cast<iconv_t>(-1) || enc == reinterpret_cast<iconv_t>(-1)) {
    Fail(name, 0, "iconv cannot open it");
  }
  uint32_t single[256];
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    Decoded d = Decode(dec, &byte, 1);
    single[b] = (!d.error && d.chars.size() == 1) ? d.chars[0] : kNone;
    if (single[b] != kNone && single[b] > 0xFFFF) Fail(name, b, "decodes outside the BMP");
  }
  std::vector<uint32_t> pair(65536, kNone);
  unsigned firstLead = 255, lastLead = 0, firstTrail = 255, lastTrail = 0;
  for (unsigned code = 0; code < 65536; ++code) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(code >> 8),
                                    static_cast<unsigned char>(code)};
    Decoded d = Decode(dec, bytes, 2);
    if (single[bytes[0]] != kNone) {
      // A character alone must decode alone whatever follows.
      if (d.chars.empty() || d.chars[0] != single[bytes[0]]) Fail(name, code, "single byte varies");
      continue;
    }
    if (!d.error && d.used == 2 && d.chars.size() == 1) {
      if (d.chars[0] == 0 || d.chars[0] > 0xFFFF) Fail(name, code, "decodes to NUL or beyond BMP");
      pair[code] = d.chars[0];
      firstLead = std::min(firstLead, code >> 8);
      lastLead = std::max(lastLead, code >> 8);
      firstTrail = std::min(firstTrail, code & 0xFF);
      lastTrail = std::max(lastTrail, code & 0xFF);
    } else if (!d.error || d.used != 0 || !d.chars.empty()) {
      Fail(name, code, "a bad pair is not bad from its first byte");
    }
  }
  if (single[0] != 0) Fail(name, 0, "NUL is not NUL");

  // The other direction as the program rebuilds it: each code point to the
  // first code (single bytes, then pairs in order) that decodes to it.
  std::vector<uint32_t> inverse(65536, kNone);
  for (unsigned b = 0; b < 256; ++b) {
    if (single[b] != kNone && inverse[single[b]] == kNone) inverse[single[b]] = b;
  }
  for (unsigned code = 0; code < 65536; ++code) {
    if (pair[code] != kNone && inverse[pair[code]] == kNone) inverse[pair[code]] = code;
  }
  std::vector<std::pair<uint32_t, uint32_t>> extra;
  for (uint32_t cp = 0; cp < 0x110000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;  // not characters; UTF-8 cannot carry them
    const uint32_t code = Encode(enc, cp);
    // Beyond the BMP nothing encodes; the tag characters are dropped (the
    // program knows that rule without a table).
    const bool tag = cp >= 0xE0000 && cp <= 0xE007F;
    if (code != (tag ? kNothing : cp > 0xFFFF ? kNone : code)) {
      Fail(name, cp, tag ? "a tag character is not dropped" : "a character beyond the BMP encodes");
    }
    if (cp > 0xFFFF) continue;
    if (code == kNothing) Fail(name, cp, "a character of the BMP is dropped");
    if (code != inverse[cp]) extra.emplace_back(cp, code == kNone ? 0 : code);
  }
  iconv_close(dec);
  iconv_close(enc);

  std::fprintf(f, "const char32_t k%sSingle[256] = {\n", ident);
  for (unsigned b = 0; b < 256; ++b) {
    std::fprintf(f, "%s0x%04X,%s", b % 8 == 0 ? "    " : " ",
                 single[b] == kNone ? 0xFFFF : single[b], b % 8 == 7 ? "\n" : "");
  }
  std::fprintf(f, "};\n\n");
  const unsigned trails = lastTrail - firstTrail + 1;
  std::fprintf(f, "const uint16_t k%sPairs[%u] = {\n", ident, (lastLead - firstLead + 1) * trails);
  for (unsigned lead = firstLead; lead <= lastLead; ++lead) {
    std::fprintf(f, "    // %02X\n", lead);
    for (unsigned t = 0; t < trails; ++t) {
      const uint32_t v = pair[lead << 8 | (firstTrail + t)];
      std::fprintf(f, "%s0x%04X,%s", t % 12 == 0 ? "    " : " ", v == kNone ? 0 : v,
                   t % 12 == 11 || t + 1 == trails ? "\n" : "");
    }
  }
  std::fprintf(f, "};\n\n");
  std::string encodeName = "nullptr";
  if (!extra.empty()) {
    encodeName = std::string("k") + ident + "Encode";
    std::fprintf(f, "const EncodeException %s[%zu] = {\n", encodeName.c_str(), extra.size());
    for (const auto& [cp, code] : extra) std::fprintf(f, "    {0x%04X, 0x%04X},\n", cp, code);
    std::fprintf(f, "};\n\n");
  }
  char def[256];
  std::snprintf(def, sizeof def,
                "const CodePageTable k%s = {k%sSingle, 0x%02X, 0x%02X, 0x%02X, 0x%02X, k%sPairs,\n"
                "                           %s, %zu};\n",
                ident, ident, firstLead, lastLead, firstTrail, lastTrail, ident, encodeName.c_str(),
                extra.size());
  return def;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_code_page_tables OUT.cpp\n");
    return 2;
  }
  FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f,
               "// Made by tools/code_pages/make_code_page_tables.cpp from the host's iconv\n"
               "// (scripts/make-code-pages); do not edit.\n"
               "// clang-format off\n"
               "#include \"formats/code_page_tables.h\"\n\n"
               "namespace vok::platform {\nnamespace {\n\n");
  const std::string cp936 = WriteTable(f, "CP936", "Cp936");
  const std::string cp932 = WriteTable(f, "CP932", "Cp932");
  std::fprintf(f, "}  // namespace\n\n%s%s\n}  // namespace vok::platform\n// clang-format on\n",
               cp936.c_str(), cp932.c_str());
  return std::fclose(f) == 0 ? 0 : 1;
}
