// Text conversion between the system's double-byte code pages and UTF-8.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vok::formats {

enum class CodePage { Cp936, Cp932 };

// Bytes in the code page to UTF-8; a byte that does not decode becomes
// U+FFFD, so the result is always valid UTF-8.
std::string ToUtf8(CodePage cp, std::string_view bytes);
// UTF-8 to the code page. False when a character has no encoding there;
// `badOffset` then receives the byte offset of that character in `utf8`.
bool FromUtf8(CodePage cp, std::string_view utf8, std::string& out, size_t* badOffset = nullptr);
// One double-byte (or single-byte) character of the code page to its
// Unicode code point; 0 when it does not decode.
char32_t CharToUnicode(CodePage cp, unsigned code);
// The code points of UTF-8 text; a byte that begins no well-formed
// character is left out.
std::u32string CodePointsOf(std::string_view utf8);

}  // namespace vok::formats
