// Text from files (entry names, captions, labels, picture and sound names)
// made safe for a terminal: control characters, C0, DEL and C1 alike, are
// written as escapes (\x1B, \u009B), so that no escape sequence in the data
// reaches it. Everything else is kept as it is.
#pragma once
#include <string>
#include <string_view>

namespace vok::formats {

enum class BadUtf8 {
  Escape,  // a byte that is not part of a UTF-8 character is written as \xNN
  Keep,    // ... is kept, unless it is a C1 control byte (0x80-0x9F)
};

std::string Printable(std::string_view text, BadUtf8 bad = BadUtf8::Escape);

}  // namespace vok::formats
