// What "voktool check" reads of a game and the checks of a script's
// statements, shared with the editor's language server.
#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vok::tool {

// The argument (from 1) that names a label a command jumps to; 0 for a
// command that names none.
int LabelArgumentOf(const std::string& command);

// Where a game's files lie, as the program finds them from its RUMO.INI.
struct GameFiles {
  std::string ini;
  std::string instMode;
  std::string key;  // the one given, else SCRIPTKEY, else the built-in one
  std::filesystem::path dataDir;
  std::filesystem::path waveDir;
  std::set<std::string> pack;  // the pack's record names, lower-cased
};
GameFiles LocateGameFiles(const std::string& ini, const std::string& key);

// A problem at a statement: its line and column (in characters, from 1)
// in the text checked.
struct StatementProblem {
  int line = 0;
  int column = 0;
  std::string text;
};
struct StatementCheck {
  std::vector<StatementProblem> problems;
  bool sawEnd = false;  // the end mark '%'
};

// The problems the program would meet at the statements of UTF-8 script
// text while it plays: jumps to labels outside `labels` (UTF-8) and, with
// a game, pictures and sounds that it lacks or cannot play.
StatementCheck CheckStatements(std::string_view utf8Source, const std::set<std::string>& labels,
                               const GameFiles* game);

}  // namespace vok::tool
