// Building a game from its sources (script chapters, picture and sound
// recipes), shared by "voktool build", "voktool demo build" and "voktool
// new", and the map from the joined script back to its chapter files that
// the build leaves beside the script for "voktool check".
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "script/chapters.h"
#include "script/script_compiler.h"

namespace vok::tool {

struct GameBuild {
  std::filesystem::path source;  // holds script/, pictures.txt, pictures.d/, sounds.txt
  std::filesystem::path out;     // the game directory
  std::string who;               // "voktool build", for the messages
  std::string key;               // the key script.chs is scrambled with
};

// Builds what changed since the last build into the game directory: the
// pack and the loose pictures, the sounds, the script (script.txt, its
// source map and script.chs). RUMO.INI is left to the caller. Returns the
// process exit code (0 built or up to date, 1 a recipe, script or file
// error).
int BuildGame(const GameBuild& build);

// The RUMO.INI of a game built for the first time: INSTMODE 0, the data
// beside it, the directory's name as the title. Returns the exit code.
int WriteFirstSettings(const std::filesystem::path& dir);

// The file beside script.chs that says which chapter file each line of the
// joined script.txt comes from.
inline constexpr const char* kSourceMapFile = "script.map";

// The chapters a game's script.chs was joined from, file names as the
// build wrote them (relative to the game directory when inside it);
// nothing when there is no map or it belongs to another script.chs than
// `scriptBytes`.
std::optional<std::vector<script::SourcePart>> ReadSourceMap(const std::filesystem::path& dataDir,
                                                             const std::string& scriptBytes);

// The chapter files and their joining live with the script (the program
// joins them too when it reloads a script while playing).
using script::AppendChapter;
using script::JoinedScript;
using script::TextFilesOf;

// FNV-1a, 64 bits, as 16 hexadecimal digits: the build's fingerprints.
std::string Fingerprint(const std::string& bytes);

}  // namespace vok::tool
