// voktool web-package GAME_DIR -o SITE: a site that plays the game in a web
// browser: the page, the WebAssembly build of vok, and the game's files and
// a font as one package (game.data, with its list game.json).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fonts.h"
#include "save/save_json.h"
#include "tool_registry.h"

#ifndef VOK_WEB_RUNTIME_DIR
// Used when the build defines no runtime folder; --runtime replaces it for a single run.
#define VOK_WEB_RUNTIME_DIR ""
#endif
#ifndef VOK_WEB_PAGE_DIR
// Unlike the runtime folder, no option overrides this one, so the page files come from wherever
// the build pointed.
#define VOK_WEB_PAGE_DIR ""
#endif

namespace vok::tool {
namespace {

namespace fs = std::filesystem;

// One file of the package. The order of these entries in the vector is the order of their bytes in
// game.data.
struct Packed {
  std::string path;  // where the program finds it
  fs::path from;
  // Taken during the scan and checked against the bytes really copied.
  uintmax_t size;
};

// The player's own saves are not part of a game that is shipped.
bool PlayersFile(const fs::path& name) {
  // Only the last path component is compared, so saves are left out in subfolders too. The match
  // is a prefix: SAVE.SAV and Save.sav.bak both count.
  std::string lower = name.filename().string();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of non-ASCII names can be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.rfind("save.sav", 0) == 0;
}

// Overwrites an existing target, so packaging into the same SITE again works. Failures are printed
// here; callers only need to return 1.
bool Copy(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    std::fprintf(stderr, "voktool web-package: cannot copy %s to %s: %s\n", from.c_str(),
                 to.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

int Package(const std::vector<std::string>& args) {
  std::string gameDir, site, runtime = VOK_WEB_RUNTIME_DIR, font;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option given as the last word has no value and falls through to the final else, which
    // makes it a usage error.
    const bool hasValue = i + 1 < args.size();
    if (a == "-o" && hasValue) {
      site = args[++i];
    } else if (a == "--runtime" && hasValue) {
      runtime = args[++i];
    } else if (a == "--font" && hasValue) {
      font = args[++i];
    } else if (!a.empty() && a[0] != '-' && gameDir.empty()) {
      gameDir = a;
    } else {
      // An empty gameDir is the signal for the usage message below. A second folder or an unknown
      // option ends up here as well.
      gameDir.clear();
      break;
    }
  }
  if (gameDir.empty() || site.empty()) {
    std::fprintf(stderr,
                 "usage: voktool web-package GAME_DIR -o SITE [--runtime DIR] [--font FILE]\n");
    return 2;
  }
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(gameDir) / "RUMO.INI", ec)) {
    std::fprintf(stderr, "voktool web-package: %s holds no RUMO.INI\n", gameDir.c_str());
    return 1;
  }
  if (font.empty()) font = platform::ResolveFaceFile("黑体");
  if (font.empty() || !fs::is_regular_file(font, ec)) {
    std::fprintf(stderr,
                 "voktool web-package: no Chinese font found; name one with --font FILE "
                 "(Debian: fonts-wqy-zenhei)\n");
    return 1;
  }

  std::vector<Packed> files;
  // The error_code forms keep a read error from throwing. A failed increment ends the loop with ec
  // set, which the check after the loop reports.
  for (auto it = fs::recursive_directory_iterator(gameDir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || PlayersFile(it->path())) continue;
    // Relative with forward slashes on every platform, so DATA/A.BIN becomes /game/DATA/A.BIN in
    // the list.
    const std::string rel = fs::relative(it->path(), gameDir, ec).generic_string();
    // What voktool build keeps for the next build is no part of the game.
    if (rel.rfind(".pictures/", 0) == 0 || rel == ".build-stamp") continue;
    files.push_back({"/game/" + rel, it->path(), it->file_size(ec)});
  }
  if (ec) {
    std::fprintf(stderr, "voktool web-package: cannot read %s: %s\n", gameDir.c_str(),
                 ec.message().c_str());
    return 1;
  }
  const std::string fontPath = "/fonts/" + fs::path(font).filename().string();
  // The font goes last and is counted as one of the files in the closing message.
  files.push_back({fontPath, font, fs::file_size(font, ec)});

