// voktool save dump: what a save file holds, as text or as JSON; save
// read: how many text statements read.dat counts as read.
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "printable.h"
#include "resources/builtin.h"
#include "save/read_record.h"
#include "save/save_file.h"
#include "save/save_json.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

// Two subcommands read files that vok keeps and print what they hold. Each goes through its
// arguments by hand, reads the whole file into memory, has a decoder from save take the bytes
// apart and prints its result only after that has worked, so a failed run puts nothing on standard
// output. Dump then either gives the decoded structures to the JSON writer or calls PrintSettings
// once and PrintSlot for each slot in use. The ToolRegistrar objects hand both commands to the
// tool registry, so nothing here calls them directly.
void PrintSettings(const state::SystemData& d) {
  std::printf("settings:\n");
  std::printf("  Windowed %d\n  WindowedLocked %d\n  TextDelay %d\n  TransitionStyle %d\n",
              d.Windowed, d.WindowedLocked, d.TextDelay, d.TransitionStyle);
  std::printf("  MmxEnabled %d\n  GlyphOutlineOk %d\n  MasterVolume %d\n", d.MmxEnabled,
              d.GlyphOutlineOk, d.MasterVolume);
  std::printf("  MusicOn %d\n  VoiceOn %d\n  EffectsOn %d\n  OptionFlag %d\n  MapMode %d\n",
              d.MusicOn, d.VoiceOn, d.EffectsOn, d.OptionFlag, d.MapMode);
  int cg = 0;
  // The comparison adds 0 or 1, so a flag counts once whatever its value: 0, 5 and -1 add up to 2,
  // not 4.
  for (int32_t f : d.CgFlagTable) cg += f != 0;
  int scenes = 0;
  for (int32_t f : d.SceneFlagTable) scenes += f != 0;
  // The totals 3000 and 100 are plain text here, not computed from the tables, so they must change
  // along with the array sizes.
  std::printf("  CgFlagTable: %d of 3000 set\n  SceneFlagTable: %d of 100 set\n", cg, scenes);
}

void PrintSlot(int n, const state::SceneState& s) {
  const state::SaveTime& t = s.saveTime;
  // sizeof gives the full field length only while these members are arrays; as pointers they would
  // pass the pointer's size.
  std::printf("slot %d:\n  label \"%s\"\n  caption \"%s\"\n", n,
              Printable(save::FieldText(s.labelName, sizeof s.labelName, true)).c_str(),
              Printable(save::FieldText(s.caption, sizeof s.caption)).c_str());
  std::printf("  saved %04u-%02u-%02u %02u:%02u:%02u\n  position %d\n", t.year, t.month, t.day,
              t.hour, t.minute, t.second, s.position);
  std::string line;
  int count = 0;
  for (int r = 0; r < state::kRegisterCount; ++r) {
    if (s.registers[r] == 0) continue;
    // The separator is picked before count goes up, so the 1st, 9th and 17th values each open a
    // new indented line. R3=5 and R7=1 give "\n    R3=5  R7=1"; the leading newline lets the total
    // be printed in front of the list.
    line += (count++ % 8 == 0 ? "\n    " : "  ") + ("R" + std::to_string(r)) + "=" +
            std::to_string(s.registers[r]);
  }
  std::printf("  registers not zero: %d%s\n", count, line.c_str());
}

