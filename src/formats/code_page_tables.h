// The tables of code pages 936 and 932 that text.cpp converts with (made by
// tools/code_pages/make_code_page_tables.cpp from the host's iconv).
#pragma once
#include <cstddef>
#include <cstdint>

namespace vok::formats {

// A code point whose encoding is not the first code that decodes to it
// (`code` 0: it has none).
struct EncodeException {
  uint16_t codePoint;
  uint16_t code;
};

struct CodePageTable {
  // Each byte alone: its code point, or 0xFFFF when it is not a character
  // by itself (a lead byte, or a bad one).
  const char32_t* single;
  // The two-byte characters, row by lead byte, column by trail byte, within
  // these bounds; 0 where the pair is not a character.
  uint8_t firstLead, lastLead, firstTrail, lastTrail;
  const uint16_t* pairs;
  const EncodeException* encodeExceptions;
  size_t encodeExceptionCount;
};

extern const CodePageTable kCp936;
extern const CodePageTable kCp932;

}  // namespace vok::formats
