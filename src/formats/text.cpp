#include "formats/text.h"

#include <cstdint>
#include <vector>

#include "formats/code_page_tables.h"

namespace vok::formats {
namespace {

constexpr char32_t kNotAlone = 0xFFFF;

const CodePageTable& Table(CodePage cp) { return cp == CodePage::Cp936 ? kCp936 : kCp932; }

// The code point of the pair `lead`, `trail`; 0 when it is not a character.
char32_t Pair(const CodePageTable& t, unsigned lead, unsigned trail) {
  if (lead < t.firstLead || lead > t.lastLead || trail < t.firstTrail || trail > t.lastTrail) {
    return 0;
  }
  const unsigned columns = t.lastTrail - t.firstTrail + 1u;
  return t.pairs[(lead - t.firstLead) * columns + (trail - t.firstTrail)];
}

// Each code point of the BMP to its code (a value up to 0xFF is one byte);
// 0 where it has none, but for NUL itself. Made once per code page from the
// decoding tables: the first code that decodes to a code point is its
// encoding, but for the listed exceptions.
std::vector<uint16_t> MakeEncoder(const CodePageTable& t) {
  std::vector<uint16_t> code(0x10000, 0);
  for (unsigned b = 1; b < 256; ++b) {
    const char32_t u = t.single[b];
    if (u != kNotAlone && code[u] == 0) code[u] = static_cast<uint16_t>(b);
  }
  for (unsigned lead = t.firstLead; lead <= t.lastLead; ++lead) {
    for (unsigned trail = t.firstTrail; trail <= t.lastTrail; ++trail) {
      const char32_t u = Pair(t, lead, trail);
      if (u != 0 && code[u] == 0) code[u] = static_cast<uint16_t>(lead << 8 | trail);
    }
  }
  for (size_t i = 0; i < t.encodeExceptionCount; ++i) {
    code[t.encodeExceptions[i].codePoint] = t.encodeExceptions[i].code;
  }
  return code;
}

const std::vector<uint16_t>& Encoder(CodePage cp) {
  if (cp == CodePage::Cp936) {
    static const std::vector<uint16_t> cp936 = MakeEncoder(kCp936);
    return cp936;
  }
  static const std::vector<uint16_t> cp932 = MakeEncoder(kCp932);
  return cp932;
}

// Writes `c` (of the BMP: the tables hold no more) at `out`; returns the end.
char* PutUtf8(char* out, char32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// One well-formed UTF-8 character at `p` (no overlong forms, surrogates or
// code points beyond U+10FFFF): its length, or 0.
size_t Utf8Char(const unsigned char* p, size_t left, char32_t& c) {
  const unsigned b = p[0];
  if (b < 0x80) {
    c = b;
    return 1;
  }
  size_t n;
  unsigned low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < n || p[1] < low || p[1] > high) return 0;
  char32_t v = b & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    v = v << 6 | (p[i] & 0x3F);
  }
  c = v;
  return n;
}

}  // namespace

std::u32string CodePointsOf(std::string_view utf8) {
  std::u32string out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const size_t len = Utf8Char(p + i, utf8.size() - i, c);
    if (len == 0) {
      ++i;
      continue;
    }
    out.push_back(c);
    i += len;
  }
  return out;
}

std::string ToUtf8(CodePage cp, std::string_view bytes) {
  const CodePageTable& t = Table(cp);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  // No byte gives more than three bytes of UTF-8.
  std::string out(n * 3, '\0');
  char* o = out.data();
  size_t i = 0;
  while (i < n) {
    const char32_t alone = t.single[p[i]];
    if (alone != kNotAlone) {
      o = PutUtf8(o, alone);
      ++i;
      continue;
    }
    const char32_t pair = i + 1 < n ? Pair(t, p[i], p[i + 1]) : 0;
    if (pair != 0) {
      o = PutUtf8(o, pair);
      i += 2;
    } else {
      // A bad lead byte is skipped alone so that the next byte can start a
      // character.
      o = PutUtf8(o, 0xFFFD);
      ++i;
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

bool FromUtf8(CodePage cp, std::string_view utf8, std::string& out, size_t* badOffset) {
  const std::vector<uint16_t>& encoder = Encoder(cp);
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  out.clear();
  size_t i = 0;
  while (i < n) {
    char32_t c = 0;
    const size_t len = Utf8Char(p + i, n - i, c);
    // The tag characters have no bytes and are left out.
    const bool tag = c >= 0xE0000 && c <= 0xE007F;
    const uint16_t code = len == 0 || c > 0xFFFF ? 0 : encoder[c];
    if (len == 0 || (code == 0 && c != 0 && !tag)) {
      if (badOffset) *badOffset = i;
      return false;
    }
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    if (!tag) out += static_cast<char>(code & 0xFF);
    i += len;
  }
  return true;
}

char32_t CharToUnicode(CodePage cp, unsigned code) {
  const CodePageTable& t = Table(cp);
  const unsigned low = code & 0xFF;
  if (code <= 0xFF) return t.single[low] == kNotAlone ? 0 : t.single[low];
  // Two bytes are one character, or not a character at all.
  const unsigned lead = (code >> 8) & 0xFF;
  return t.single[lead] == kNotAlone ? Pair(t, lead, low) : 0;
}

}  // namespace vok::formats
