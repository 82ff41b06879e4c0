// voktool check GAME_DIR: reads a game directory as the program would and
// reports what would go wrong while it plays, one "file:line: message" a
// problem.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "archive/pack.h"
#include "formats/text.h"
#include "game_build.h"
#include "game_check.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "printable.h"
#include "resources/builtin.h"
#include "script/script_compiler.h"
#include "script/script_file.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

namespace fs = std::filesystem;
using formats::CodePage;
using script::SourceStatement;

struct Checker {
  int problems = 0;
  // The chapter files of a script that voktool build made; empty for
  // another script, whose places are its own (and its decompiled text's).
  std::vector<script::SourcePart> parts;

  void Report(const std::string& file, int line, const std::string& message) {
    ++problems;
    if (line > 0) {
      std::printf("%s:%d: %s\n", file.c_str(), line, Printable(message).c_str());
    } else {
      std::printf("%s: %s\n", file.c_str(), Printable(message).c_str());
    }
  }
  // A place in the script: in its chapter file when the build left a map.
  void ReportAt(const std::string& scriptPath, int line, int column, const std::string& message) {
    const script::SourcePlace place = script::LocateInParts(parts, line, column);
    // Falls back to the script's own path when no chapter covers the line. Report does its own
    // counting, so the problem is counted once on either way out.
    if (place.file.empty() || line <= 0) return Report(scriptPath, line, message);
    ++problems;
    std::printf("%s:%d:%d: %s\n", place.file.c_str(), place.line, place.column, message.c_str());
  }
};

// The argument positions (from 1) that name a picture, per command.
struct PictureArgument {
  const char* command;
  int argument;
};
// GM has two rows because both of its first two arguments name pictures; the rest have one.
constexpr PictureArgument kPictureArguments[] = {
    {"GS", 1}, {"GM", 1}, {"GM", 2}, {"GSPS", 1}, {"MI", 1}, {"DGS", 2}, {"DGSS", 1}, {"NGS", 1},
};

// Takes a copy, because the lowering works in place and callers still need the name as written.
std::string Lower(std::string bytes) {
  archive::LowerSystemCodePage(bytes.data(), bytes.size());
  return bytes;
}

// The pack's record names, lower-cased as the program compares them.
std::set<std::string> ReadPackNames(const fs::path& dataDir) {
  std::set<std::string> names;
  std::string index;
  // An index that cannot be read gives an empty set, which Check reports as no pack.
  if (!platform::ReadWholeFile((dataDir / archive::kPackIndexFile).string(), index)) return names;
  // The division drops a cut-off last record, and the cap ignores whatever follows the table's
  // fixed number of records.
  const size_t records = std::min<size_t>(index.size() / sizeof(archive::PackEntry),
                                          static_cast<size_t>(archive::kPackIndexRecords));
  for (size_t i = 0; i < records; ++i) {
    archive::PackEntry e;
    // Copied out because the bytes of a string need not be aligned for a PackEntry.
    std::memcpy(&e, index.data() + i * sizeof e, sizeof e);
    std::string_view name = archive::EntryName(e);
    if (!name.empty()) names.insert(Lower(std::string(name)));
  }
  return names;
}

bool LooseExists(const fs::path& dataDir, const std::string& name) {
  return !platform::ResolveExisting((dataDir / name).string()).empty();
}

// 12 bytes of RIFF head, 24 of the fmt chunk and 8 of the data chunk's head. CheckStatements also
// reads this much of a sound file.
constexpr size_t kWaveHeaderSize = 44;

// Why the player would not play a WAV file as it is, or "", from its first
// bytes.
std::string WaveProblem(const std::string& bytes) {
  // Must come first: the fixed offsets read below, up to byte 39, rely on it.
  if (bytes.size() < kWaveHeaderSize) return "shorter than the 44-byte header the player reads";
  if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    return "not a RIFF WAVE file";
  }
  // Reads a little-endian number. The casts keep bytes from 0x80 up from turning negative: 0x44
  // 0xAC gives 0xAC44, which is 44100.
  auto u16 = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  const unsigned tag = u16(20), channels = u16(22), bits = u16(34);
  const unsigned rate = u16(24) | (u16(26) << 16);
  // Tested before the numbers are judged, since they mean something only when the fmt chunk lies
  // at 12. A file with another chunk ahead of its data is refused here.
  if (bytes.compare(12, 4, "fmt ") != 0 || bytes.compare(36, 4, "data") != 0) {
    return "the header is not the canonical 44 bytes (fmt at 12, data at 36)";
  }
  if (tag != 1 || bits != 16 || (channels != 1 && channels != 2) ||
      (rate != 22050 && rate != 44100)) {
    return "format " + std::to_string(tag) + ", " + std::to_string(channels) + " channels, " +
           std::to_string(rate) + " Hz, " + std::to_string(bits) +
           " bits; the player takes 16-bit PCM, mono or stereo, at 22,050 or 44,100 Hz";
  }
  return "";
}

}  // namespace

