/*
 * Turns the XDG variables and HOME into per-user directories, reads settings from the file found
 * there, and stores and reloads the window size. The paths come from XdgDir, whose empty string
 * means there is no place to look; callers pass that on as an empty path, an empty value or a
 * failure. Settings are not cached: each lookup reads the file again, so an edit shows at the next
 * call. KeepWindowSize writes what KeptWindowSize reads in a later run, with the settings file as
 * the fallback source.
 */
#include "platform/player_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "formats/ascii.h"
#include "formats/ini.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace vok::platform {
namespace {

constexpr std::string_view kSection = "vok";

// A relative value such as "conf" falls through to HOME, just like an unset variable. HOME itself
// need only be non-empty.
std::string XdgDir(const char* variable, const char* underHome) {
  const char* xdg = std::getenv(variable);
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/vok";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != 0) return std::string(home) + underHome + "/vok";
  return "";
}

std::string ConfigDir() { return XdgDir("XDG_CONFIG_HOME", "/.config"); }

// mkdir -p with the player's own mode.
bool MakeDirs(const std::string& dir) {
  // Runs one past the last character so that the final component is made too, and starts at 1 so
  // that a leading slash is never taken as an empty name. For "/a/b" it makes "/a" at i = 2 and
  // "/a/b" at i = 4.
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

// Dropping only the "~" keeps the slash: "~/saves" with home "/home/u" gives "/home/u/saves". A
// bare "~" or "~name" is not expanded and counts as a relative path.
std::string PlayerPath(const std::string& path, const char* home, const std::string& from) {
  std::string p = path;
  if (p.rfind("~/", 0) == 0 && home != nullptr) p = std::string(home) + p.substr(1);
  if (p.empty() || p[0] == '/') return p;
  if (from.empty()) return p;
  if (p == ".") return from;
  return from == "/" ? "/" + p : from + "/" + p;
}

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
  // Looks for the first ';' that starts the value or follows a blank. In "a;b ; c" the one at 1 is
  // passed over and the one at 4 cuts, leaving "a;b " and, after trimming, "a;b".
  for (size_t at = value.find(';'); at != std::string::npos; at = value.find(';', at + 1)) {
    if (at == 0 || value[at - 1] == ' ' || value[at - 1] == '\t') {
      value.erase(at);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
      break;
    }
  }
  return value;
}

std::vector<std::string> UnknownPlayerConfigKeys() {
  // Every key the program reads from the file; window-width and
  // window-height are what older versions kept there.
  static constexpr std::string_view kKnown[] = {
      "messages",
      "scale",
      "filter",
      "font",
      "save-dir",
      "text-log",
      "wheel-advance",
      "auto-advance",
      "auto-advance-key",
      "gamepad",
      "speak",
      "window-width",
      "window-height",
      "clipboard",
      "unfocused",
      "quick-save",
      "autosave-minutes",
      "thumbs",
      "save-browser",
      "skip",
      "log-voice",
      "step-back",
      "console",  // the console (F8), for game makers
      "lang",
  };
  std::vector<std::string> out;
  const std::string path = PlayerConfigPath();
  std::string text;
  if (path.empty() || !ReadRegularFile(path, text)) return out;
  // Unknown keys already reported; later repeats, in whatever letter case, are skipped.
  std::vector<std::string> named;
  for (const formats::IniEntry& e : formats::ParseIni(text)) {
    if (!e.named || !formats::SameNoCase(e.section, kSection)) continue;
    auto same = [&](std::string_view k) { return formats::SameNoCase(k, e.key); };
    if (std::any_of(std::begin(kKnown), std::end(kKnown), same) ||
        std::any_of(named.begin(), named.end(), same)) {
      continue;
    }
    named.push_back(e.key);
    out.push_back(path + ":" + std::to_string(e.line) + ": unknown key " + e.key + " (ignored)");
  }
  return out;
}

std::string WindowStatePath() {
  const std::string dir = PlayerStateDir();
  return dir.empty() ? "" : dir + "/window.ini";
}

bool KeptWindowSize(int& width, int& height) {
  const std::string path = WindowStatePath();
  // Leaves width and height untouched unless both strings are present, so a pair never mixes two
  // sources. Text that is not a number becomes 0 and still counts as present, so callers must
  // check the range.
  auto both = [&](const std::string& w, const std::string& h) {
    if (w.empty() || h.empty()) return false;
    width = std::atoi(w.c_str());
    height = std::atoi(h.c_str());
    return true;
  };
  return (!path.empty() && both(GetProfileString(path, "window", "width"),
                                GetProfileString(path, "window", "height"))) ||
         both(PlayerConfigValue("window-width"), PlayerConfigValue("window-height"));
}

int KeepWindowSize(int width, int height) {
  static std::atomic<bool> said{false};
  const std::string path = WindowStatePath();
  const std::string tmp = path + ".tmp";
  const std::string text =
      "[window]\nwidth=" + std::to_string(width) + "\nheight=" + std::to_string(height) + "\n";
  bool ok = !path.empty() && MakeDirs(PlayerStateDir());
  if (ok) {
    ::unlink(tmp.c_str());
    // O_EXCL refuses an existing name, so a temporary file left by an interrupted run has to be
    // unlinked first.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The data is synced before the rename, so a crash cannot leave the final name on a file whose
    // contents never reached the disk.
    ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
         ::fsync(fd) == 0;
    if (fd >= 0) {
      const int saved = errno;
      ok = ::close(fd) == 0 && ok;
      if (!ok) errno = saved;
    }
    // rename() replaces a link in the file's place; it never writes its target.
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
      // unlink may change errno, which the message below prints.
      const int saved = errno;
      ::unlink(tmp.c_str());
      errno = saved;
    } else {
      FlushDirectoryOf(path);
    }
  }
  // The flag is touched only on failure, so a success does not use up the one message; exchange
  // lets a single thread print it.
  if (!ok && !said.exchange(true)) {
    std::fprintf(stderr, "vok: cannot keep the window size in %s: %s\n",
                 path.empty() ? "$XDG_STATE_HOME/vok/window.ini (no HOME)" : path.c_str(),
                 std::strerror(errno));
  }
  return ok ? 1 : 0;
}

}  // namespace vok::platform