int Dump(const std::vector<std::string>& args) {
  std::string path;
  std::string key{resources::kDefaultSaveKey};
  bool json = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--json") {
      json = true;
    } else if (args[i] == "--key" && i + 1 < args.size()) {
      // The next argument is taken as the key even when it starts with a dash; of several keys the
      // last one counts.
      key = args[++i];
    } else if (!args[i].empty() && args[i][0] != '-' && path.empty()) {
      path = args[i];
    } else {
      // Besides unknown options, a second path, an empty argument and a --key with nothing after
      // it end up here.
      std::fprintf(stderr, "voktool save dump: unexpected argument %s\n", args[i].c_str());
      return 2;
    }
  }
  if (path.empty() || key.empty()) {
    std::fprintf(stderr, "usage: voktool save dump Save.sav [--json] [--key KEY]\n");
    return 2;
  }
  std::string image;
  if (!platform::ReadWholeFile(path, image)) {
    std::fprintf(stderr, "voktool save dump: cannot read %s\n", path.c_str());
    return 1;
  }
  // Both live on the heap because the flag tables and kSlotCount whole scenes are a lot for the
  // stack. The parser only borrows the pointers.
  auto data = std::make_unique<state::SystemData>();
  auto slots = std::make_unique<state::SceneState[]>(state::kSlotCount);
  if (!save::ParseSaveImage(image, key, *data, slots.get())) {
    std::fprintf(stderr, "voktool save dump: %s has %zu bytes; a save file has %zu\n", path.c_str(),
                 image.size(), save::kSaveFileSize);
    return 1;
  }
  // This must stay after the parse, which turns away an image of the wrong size: back() needs at
  // least one byte. The view points into image, so image must not change while header is used.
  std::string_view header(image.data(), save::kSaveHeaderSize);
  // Plain char may be signed; through uint8_t a byte of 0xF0 prints as 240 and not as a negative
  // number.
  auto seed = static_cast<uint8_t>(image.back());
  if (json) {
    std::string text = save::SaveFileJson(header, seed, *data, slots.get());
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  std::printf("%s: header \"%s\", seed %u\n", path.c_str(),
              Printable(save::FieldText(header.data(), header.size())).c_str(), seed);
  PrintSettings(*data);
  int inUse = 0;
  // The number printed is the index in the table, so it starts at 0 and unused slots leave gaps.
  for (int n = 0; n < state::kSlotCount; ++n) {
    if (slots[n].inUse == 0) continue;
    ++inUse;
    PrintSlot(n, slots[n]);
  }
  if (inUse == 0) std::printf("no slot in use\n");
  return 0;
}

constexpr const char* kDumpHelp =
    "Shows the settings, the non-zero registers and the slots in use of a save file.\n"
    "\n"
    "  --json        everything, as JSON, text decoded to UTF-8\n"
    "  --key KEY     the key the save file is scrambled with\n"
    "\n"
    "Exit codes: 0 shown, 1 a file that is no save file, 2 bad options.\n";
const ToolRegistrar kDump({"save", "dump", "save dump Save.sav [--json] [--key KEY]", Dump,
                           kDumpHelp});

// The record of the pages read that vok keeps beside Save.sav.
int ReadRecord(const std::vector<std::string>& args) {
  bool keys = false;
  std::string path;
  for (const std::string& a : args) {
    if (a == "--keys") {
      keys = true;
    } else if (!a.empty() && a[0] != '-' && path.empty()) {
      path = a;
    } else {
      std::fprintf(stderr, "voktool save read: unexpected argument %s\n", a.c_str());
      return 2;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: voktool save read read.dat [--keys]\n");
    return 2;
  }
  std::string image;
  if (!platform::ReadWholeFile(path, image)) {
    std::fprintf(stderr, "voktool save read: cannot read %s\n", path.c_str());
    return 1;
  }
  // A set holds each key once and in ascending order, so size() counts distinct statements and
  // --keys lists them sorted, whatever their order in the file.
  std::set<uint64_t> read;
  std::string why;
  if (!save::DecodeReadRecord(image, read, why)) {
    std::fprintf(stderr, "voktool save read: %s is damaged: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  std::printf("%s: %zu text statements read\n", path.c_str(), read.size());
  if (keys) {
    // Padding to 16 digits keeps the lines equally wide: 0x2A prints as 000000000000002a. The cast
    // is there because uint64_t is not unsigned long long on every platform, and the format needs
    // exactly that type.
    for (uint64_t k : read) std::printf("%016llx\n", static_cast<unsigned long long>(k));
  }
  return 0;
}

constexpr const char* kReadRecordHelp =
    "Says how many text statements the record of the pages read (read.dat, which\n"
    "vok keeps beside Save.sav for skip=read) counts as read.\n"
    "\n"
    "  --keys        also each statement's 64-bit key, in hexadecimal\n"
    "\n"
    "Exit codes: 0 shown, 1 a file that is missing or damaged, 2 bad options.\n";
const ToolRegistrar kReadRecord({"save", "read", "save read read.dat [--keys]", ReadRecord,
                                 kReadRecordHelp});

}  // namespace
}  // namespace vok::tool