// The position, counted from 1, of the argument that holds a jump's label; 0 means that the
// command is not treated as a jump.
int LabelArgumentOf(const std::string& command) {
  if (command == "SJ") return 1;
  if (command == "RICJ") return 4;
  if (command == "MC") return 5;
  return 0;
}

// Works out from RUMO.INI where the game's parts lie. A key passed in wins over SCRIPTKEY, which
// wins over the built-in key.
GameFiles LocateGameFiles(const std::string& ini, const std::string& key) {
  GameFiles g;
  g.ini = ini;
  auto setting = [&](const char* k) { return platform::GetProfileString(ini, "INST_DAT", k); };
  g.instMode = setting("INSTMODE");
  std::string exeFile = setting("EXEFILE");
  // Settings may use backslashes, which fs::path takes for ordinary characters on POSIX systems.
  std::replace(exeFile.begin(), exeFile.end(), '\\', '/');
  const fs::path iniDir = fs::path(ini).parent_path();
  // An empty EXEFILE means the directory of the ini, and a relative one starts there: "data"
  // beside /g/RUMO.INI gives /g/data.
  g.dataDir = (exeFile.empty()                   ? iniDir
               : fs::path(exeFile).is_absolute() ? fs::path(exeFile)
                                                 : iniDir / exeFile)
                  .lexically_normal();
  std::string waveDirText = setting("WAVFILE");
  std::replace(waveDirText.begin(), waveDirText.end(), '\\', '/');
  // WAVFILE counts only in mode 1; every other mode, even an invalid one, takes wave beside the
  // ini, not under dataDir.
  g.waveDir = g.instMode == "1" ? (fs::path(waveDirText).is_absolute() ? fs::path(waveDirText)
                                                                       : g.dataDir / waveDirText)
                                : iniDir / "wave";
  g.key = key;
  if (g.key.empty()) g.key = setting("SCRIPTKEY");
  if (g.key.empty()) g.key = resources::kDefaultScriptKey;
  g.pack = ReadPackNames(g.dataDir);
  return g;
}

