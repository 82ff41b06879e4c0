// Settings files in INI syntax: [SECTION] headers, KEY=VALUE lines, ';'
// comments, blanks around names and values ignored.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vok::formats {

struct IniEntry {
  std::string section;  // the header's name, trimmed; empty before any header
  bool named = false;   // under a well-formed [SECTION] header
  std::string key;
  std::string value;
  int line = 0;  // 1-based
};

// The KEY=VALUE lines of `text` in order, each with the section it is under.
std::vector<IniEntry> ParseIni(std::string_view text);

// The value of the first `key` in a `section` of `text`; "" when there is
// none. Section and key match without regard to ASCII letter case.
std::string IniValue(std::string_view text, std::string_view section, std::string_view key);

}  // namespace vok::formats
