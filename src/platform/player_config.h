// The player's own settings file: $XDG_CONFIG_HOME/vok/vok.ini (normally
// ~/.config/vok/vok.ini), section [vok]. It holds comforts of this program
// (messages, scale, filter, font, save-dir, window size, ...), never game data;
// command-line options win over it.
#pragma once
#include <string>
#include <string_view>

namespace vok::platform {

// The path of the file (it need not exist). $XDG_CONFIG_HOME, else
// $HOME/.config; "" when neither is set.
std::string PlayerConfigPath();

// The value of `key` in section [vok]; "" when unset or the file is missing.
// Keys match without regard to letter case; values are trimmed.
std::string PlayerConfigValue(std::string_view key);

// Sets `key` in section [vok] (creating the directory, the file and the
// section as needed, keeping every other line) and writes the file through a
// temporary file and a rename. 1 on success, 0 on failure.
int SetPlayerConfigValue(std::string_view key, std::string_view value);

// The player's own directories for this program (they need not exist):
// $XDG_DATA_HOME/vok (else ~/.local/share/vok), $XDG_CACHE_HOME/vok (else
// ~/.cache/vok), $XDG_STATE_HOME/vok (else ~/.local/state/vok). A variable
// that does not hold an absolute path is ignored, as the XDG rules say;
// "" when neither it nor HOME is set.
std::string PlayerDataDir();
std::string PlayerCacheDir();
std::string PlayerStateDir();

// mkdir -p with mode 0700 for the directories it makes. 1 on success.
int MakePlayerDirs(const std::string& dir);

}  // namespace vok::platform
