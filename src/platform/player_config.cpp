/*
 * Finds the player's directories and reads and edits the settings file. Reading goes through
 * GetProfileString and then cuts off trailing comments. Writing loads the file as lines, changes
 * or inserts one of them, and puts the whole file back through a rename. The directory functions
 * only build paths; MakeDirs is what creates them.
 */
#include "platform/player_config.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace vok::platform {
namespace {

constexpr std::string_view kSection = "vok";

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

std::string XdgDir(const char* variable, const char* underHome) {
  const char* xdg = std::getenv(variable);
  // A relative value counts as unset, and HOME is tried next.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/vok";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != 0) return std::string(home) + underHome + "/vok";
  return "";
}

std::string ConfigDir() { return XdgDir("XDG_CONFIG_HOME", "/.config"); }

// mkdir -p with the player's own mode.
bool MakeDirs(const std::string& dir) {
  // Each prefix ending before a slash is made in turn: "/a/b" gives "/a" at i = 2 and "/a/b" at i
  // = 4. Starting at 1 steps over the leading slash.
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i != dir.size() && dir[i] != '/') continue;
    std::string part = dir.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

std::string PlayerDataDir() { return XdgDir("XDG_DATA_HOME", "/.local/share"); }
std::string PlayerCacheDir() { return XdgDir("XDG_CACHE_HOME", "/.cache"); }
std::string PlayerStateDir() { return XdgDir("XDG_STATE_HOME", "/.local/state"); }

int MakePlayerDirs(const std::string& dir) { return !dir.empty() && MakeDirs(dir) ? 1 : 0; }

std::string PlayerConfigPath() {
  std::string dir = ConfigDir();
  return dir.empty() ? "" : dir + "/vok.ini";
}

std::string PlayerConfigValue(std::string_view key) {
  std::string path = PlayerConfigPath();
  if (path.empty()) return "";
  // The player's own file takes a comment after a value ("scale=2 ; big"),
  // as README shows; a ';' inside a value (not after a blank) stays.
  std::string value = GetProfileString(path, kSection, key);
  // "a;b ; c" becomes "a;b": the first ';' follows a letter and stays, the second follows a blank
  // and cuts.
  for (size_t at = value.find(';'); at != std::string::npos; at = value.find(';', at + 1)) {
    if (at == 0 || value[at - 1] == ' ' || value[at - 1] == '\t') {
      value.erase(at);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
      break;
    }
  }
  return value;
}

int SetPlayerConfigValue(std::string_view key, std::string_view value) {
  std::string path = PlayerConfigPath();
  if (path.empty() || !MakeDirs(ConfigDir())) return 0;
  std::vector<std::string> lines;
  {
    std::string text;
    ReadRegularFile(path, text);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
  }
  std::string entry = std::string(key) + "=" + std::string(value);
  bool inSection = false, done = false;
  // sectionAt == lines.size() means that no [vok] header was found.
  size_t sectionEnd = lines.size(), sectionAt = lines.size();
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string t = Trim(lines[i]);
    if (!t.empty() && t.front() == '[') {
      // Any next header ends the search, even another [vok], so only the first such section is
      // edited.
      if (inSection) {
        sectionEnd = i;
        break;
      }
      size_t close = t.find(']');
      inSection =
          close != std::string::npos && detail::SameNoCase(Trim(t.substr(1, close - 1)), kSection);
      if (inSection) sectionAt = i;
      continue;
    }
    if (!inSection || t.empty() || t[0] == ';') continue;
    size_t eq = t.find('=');
    if (eq != std::string::npos && detail::SameNoCase(Trim(t.substr(0, eq)), key)) {
      lines[i] = entry;
      done = true;
    }
  }
  if (!done) {
    if (sectionAt == lines.size()) {
      lines.push_back("[vok]");
      lines.push_back(entry);
    } else {
      // After the last non-blank line of the section.
      size_t at = sectionEnd;
      while (at > sectionAt + 1 && Trim(lines[at - 1]).empty()) --at;
      // For "[vok]", "scale=2", "", "[x]" sectionEnd is 3 and `at` drops to 2, so the entry
      // follows "scale=2" and the blank line still parts the sections.
      lines.insert(lines.begin() + static_cast<long>(at), entry);
    }
  }
  // Beside the real file, because rename cannot cross file systems.
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    if (!out) return 0;
    for (const auto& l : lines) out << l << '\n';
    // Flushed so that a write error shows before the rename; on failure the old file stays in
    // place.
    out.flush();
    if (!out) return 0;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0 ? 1 : 0;
}

}  // namespace vok::platform
