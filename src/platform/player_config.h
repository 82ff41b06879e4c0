// The player's own settings file: $XDG_CONFIG_HOME/vok/vok.ini (normally
// ~/.config/vok/vok.ini), section [vok]. It holds comforts of this program
// (messages, scale, filter, font, save-dir, ...), never game data;
// command-line options win over it. The program reads it and never writes
// it: what it remembers itself (the window size) lives in a state file of
// its own.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vok::platform {

// The path of the file (it need not exist). $XDG_CONFIG_HOME, else
// $HOME/.config; "" when neither is set.
std::string PlayerConfigPath();

// The value of `key` in section [vok]; "" when unset or the file is missing.
// Keys match without regard to letter case; values are trimmed.
std::string PlayerConfigValue(std::string_view key);

// One line for each key of section [vok] that the program does not know
// ("PATH:LINE: unknown key KEY (ignored)"), a key named at its first line
// only; none when the file is missing.
std::vector<std::string> UnknownPlayerConfigKeys();

// The window size kept from the last run: $XDG_STATE_HOME/vok/window.ini
// (normally ~/.local/state/vok/window.ini), section [window], keys width and
// height.
std::string WindowStatePath();
// The size kept by the last run, else the window-width and window-height
// keys that older versions wrote into vok.ini. False when neither has both.
bool KeptWindowSize(int& width, int& height);
// Keeps the size for the next run: window.ini written whole, through a
// temporary file, fsync and a rename, never through a link (a link in its
// place is replaced, not followed). A failure is said on standard error,
// once a run. 1 on success.
int KeepWindowSize(int width, int height);

// The player's own directories for this program (they need not exist):
// $XDG_DATA_HOME/vok (else ~/.local/share/vok), $XDG_CACHE_HOME/vok (else
// ~/.cache/vok), $XDG_STATE_HOME/vok (else ~/.local/state/vok). A variable
// that does not hold an absolute path is ignored, as the XDG rules say;
// "" when neither it nor HOME is set.
std::string PlayerDataDir();
std::string PlayerCacheDir();
std::string PlayerStateDir();

// A path the player wrote in the settings file: "~/" at its start is `home`
// (when there is one), and a relative path is taken from `from`, the
// directory vok was started in. "" stays "".
std::string PlayerPath(const std::string& path, const char* home, const std::string& from);

// mkdir -p with mode 0700 for the directories it makes. 1 on success.
int MakePlayerDirs(const std::string& dir);

}  // namespace vok::platform
