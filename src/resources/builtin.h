// The game's own keys and texts. Each is a setting with a default built into
// the program; a game overrides it with an optional key of RUMO.INI's
// INST_DAT section (SCRIPTKEY, SAVEKEY, TITLE, TITLELINE). The tools use the same
// defaults and take --key to override.
#pragma once
#include <string>
#include <string_view>

namespace vok::resources {

// Six ASCII characters: the script text is XORed with them (byte i with key[i mod 6]).
constexpr std::string_view kDefaultScriptKey = "kVoK7s";
// Forty-six printable ASCII characters: the save file's scramble key.
constexpr std::string_view kDefaultSaveKey = "q8Zt#Lm2Vw!xR4pN@s6Ye0Hc$Ju9Kb%Fg3Da&Wo5Ti*Mn7";
// The title text: window class, caption and single-instance name (UTF-8).
constexpr std::string_view kDefaultTitle = "VOK";
// The title line that transition type 7 draws in white at (100, 0): twelve
// double-byte characters (UTF-8 here; drawn in code page 936).
constexpr std::string_view kDefaultTitleLine = "～～　ＶＯＫ　物语　～～";

static_assert(kDefaultScriptKey.size() == 6);
static_assert(kDefaultSaveKey.size() == 46);

struct GameSettings {
  std::string scriptKey{kDefaultScriptKey};
  std::string saveKey{kDefaultSaveKey};
  std::string title{kDefaultTitle};
  std::string titleLine{kDefaultTitleLine};
  // REPLAYLOCKED=1: the scene replay draws the parts sheet's "locked scene"
  // piece over each locked scene's button. Off by default, so that a game
  // whose sheet holds something else there keeps its page as it was.
  bool replayLockedPiece = false;
};
// The settings in force for this run (start-up fills them from RUMO.INI).
GameSettings& Settings();

}  // namespace vok::resources