  fs::create_directories(site, ec);
  std::ofstream data(fs::path(site) / "game.data", std::ios::binary | std::ios::trunc);
  save::JsonWriter list;
  list.BeginObject().Key("font").String(fontPath).Key("files").BeginArray();
  // Where the next file starts in game.data. Files of 100 and 50 bytes get offsets 0 and 100, and
  // the total is 150.
  uintmax_t offset = 0;
  std::vector<char> buffer(1 << 16);
  for (const Packed& f : files) {
    std::ifstream in(f.from, std::ios::binary);
    uintmax_t copied = 0;
    while (in && data) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      // The last read is usually short and sets the fail state, yet its bytes count, so gcount
      // decides. A file of 100000 bytes arrives as 65536 and then 34464; the second part is
      // written before the loop condition ends the loop.
      const auto n = in.gcount();
      if (n <= 0) break;
      data.write(buffer.data(), n);
      copied += static_cast<uintmax_t>(n);
    }
    // The offsets rely on the scanned sizes, so a file that changed length since the scan, or a
    // non-empty one that cannot be opened, stops the packaging. An empty file passes with 0 equal
    // to 0.
    if (!data || copied != f.size) {
      std::fprintf(stderr, "voktool web-package: cannot pack %s\n", f.from.c_str());
      return 1;
    }
    list.BeginObject()
        .Key("path")
        .String(f.path)
        .Key("offset")
        .Int(static_cast<int64_t>(offset))
        .Key("size")
        .Int(static_cast<int64_t>(f.size))
        .EndObject();
    offset += f.size;
  }
  // After the loop, offset is the length of the whole package.
  list.EndArray().Key("size").Int(static_cast<int64_t>(offset)).EndObject();
  // Closing flushes the buffered bytes, and a failure there sets the stream's state. That is why
  // both streams are tested only after both are closed.
  data.close();
  std::ofstream json(fs::path(site) / "game.json", std::ios::trunc);
  json << list.Text() << "\n";
  json.close();
  if (!data || !json) {
    std::fprintf(stderr, "voktool web-package: cannot write into %s\n", site.c_str());
    return 1;
  }

  for (const char* name : {"vok.js", "vok.wasm", "vok.worker.js"}) {
    if (!Copy(fs::path(runtime) / name, fs::path(site) / name)) return 1;
  }
  for (const char* name : {"index.html", "vok-page.js"}) {
    if (!Copy(fs::path(VOK_WEB_PAGE_DIR) / name, fs::path(site) / name)) return 1;
  }
  std::printf("%s: %zu files, %ju bytes of game data and font\n", site.c_str(), files.size(),
              offset);
  return 0;
}

constexpr const char* kPackageHelp =
    "Writes SITE: a web page that plays the game of GAME_DIR in a browser. It holds the\n"
    "page (index.html, vok-page.js), the WebAssembly build of vok (vok.js, vok.wasm,\n"
    "vok.worker.js, from scripts/build web) and one package of the game's files and a\n"
    "Chinese font (game.data and its list game.json); the player's Save.sav files are\n"
    "left out. Serve SITE with the headers Cross-Origin-Opener-Policy: same-origin and\n"
    "Cross-Origin-Embedder-Policy: require-corp (node web/serve.js SITE does).\n"
    "\n"
    "  -o SITE         the folder to write (required)\n"
    "  --runtime DIR   where vok.js, vok.wasm and vok.worker.js are (default: build/web/src\n"
    "                  of the source tree)\n"
    "  --font FILE     the font (default: the installed face that stands for 黑体)\n"
    "\n"
    "Exit codes: 0 written, 1 a missing game, font or runtime file, or a write error,\n"
    "2 bad arguments.\n";
// The verb is empty because the group has this single command, so Package gets the words right
// after web-package.
const ToolRegistrar kPackage(
    {"web-package", "", "web-package GAME_DIR -o SITE  a site that plays the game in a browser",
     Package, kPackageHelp});

}  // namespace
}  // namespace vok::tool
