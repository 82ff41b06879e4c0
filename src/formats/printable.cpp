/*
 * Makes text fit to print by copying whole UTF-8 characters and writing control characters as
 * escapes. Bytes that form no character are kept or escaped as the caller chooses.
 */
#include "formats/printable.h"

#include <cstdint>
#include <cstdio>

namespace vok::formats {
namespace {

// The length of the UTF-8 character at `i`, or 0 when the bytes there are
// not one; its code point through `cp`.
size_t Utf8Character(std::string_view text, size_t i, uint32_t& cp) {
  const auto b = static_cast<uint8_t>(text[i]);
  // C0 and C1 could only start overlong forms, and F5 upward would pass U+10FFFF, so none of them
  // counts as a lead byte.
  const size_t n = b >= 0xC2 && b <= 0xDF   ? 2
                   : b >= 0xE0 && b <= 0xEF ? 3
                   : b >= 0xF0 && b <= 0xF4 ? 4
                                            : 0;
  if (n == 0 || i + n > text.size()) return 0;
  cp = n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
  for (size_t k = 1; k < n; ++k) {
    const auto t = static_cast<uint8_t>(text[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (t & 0x3F);
  }
  // For example, E0 80 8A decodes to 0x0A, below 0x800, and is refused, so a line feed cannot slip
  // through in three bytes.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return 0;  // overlong
  return n;
}

}  // namespace

std::string Printable(std::string_view text, BadUtf8 bad) {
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
    uint32_t cp = 0;
    const size_t n = Utf8Character(text, i, cp);
    if (n == 0) {
      // Even with Keep, stray bytes 80 to 9F are escaped, being control codes in 8-bit character
      // sets.
      if (bad == BadUtf8::Escape || b <= 0x9F) {
        hex("\\x%02X", b);
      } else {
        out += static_cast<char>(b);
      }
      // Moves one byte only, so a valid character right after a bad byte is still recognised.
      ++i;
    } else if (cp <= 0x9F) {
      hex("\\u%04X", cp);
      i += n;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace vok::formats
