#include "platform/profile.h"

#include <cctype>
#include <sstream>
#include <string>

#include "platform/ascii.h"
#include "platform/files.h"

namespace vok::platform {
namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

using detail::SameNoCase;

}  // namespace

std::string GetProfileString(std::string_view path, std::string_view section,
                             std::string_view key) {
  // Through the file layer: a FIFO or a device in the file's place reads
  // as no file instead of waiting for ever.
  std::string text;
  if (!ReadRegularFile(path, text)) return "";
  std::istringstream in(text);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[') {
      size_t close = t.find(']');
      inSection = close != std::string::npos && SameNoCase(Trim(t.substr(1, close - 1)), section);
      continue;
    }
    if (!inSection) continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    if (SameNoCase(Trim(t.substr(0, eq)), key)) return Trim(t.substr(eq + 1));
  }
  return "";
}

}  // namespace vok::platform
