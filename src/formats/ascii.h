// Internal: ASCII letter case, as the original platform's file names and
// settings keys ignore it.
#pragma once
#include <cctype>
#include <string_view>

namespace vok::formats {

inline bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace vok::formats