// Checks the statements one by one and returns the problems with their places in the given text.
// With a null game the file checks are skipped, leaving the label jumps and the end mark. The
// labels must be UTF-8 like the source, as they are compared byte for byte.
StatementCheck CheckStatements(std::string_view utf8Source, const std::set<std::string>& labels,
                               const GameFiles* game) {
  StatementCheck out;
  auto report = [&](const SourceStatement& st, const std::string& text) {
    out.problems.push_back({st.line, st.column, text});
  };
  // Looked up as the program does: the pack's NAME.bmp and NAME.gr, then
  // the loose files, letter case ignored.
  auto PictureExists = [&](const std::string& bytes) {
    // Uses game without a test, so callers must first have made sure it is not null. The pack's
    // names were lower-cased by the same function, which lets a plain set lookup ignore case.
    const std::string lower = Lower(bytes);
    return game->pack.count(lower + ".bmp") || game->pack.count(lower + ".gr") ||
           LooseExists(game->dataDir, bytes + ".bmp") || LooseExists(game->dataDir, bytes + ".gr");
  };
  std::set<std::string> wavesSeen;
  for (const SourceStatement& st : script::ListStatements(utf8Source)) {
    if (st.kind == SourceStatement::Kind::EndMark) out.sawEnd = true;
    // Unknown commands are passed over here; Check reports them from the compiler's warnings.
    if (st.kind != SourceStatement::Kind::Command || !st.known) continue;
    // Counts from 1 like the tables above, and gives an empty string past the last argument.
    auto arg = [&](int k) { return k <= static_cast<int>(st.args.size()) ? st.args[k - 1] : ""; };
    for (const PictureArgument& p : kPictureArguments) {
      // The whole table is walked, so GM gets both of its pictures checked. An argument that is
      // not there is skipped, not reported as a missing picture.
      if (!game || st.name != p.command || p.argument > static_cast<int>(st.args.size())) continue;
      const std::string name = arg(p.argument);
      std::string bytes;
      // Pack and file names are matched as CP936 bytes, while the message keeps the UTF-8 name.
      formats::FromUtf8(CodePage::Cp936, name, bytes);
      if (PictureExists(bytes)) continue;
      report(st, st.name + ": the picture '" + name +
                     "' is neither in the pack nor beside it (.bmp or .gr)");
    }
    if (game && st.name == "ZCGF" && st.args.size() == 2) {
      // The gallery's event viewer shows the seen variants a to d as ev_NNa to ev_NNd.
      const int event = std::atoi(arg(1).c_str()), variant = std::atoi(arg(2).c_str());
      // Keeps the index into "abcd" in range. Event 3 with variant 1 gives ev_03b; numbers outside
      // the range are passed over without a report.
      if (event >= 0 && variant >= 0 && variant <= 3) {
        char name[32];
        std::snprintf(name, sizeof name, "ev_%02d%c", event, "abcd"[variant]);
        if (!PictureExists(name)) {
          report(st, std::string("ZCGF: the CG picture '") + name +
                         "' that this marks as seen is neither in the pack nor beside it");
        }
      }
    }
    if (int k = LabelArgumentOf(st.name); k > 0 && k <= static_cast<int>(st.args.size())) {
      if (!labels.count(arg(k))) {
        report(st,
               st.name + ": jump to the label '" + arg(k) + "', which the script does not mark");
      }
    }
    if (game && (st.name == "PW" || st.name == "PWB") && st.args.size() >= 3) {
      // Only play and fade in open a file; pause and stop take the channel's.
      const int command = std::atoi(arg(3).c_str());
      const std::string name = arg(2);
      // The command is tested first, so a pause or stop does not mark the name as seen. After that
      // a sound is checked at its first play only, and a missing one gives one problem however
      // often it is played.
      if ((command != 1 && command != 4) || !wavesSeen.insert(name).second) continue;
      // Names starting with B are music and lie beside the script; others lie in the wave
      // directory. BuildSounds sorts its output by the same letter.
      const bool music = !name.empty() && (name[0] == 'B' || name[0] == 'b');
      const fs::path where = (music ? game->dataDir : game->waveDir) / name;
      const std::string found = platform::ResolveExisting(where.string());
      std::string bytes;
      // The header alone: a game's music runs to many megabytes, read again
      // at each edit by the language server.
      if (found.empty() || !platform::ReadRegularFile(found, bytes, kWaveHeaderSize)) {
        report(st, st.name + ": the sound '" + name + "' is missing (" + where.string() + ")");
      } else if (std::string why = WaveProblem(bytes); !why.empty()) {
        report(st, st.name + ": the sound '" + name + "' (" + found +
                       ") is in a format the player does not take: " + why);
      }
    }
  }
  return out;
}

