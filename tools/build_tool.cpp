// voktool build DIR: builds a maker's game from its sources (DIR/source, or
// --from SRC) into DIR, keeping the game's own RUMO.INI; only what changed
// since the last build is made again.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_build.h"
#include "output_file.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "resources/builtin.h"
#include "tool_registry.h"

namespace vok::tool {

namespace fs = std::filesystem;

// Builds a game through BuildGame, gives a new one its first RUMO.INI, and reads back the map from
// script lines to chapter files. Build looks up the script key before building and writes settings
// last, when there were none. ReadSourceMap returns parts whose first lines strictly increase, or
// nothing when the map is absent, damaged, without parts or made for other script bytes; the check
// command uses it to name places in chapters.
std::optional<std::vector<script::SourcePart>> ReadSourceMap(const fs::path& dataDir,
                                                             const std::string& scriptBytes) {
  std::ifstream in(dataDir / kSourceMapFile);
  if (!in) return std::nullopt;
  std::vector<script::SourcePart> parts;
  bool ours = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first, rest;
    words >> first;
    std::getline(words >> std::ws, rest);
    if (first == "script.chs") {
      // BuildScript stores the fingerprint of the script it wrote, so a script replaced since then
      // no longer matches and its map is ignored.
      ours = rest == Fingerprint(scriptBytes);
      continue;
    }
    char* end = nullptr;
    const long firstLine = std::strtol(first.c_str(), &end, 10);
    // Refuses trailing letters ("12x"), numbers that might not fit the int below, an entry without
    // a file, and a first line that does not come after the one before it.
    if (*end != '\0' || firstLine < 1 || firstLine > 1'000'000'000 || rest.empty() ||
        (!parts.empty() && firstLine <= parts.back().firstLine)) {
      return std::nullopt;  // damaged: the lines would point nowhere
    }
    // MapName stores chapters inside the game directory relative to it; joining them to dataDir
    // keeps the map valid after the game is moved.
    const fs::path file(rest);
    parts.push_back({(file.is_absolute() ? file : dataDir / file).lexically_normal().string(),
                     static_cast<int>(firstLine)});
  }
  if (!ours || parts.empty()) return std::nullopt;
  return parts;
}

int WriteFirstSettings(const fs::path& dir) {
  // The game's own title (the directory's name) is its caption and the
  // lock that keeps it to one copy at a time.
  std::error_code ec;
  // A DIR of /games/Rose gives the title Rose; a path without a last name, such as the root, takes
  // the fallback.
  std::string title = fs::absolute(dir, ec).lexically_normal().filename().string();
  if (title.empty()) title = "New game";
  // No SCRIPTKEY is written, so the next build falls back to the same default key as the first.
  return WriteOutputFile((dir / "RUMO.INI").string(),
                         "[INST_DAT]\nINSTMODE=0\nEXEFILE=.\nTITLE=" + title + "\nREPLAYLOCKED=1\n")
             ? 0
             : 1;
}

namespace {

int Build(const std::vector<std::string>& args) {
  std::string dir, from;
  for (size_t i = 0; i < args.size(); ++i) {
    // A --from without a value fails this test and the next one, and so ends in the usage message.
    if (args[i] == "--from" && i + 1 < args.size()) {
      from = args[++i];
    } else if (dir.empty() && !args[i].empty() && args[i][0] != '-') {
      dir = args[i];
    } else {
      std::fprintf(stderr, "usage: voktool build DIR [--from SRC]\n");
      return 2;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: voktool build DIR [--from SRC]\n");
    return 2;
  }
  const fs::path out(dir);
  const fs::path source = from.empty() ? out / "source" : fs::path(from);
  const std::string ini = platform::ResolveExisting((out / "RUMO.INI").string());
  std::string key = ini.empty() ? "" : platform::GetProfileString(ini, "INST_DAT", "SCRIPTKEY");
  if (key.empty()) key = resources::kDefaultScriptKey;
  // The settings come after this, so a failed first build leaves no RUMO.INI, and the directory
  // exists by the time they are written.
  if (int rc = BuildGame({source, out, "voktool build", key})) return rc;
  if (ini.empty()) {
    if (int rc = WriteFirstSettings(out)) return rc;
  }
  std::printf("game built in %s (play it with: vok %s)\n", out.string().c_str(),
              out.string().c_str());
  return 0;
}

constexpr const char* kBuildHelp =
    "Builds a game from its sources into DIR, ready for 'vok DIR': the chapters of\n"
    "SRC/script joined in name order into script.chs (with script.map, which says\n"
    "which chapter each line came from), the pictures of SRC/pictures.txt and\n"
    "SRC/pictures.d/*.txt into the pack, and the sounds of SRC/sounds.txt. Only what\n"
    "changed since the last build is made again. The game's RUMO.INI is kept (its\n"
    "SCRIPTKEY scrambles the script); a first build writes one, titled after DIR.\n"
    "Compiler messages name the chapter file, line and column.\n"
    "\n"
    "  --from SRC    the game's sources (default: DIR/source)\n"
    "\n"
    "Exit codes: 0 built, 1 a recipe or script error or a file error, 2 bad arguments.\n";
// The empty group makes this "voktool build", apart from the "build" verb in the group "demo".
const ToolRegistrar kBuild({"build", "", "build DIR [--from SRC]", Build, kBuildHelp});

}  // namespace
}  // namespace vok::tool
