/*
 * Reads INI text line by line, carrying the latest header along so that each entry records its
 * section. IniValue parses the whole text again on each call.
 */
#include "formats/ini.h"

#include "formats/ascii.h"

namespace vok::formats {
namespace {

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

}  // namespace

std::vector<IniEntry> ParseIni(std::string_view text) {
  std::vector<IniEntry> out;
  std::string section;
  bool named = false;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view t = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counts blank, comment and header lines too, so numbers match the file.
    ++number;
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[') {
      const size_t close = t.find(']');
      // A header without ']' clears the section; the keys below it are still listed, but IniValue
      // passes over them.
      named = close != std::string_view::npos;
      section = named ? std::string(Trim(t.substr(1, close - 1))) : std::string();
      continue;
    }
    // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c".
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) continue;
    out.push_back({section, named, std::string(Trim(t.substr(0, eq))),
                   std::string(Trim(t.substr(eq + 1))), number});
  }
  return out;
}

std::string IniValue(std::string_view text, std::string_view section, std::string_view key) {
  for (const IniEntry& e : ParseIni(text)) {
    if (e.named && SameNoCase(e.section, section) && SameNoCase(e.key, key)) return e.value;
  }
  return "";
}

}  // namespace vok::formats
