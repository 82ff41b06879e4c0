// Text from files (entry names, captions, labels) made safe for a terminal:
// control characters, C0 and C1 alike, and bytes that are not UTF-8 are
// written as escapes, so that no escape sequence in the data reaches it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vok::tool {

inline std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto hex = [&](const char* form, unsigned v) {
    char buf[12];
    std::snprintf(buf, sizeof buf, form, v);
    out += buf;
  };
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x20 || b == 0x7F) {
      hex("\\x%02X", b);
      ++i;
      continue;
    }
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // A UTF-8 sequence: its length from the lead byte, then its trail bytes.
    const size_t n = b >= 0xC2 && b <= 0xDF   ? 2
                     : b >= 0xE0 && b <= 0xEF ? 3
                     : b >= 0xF0 && b <= 0xF4 ? 4
                                              : 0;
    bool whole = n != 0 && i + n <= text.size();
    uint32_t cp = n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; whole && k < n; ++k) {
      const auto t = static_cast<uint8_t>(text[i + k]);
      whole = (t & 0xC0) == 0x80;
      cp = (cp << 6) | (t & 0x3F);
    }
    if (whole && n == 3 && cp < 0x800) whole = false;    // overlong
    if (whole && n == 4 && cp < 0x10000) whole = false;  // overlong
    if (!whole) {
      hex("\\x%02X", b);
      ++i;
    } else if (cp >= 0x80 && cp <= 0x9F) {
      hex("\\u%04X", cp);
      i += n;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace vok::tool
