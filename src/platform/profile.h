// Private-profile strings of a settings file (INI syntax: [SECTION], KEY=VALUE).
#pragma once
#include <string>
#include <string_view>

namespace vok::platform {

// The value of `key` in `section` of the file at `path`; "" when the file,
// the section or the key is missing. Section and key match without regard
// to letter case; the value is trimmed of surrounding blanks.
std::string GetProfileString(std::string_view path, std::string_view section, std::string_view key);

}  // namespace vok::platform