namespace {

int Check(const std::vector<std::string>& args) {
  std::string gameDir, key;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--key" && i + 1 < args.size()) {
      key = args[++i];
    } else if (gameDir.empty() && !args[i].empty() && args[i][0] != '-') {
      gameDir = args[i];
    } else {
      std::fprintf(stderr, "usage: voktool check GAME_DIR [--key KEY]\n");
      return 2;
    }
  }
  if (gameDir.empty()) {
    std::fprintf(stderr, "usage: voktool check GAME_DIR [--key KEY]\n");
    return 2;
  }
  Checker c;
  const fs::path game(gameDir);
  const std::string ini = platform::ResolveExisting((game / "RUMO.INI").string());
  if (ini.empty()) {
    c.Report((game / "RUMO.INI").string(), 0, "missing: the program finds no game here");
    return 1;
  }
  const GameFiles g = LocateGameFiles(ini, key);
  const std::string& instMode = g.instMode;
  // The check goes on after this, with the paths that LocateGameFiles chose for a mode other than
  // 1.
  if (instMode != "0" && instMode != "1") {
    c.Report(ini, 0,
             "INSTMODE is '" + instMode +
                 "'; the program plays only with 0 or 1 (it says the "
                 "game is not installed)");
  }
  const fs::path& dataDir = g.dataDir;
  key = g.key;

  // The loading picture is shown before the pack opens.
  const std::set<std::string>& pack = g.pack;
  if (!LooseExists(dataDir, "nowload.bmp") && !LooseExists(dataDir, "nowload.gr")) {
    // Tells a picture that merely lies in the wrong place from one that is missing altogether.
    c.Report((dataDir / "nowload.gr").string(), 0,
             pack.count("nowload.bmp") || pack.count("nowload.gr")
                 ? "the loading picture is only in the pack; it is shown before the pack opens, "
                   "so it must lie beside it as nowload.bmp or nowload.gr"
                 : "the loading picture nowload (.bmp or .gr) is missing");
  }
  // Also true for an index without a single named record. The data file is looked for only when
  // the index lists something.
  if (pack.empty()) {
    c.Report((dataDir / archive::kPackIndexFile).string(), 0,
             "no pack here (index.idx and pack.dat); only loose pictures will load");
  } else if (!LooseExists(dataDir, archive::kPackDataFile)) {
    c.Report((dataDir / archive::kPackDataFile).string(), 0, "missing beside index.idx");
  }

  const std::string scriptPath = (dataDir / "script.chs").string();
  std::string file;
  if (!platform::ReadWholeFile(platform::ResolveExisting(scriptPath), file)) {
    c.Report(scriptPath, 0, "missing: the program cannot start without its script");
    return 1;
  }
  std::vector<script::LabelRecord> records;
  std::string text;
  if (!script::ParseScriptFile(file, key, records, text)) {
    c.Report(scriptPath, 0, "shorter than its label table: no script file");
    return 1;
  }
  // The decompiled text has the lines of the source it was compiled from.
  script::DecompileResult source = script::DecompileScript(text, records);
  // The map is matched against the file's bytes as read. If it does not fit, parts stays empty and
  // places are given in script.chs.
  if (auto parts = ReadSourceMap(dataDir, file)) c.parts = std::move(*parts);
  // What the interpreter would trip over: an unknown command, and a
  // command given more or fewer arguments than it reads (it then reads on
  // into the next line).
  for (const script::CompileMessage& m : script::CompileScript(source.source).warnings) {
    // Warnings that are not marked as mistakes are dropped and do not affect the exit code.
    if (m.mistake) c.ReportAt(scriptPath, m.line, m.column, m.text);
  }
  std::set<std::string> labels;  // UTF-8
  for (const auto& r : records) {
    if (const auto name = script::LabelNameOf(r))
      labels.insert(formats::ToUtf8(CodePage::Cp932, *name));
  }
  // No statement need mention these labels, so the jump check below could not notice that one is
  // gone.
  for (const char* name : script::kBuiltInLabels) {
    if (!labels.count(name)) {
      c.Report(scriptPath, 0,
               std::string("the label ") + name + " is missing; the program jumps to it by itself");
    }
  }

  // Passing the game's files turns on the picture and sound checks.
  const StatementCheck statements = CheckStatements(source.source, labels, &g);
  for (const StatementProblem& p : statements.problems) {
    c.ReportAt(scriptPath, p.line, p.column, p.text);
  }
  const bool sawEnd = statements.sawEnd;
  if (!sawEnd) {
    c.Report(scriptPath, 0,
             "no end mark '%': the program would run on into the bytes after the text");
  }
  // The summary goes to stderr, so stdout holds nothing but the problem lines.
  if (c.problems > 0) {
    std::fprintf(stderr, "%s: %d problem%s\n", gameDir.c_str(), c.problems,
                 c.problems == 1 ? "" : "s");
    return 1;
  }
  std::fprintf(stderr, "%s: no problems found\n", gameDir.c_str());
  return 0;
}

constexpr const char* kCheckHelp =
    "Checks a game directory as the program would read it: RUMO.INI, the script, the pack\n"
    "and loose pictures, and the WAV files. Each problem is one line, FILE:LINE: message:\n"
    "unknown commands and commands given more or fewer arguments than they read,\n"
    "pictures the script names (and the CG pictures ZCGF marks as seen) that are neither\n"
    "in the pack nor loose, WAV files missing\n"
    "or in a format the player refuses, jumps to labels that do not exist, a missing\n"
    "loading picture nowload, a script without its end mark. For a game that\n"
    "'voktool build' made, FILE:LINE:COLUMN is the place in the chapter file.\n"
    "\n"
    "  --key KEY     the script key (default: RUMO.INI's SCRIPTKEY, else the built-in one)\n"
    "\n"
    "Exit codes: 0 no errors, 1 errors found, 2 bad arguments.\n";
// Registered with an empty group, so the command is plain "voktool check".
const ToolRegistrar kCheck({"check", "", "check GAME_DIR [--key KEY]", Check, kCheckHelp});

}  // namespace
}  // namespace vok::tool
