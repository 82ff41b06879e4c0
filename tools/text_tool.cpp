// voktool text extract|apply: the game's shown text as PO entries for the
// translators, and a script with their translations put back in.
//
// Every entry's context names the label mark that the text follows and the
// number of the statement after it ("初期設定/12"), so that an entry finds
// its statement again however the text itself changes; the reference is the
// line of the script's source.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text.h"
#include "output_file.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "po_io.h"
#include "printable.h"
#include "progress.h"
#include "resources/builtin.h"
#include "resources/comment_lines.h"
#include "resources/items.h"
#include "resources/message_texts.h"
#include "screens/item_screens.h"
#include "screens/save_pages.h"
#include "script/interpreter.h"
#include "script/script_compiler.h"
#include "script/script_file.h"
#include "script/shown_texts.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

namespace fs = std::filesystem;
using platform::CodePage;

constexpr size_t kCaptionMaxBytes = 127;  // what the scene's caption field holds
constexpr char kScreensTemplate[] = "vok-screens.pot";

using script::ShownCommand;
using script::ShownText;

std::vector<ShownText> FindShownTexts(const std::string& source) {
  return script::FindShownTexts(script::ListStatements(source));
}

// The note for the translator that goes with a text.
std::string CommentOf(const ShownText& t) {
  if (t.button < 0) return t.command->what;
  return std::string(t.command->what) + " (button " + std::to_string(t.button + 1) + " of " +
         std::to_string(t.buttons) + ")";
}

// The settings of the game that are shown text: the Reversi opponent's
// comment lines (RUMO.INI's COMMENTnn or the built-in ones) and the texts
// of the built-in item table.
struct SettingText {
  std::string key;
  std::string text;
};

std::vector<SettingText> CommentLines(const std::string& ini) {
  std::vector<SettingText> out;
  for (int n = 0; n < resources::kCommentLineCount; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "COMMENT%02d", n);
    std::string value = ini.empty() ? "" : platform::GetProfileString(ini, "INST_DAT", key);
    if (value.empty()) value = platform::ToUtf8(CodePage::Cp936, resources::CommentLine(n));
    if (!value.empty()) out.push_back({key, value});
  }
  return out;
}

// The title line that transition 7 draws: RUMO.INI's TITLELINE or the
// built-in one.
std::string TitleLine(const std::string& ini) {
  std::string value = ini.empty() ? "" : platform::GetProfileString(ini, "INST_DAT", "TITLELINE");
  return value.empty() ? std::string(resources::kDefaultTitleLine) : value;
}

// An item field as the player reads it: up to its terminator, without the
// full-width spaces that pad it.
std::string ItemField(const char* field, size_t size) {
  const std::string_view bytes(field, strnlen(field, size));
  size_t end = 0;
  for (size_t at = 0; at < bytes.size();) {
    const size_t len = static_cast<unsigned char>(bytes[at]) >= 0x81 ? 2 : 1;
    if (bytes.substr(at, len) != "\xA1\xA1") end = std::min(at + len, bytes.size());
    at += len;
  }
  return platform::ToUtf8(CodePage::Cp936, bytes.substr(0, end));
}

struct ItemText {
  std::string context;  // ITEMnn/name, ITEMnn/line1, ITEMnn/line2
  std::string text;
  std::string comment;
};

std::vector<ItemText> ItemTexts() {
  std::vector<ItemText> out;
  const resources::ItemTable table = resources::DefaultItemTable();
  for (int n = 0; n < resources::kItemCount; ++n) {
    const resources::ItemRecord& r = table[static_cast<size_t>(n)];
    char key[16];
    std::snprintf(key, sizeof key, "ITEM%02d", n);
    const struct {
      const char* field;
      std::string text;
      const char* what;
    } fields[] = {
        {"name", ItemField(r.name, sizeof r.name),
         "the name on the item screens and the system menu, at most 10 double-byte characters"},
        {"line1", ItemField(r.line1, sizeof r.line1),
         "the first line of its description, at most 22 double-byte characters"},
        {"line2", ItemField(r.line2, sizeof r.line2),
         "the second line of its description, at most 23 double-byte characters"},
    };
    for (const auto& f : fields) {
      if (f.text.empty()) continue;
      out.push_back({std::string(key) + "/" + f.field, f.text,
                     "Item " + std::to_string(n) + ", built into the program: " + f.what});
    }
  }
  return out;
}

struct Input {
  std::string script, po, output, key;
  bool fullwidth = false;
};

bool ParseArgs(const std::vector<std::string>& args, bool apply, Input& in) {
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "-o" || a == "--key") && i + 1 < args.size()) {
      (a == "-o" ? in.output : in.key) = args[++i];
    } else if (apply && a == "--fullwidth") {
      in.fullwidth = true;
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != (apply ? 2u : 1u) || (apply && in.output.empty())) return false;
  in.script = files[0];
  if (apply) in.po = files[1];
  return true;
}

// RUMO.INI beside the script, or "".
std::string IniBeside(const std::string& script) {
  return platform::ResolveExisting((fs::path(script).parent_path() / "RUMO.INI").string());
}

// The script's source text, decompiled. Returns an exit code (0 when done).
int ReadScriptSource(const char* verb, Input& in, std::string& source,
                     std::vector<script::LabelRecord>& labels, std::string& text) {
  const std::string ini = IniBeside(in.script);
  if (in.key.empty() && !ini.empty())
    in.key = platform::GetProfileString(ini, "INST_DAT", "SCRIPTKEY");
  if (in.key.empty()) in.key = resources::kDefaultScriptKey;
  std::string file;
  if (!platform::ReadWholeFile(in.script, file)) {
    std::fprintf(stderr, "voktool text %s: cannot read %s\n", verb, in.script.c_str());
    return 1;
  }
  if (!script::ParseScriptFile(file, in.key, labels, text)) {
    std::fprintf(stderr, "voktool text %s: %s is shorter than a label table\n", verb,
                 in.script.c_str());
    return 1;
  }
  script::DecompileResult d = script::DecompileScript(text, labels);
  if (!d.Ok()) {
    std::fprintf(stderr, "%s: %s (is the key right?)\n", in.script.c_str(),
                 Printable(d.errors[0].text).c_str());
    return 1;
  }
  source = std::move(d.source);
  return 0;
}

PoEntry Entry(std::string context, std::string id, std::string comment) {
  PoEntry e;
  e.context = std::move(context);
  e.id = std::move(id);
  e.extractedComment = std::move(comment);
  return e;
}

// The texts that the built-in screens draw themselves: the program's
// message boxes and dialogs, the slot boxes of the save pages and the
// price line of the item screen. They
// are the same for every game, so they go into a template of their own.
std::vector<PoEntry> ScreenEntries() {
  std::vector<PoEntry> out;
  std::set<std::string> seen;
  const char* const placeholders =
      "; %s stands for a text and %d for a number: keep each, in the same order";
  for (const resources::MessageRow& row : resources::MessageRows()) {
    const std::string own(row.own);
    if (!seen.insert(own).second) continue;
    std::string comment = "A message box or dialog text. English: " + std::string(row.english);
    if (own.find("%s") != std::string::npos || own.find("%d") != std::string::npos) {
      comment += placeholders;
    }
    out.push_back(Entry("message", own, comment));
  }
  for (const screens::SlotTextRow& row : screens::SlotTexts()) {
    std::string comment = std::string("A slot box of the save and load pages: ") + row.what;
    if (row.text.find("%s") != std::string::npos) {
      comment += "; each %s stands for a number in full-width digits: keep them, in order";
    }
    out.push_back(Entry("save pages", platform::ToUtf8(CodePage::Cp936, row.text), comment));
  }
  out.push_back(Entry("item screen", platform::ToUtf8(CodePage::Cp936, screens::PriceText()),
                      "The price line under an item's description: R999 shows the price "
                      "register's digits (the price in hundreds); keep R999, and write full-width "
                      "characters after it"));
  return out;
}

int Extract(const std::vector<std::string>& args) {
  Input in;
  if (!ParseArgs(args, false, in)) {
    std::fprintf(stderr, "usage: voktool text extract script.chs [-o game.pot] [--key KEY]\n");
    return 2;
  }
  if (in.output.empty()) in.output = "game.pot";
  const fs::path screensPot = fs::path(in.output).parent_path() / kScreensTemplate;
  if (fs::path(in.output).filename() == kScreensTemplate) {
    std::fprintf(stderr, "voktool text extract: %s is the name of the screens' template\n",
                 kScreensTemplate);
    return 2;
  }
  std::string source, text;
  std::vector<script::LabelRecord> labels;
  if (int rc = ReadScriptSource("extract", in, source, labels, text)) return rc;
  const std::string ref = fs::path(in.script).filename().string();
  std::vector<PoEntry> entries;
  size_t captions = 0;
  for (const ShownText& t : FindShownTexts(source)) {
    PoEntry e = Entry(t.context, t.text, CommentOf(t));
    e.references.emplace_back(ref, static_cast<size_t>(t.line));
    entries.push_back(std::move(e));
    if (t.command->count > 1) ++captions;
  }
  const size_t scriptEntries = entries.size();
  for (const SettingText& s : CommentLines(IniBeside(in.script))) {
    PoEntry e =
        Entry(s.key, s.text, "A line the Reversi opponent says, at most 99 bytes in code page 936");
    e.references.emplace_back("RUMO.INI", static_cast<size_t>(-1));
    entries.push_back(std::move(e));
  }
  const size_t commentEntries = entries.size() - scriptEntries;
  PoEntry title = Entry("TITLELINE", TitleLine(IniBeside(in.script)),
                        "The title line that transition 7 draws at the top of the screen: one line "
                        "of double-byte characters in code page 936");
  title.references.emplace_back("RUMO.INI", static_cast<size_t>(-1));
  entries.push_back(std::move(title));
  for (const ItemText& t : ItemTexts()) entries.push_back(Entry(t.context, t.text, t.comment));
  const std::vector<PoEntry> screenEntries = ScreenEntries();

  // Both templates are on the disk before either replaces an old one.
  OutputFile pot, screensOut;
  if (!pot.Begin(in.output) || !WritePoFile(pot, entries) ||
      !screensOut.Begin(screensPot.string()) || !WritePoFile(screensOut, screenEntries) ||
      !pot.Commit() || !screensOut.Commit()) {
    return 1;
  }
  std::printf(
      "%s: %zu texts of the script (%zu of them choice captions), %zu of the settings (%zu "
      "comment lines, the title line, %zu item texts)\n",
      in.output.c_str(), scriptEntries, captions, entries.size() - scriptEntries, commentEntries,
      entries.size() - scriptEntries - commentEntries - 1);
  std::printf("%s: %zu texts of the built-in screens\n", screensPot.string().c_str(),
              screenEntries.size());
  return 0;
}

// A PO string as the writer quotes it.
std::string PoQuoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The line of the PO file on which the msgstr of the entry with this
// context starts; 0 when it cannot be found (a wrapped context).
size_t PoLineOf(const std::string& poText, const std::string& context) {
  const std::string wanted = "msgctxt " + PoQuoted(context);
  size_t at = 0;
  while ((at = poText.find(wanted, at)) != std::string::npos) {
    const size_t end = at + wanted.size();
    if ((at == 0 || poText[at - 1] == '\n') && (end == poText.size() || poText[end] == '\n')) {
      const size_t str = poText.find("\nmsgstr", end);
      if (str == std::string::npos) return 0;
      return static_cast<size_t>(std::count(poText.begin(), poText.begin() + str + 1, '\n')) + 1;
    }
    at = end;
  }
  return 0;
}

std::string Where(const Input& in, const std::string& poText, const std::string& context) {
  const size_t line = PoLineOf(poText, context);
  return in.po + (line > 0 ? ":" + std::to_string(line) : "") + ": ";
}

// The first character of UTF-8 text that code page 936 lacks, or "".
std::string MissingCharacter(const std::string& utf8) {
  std::string bytes;
  size_t bad = 0;
  if (platform::FromUtf8(CodePage::Cp936, utf8, bytes, &bad)) return "";
  size_t len = 1;
  while (bad + len < utf8.size() && (static_cast<unsigned char>(utf8[bad + len]) & 0xC0) == 0x80) {
    ++len;
  }
  return utf8.substr(bad, len);
}

// Text read two bytes at a time: a single-byte character there is read
// together with the byte after it.
void WarnOfSingleBytes(const std::string& where, const std::string& text) {
  if (size_t at = script::ScanMessageText(text); at != std::string::npos) {
    std::fprintf(stderr,
                 "%swarning: the single-byte character '%s' is read together with the byte "
                 "after it as one character; use full-width characters or --fullwidth\n",
                 where.c_str(), Printable(text.substr(at, 1)).c_str());
  }
}

// Sets KEY=value in the [INST_DAT] section of an INI text.
std::string SetIniKey(const std::string& ini, const std::string& key, const std::string& value) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < ini.size()) {
    size_t end = ini.find('\n', start);
    if (end == std::string::npos) end = ini.size();
    lines.push_back(ini.substr(start, end - start));
    start = end + 1;
  }
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  bool inSection = false;
  int sectionEnd = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string t = lower(lines[i]);
    if (!t.empty() && t.back() == '\r') t.pop_back();
    if (!t.empty() && t[0] == '[') {
      inSection = t == "[inst_dat]";
      if (inSection) sectionEnd = static_cast<int>(i) + 1;
      continue;
    }
    if (!inSection) continue;
    sectionEnd = static_cast<int>(i) + 1;
    const size_t eq = t.find('=');
    if (eq != std::string::npos && t.substr(0, eq) == lower(key)) {
      lines[i] = key + "=" + value;
      sectionEnd = -2;
      break;
    }
  }
  if (sectionEnd == -1) {
    lines.push_back("[INST_DAT]");
    lines.push_back(key + "=" + value);
  } else if (sectionEnd >= 0) {
    lines.insert(lines.begin() + sectionEnd, key + "=" + value);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

int Apply(const std::vector<std::string>& args) {
  Input in;
  if (!ParseArgs(args, true, in)) {
    std::fprintf(stderr,
                 "usage: voktool text apply script.chs game.po -o new/script.chs [--key KEY] "
                 "[--fullwidth]\n");
    return 2;
  }
  std::string source, text;
  std::vector<script::LabelRecord> labels;
  if (int rc = ReadScriptSource("apply", in, source, labels, text)) return rc;
  std::vector<PoEntry> entries;
  std::string error, poText;
  if (!ReadPoFile(in.po, entries, error)) {
    std::fprintf(stderr, "%s", error.c_str());
    return 1;
  }
  platform::ReadWholeFile(in.po, poText);
  std::map<std::string, const PoEntry*> byContext;
  for (const PoEntry& e : entries) byContext.emplace(e.context, &e);

  int errors = 0;
  size_t translatedScript = 0, translatedSettings = 0, stale = 0;
  // The entry that translates the text of `context`, or null: untranslated,
  // fuzzy, or a msgstr that is its msgid (what msginit fills in), which is
  // counted apart.
  size_t sameAsId = 0;
  auto translation = [&](const std::string& context) -> const PoEntry* {
    auto it = byContext.find(context);
    if (it == byContext.end() || it->second->str.empty() || it->second->fuzzy) return nullptr;
    if (it->second->str == it->second->id) {
      ++sameAsId;
      return nullptr;
    }
    return it->second;
  };
  // Replaced from the end, so that the offsets before stay right.
  std::vector<ShownText> texts = FindShownTexts(source);
  Progress progress("text apply", texts.size());
  std::string out = source;
  for (size_t i = texts.size(); i-- > 0;) {
    progress.Update(texts.size() - i);
    const ShownText& t = texts[i];
    const ShownCommand& c = *t.command;
    const PoEntry* found = translation(t.context);
    if (!found) continue;
    const PoEntry& e = *found;
    const std::string where = Where(in, poText, t.context);
    if (e.id != t.text) {
      std::fprintf(stderr,
                   "%swarning: the entry's msgid is not the text of the script there (line %d); "
                   "the script's text is kept\n",
                   where.c_str(), t.line);
      ++stale;
      continue;
    }
    std::string translated = e.str;
    const bool pairs = script::ReadAsPairs(c);
    if (pairs && in.fullwidth) script::ScanMessageText(e.str, &translated);
    if (std::string m = MissingCharacter(translated); !m.empty()) {
      std::fprintf(stderr, "%serror: the character '%s' has no encoding in code page 936\n",
                   where.c_str(), Printable(m).c_str());
      ++errors;
      continue;
    }
    if (translated.find(c.ends) != std::string::npos) {
      std::fprintf(stderr,
                   "%serror: '%c' would end the text of %s early; write the full-width '%s'%s\n",
                   where.c_str(), c.ends, c.name, c.ends == ')' ? "）" : "，",
                   pairs ? " or use --fullwidth" : "");
      ++errors;
      continue;
    }
    if (pairs && !in.fullwidth) WarnOfSingleBytes(where, translated);
    if (script::OneLine(c) && translated.find('\n') != std::string::npos) {
      std::fprintf(stderr, "%swarning: a line break ends the line of %s there\n", where.c_str(),
                   c.name);
    }
    if (!pairs) {
      std::string bytes;
      platform::FromUtf8(CodePage::Cp936, translated, bytes);
      if (bytes.size() > kCaptionMaxBytes) {
        std::fprintf(stderr, "%swarning: the caption has %zu bytes; the save pages keep 127\n",
                     where.c_str(), bytes.size());
      }
    }
    out.replace(t.begin, t.text.size(), translated);
    ++translatedScript;
  }
  progress.Finish();

  // The comment lines go into a RUMO.INI beside the new script.
  const std::string ini = IniBeside(in.script);
  std::string iniText;
  if (!ini.empty()) platform::ReadWholeFile(ini, iniText);
  bool iniChanged = false;
  const std::vector<SettingText> comments = CommentLines(ini);
  for (const SettingText& s : comments) {
    const PoEntry* found = translation(s.key);
    if (!found) continue;
    const std::string where = Where(in, poText, s.key);
    const std::string& value = found->str;
    std::string bytes;
    if (std::string m = MissingCharacter(value); !m.empty()) {
      std::fprintf(stderr, "%serror: the character '%s' has no encoding in code page 936\n",
                   where.c_str(), Printable(m).c_str());
      ++errors;
      continue;
    }
    platform::FromUtf8(CodePage::Cp936, value, bytes);
    if (bytes.size() >= static_cast<size_t>(resources::kCommentLineBytes) ||
        value.find('\n') != std::string::npos) {
      std::fprintf(stderr, "%serror: a comment line is one line of at most 99 bytes\n",
                   where.c_str());
      ++errors;
      continue;
    }
    iniText = SetIniKey(iniText.empty() ? "[INST_DAT]\n" : iniText, s.key, value);
    iniChanged = true;
    ++translatedSettings;
  }
  bool titleTranslated = false;
  if (const PoEntry* found = translation("TITLELINE")) {
    const std::string where = Where(in, poText, "TITLELINE");
    std::string value = found->str;
    if (in.fullwidth) script::ScanMessageText(found->str, &value);
    if (std::string m = MissingCharacter(value); !m.empty()) {
      std::fprintf(stderr, "%serror: the character '%s' has no encoding in code page 936\n",
                   where.c_str(), Printable(m).c_str());
      ++errors;
    } else if (value.find_first_of("\r\n") != std::string::npos) {
      std::fprintf(stderr, "%serror: the title line is one line\n", where.c_str());
      ++errors;
    } else {
      if (!in.fullwidth) WarnOfSingleBytes(where, value);
      iniText = SetIniKey(iniText.empty() ? "[INST_DAT]\n" : iniText, "TITLELINE", value);
      iniChanged = true;
      titleTranslated = true;
    }
  }
  // No file of a game holds the item table: its translations wait for a
  // player that reads them.
  size_t translatedItems = 0;
  for (const ItemText& t : ItemTexts()) {
    if (translation(t.context)) ++translatedItems;
  }
  if (translatedItems > 0) {
    std::fprintf(stderr,
                 "%s: warning: %zu translated item text%s left out: the item table is built "
                 "into the program, and no file of the game holds it\n",
                 in.po.c_str(), translatedItems, translatedItems == 1 ? " is" : "s are");
  }
  if (errors > 0) {
    std::fprintf(stderr, "%s: %d error%s; nothing written\n", in.po.c_str(), errors,
                 errors == 1 ? "" : "s");
    return 1;
  }

  script::CompileResult r = script::CompileScript(out);
  if (!r.Ok()) {
    std::fprintf(stderr, "%s: the translated script does not compile: %d:%d: %s\n",
                 in.output.c_str(), r.errors[0].line, r.errors[0].column,
                 Printable(r.errors[0].text).c_str());
    return 1;
  }
  std::string file;
  std::error_code ec;
  const fs::path parent = fs::path(in.output).parent_path();
  const std::string iniOut = (parent / "RUMO.INI").string();
  if (iniChanged && !ini.empty() && fs::equivalent(iniOut, ini, ec)) {
    std::fprintf(stderr,
                 "voktool text apply: the translated settings would overwrite the original %s; "
                 "write the new script into another directory\n",
                 ini.c_str());
    return 1;
  }
  if (!script::BuildScriptFile(r.labels, r.text, in.key, file)) {
    std::fprintf(stderr,
                 "voktool text apply: more than 2,000,000 bytes of text or 10,000 labels for %s\n",
                 in.output.c_str());
    return 1;
  }
  if (!parent.empty()) fs::create_directories(parent, ec);
  // Both files are on the disk before either replaces an old one; a link
  // or a special file at either name is left alone.
  OutputFile scriptOut, iniFile;
  if (!scriptOut.Begin(in.output, ReplaceRule::OwnFileOnly) || !scriptOut.Write(file) ||
      (iniChanged &&
       (!iniFile.Begin(iniOut, ReplaceRule::OwnFileOnly) || !iniFile.Write(iniText))) ||
      !scriptOut.Commit() || (iniChanged && !iniFile.Commit())) {
    return 1;
  }
  std::printf("%s: %zu of %zu texts translated, %zu of %zu comment lines in RUMO.INI",
              in.output.c_str(), translatedScript, texts.size(), translatedSettings,
              comments.size());
  if (titleTranslated) std::printf(", the title line in RUMO.INI");
  if (stale > 0) std::printf(", %zu entries no longer match", stale);
  if (sameAsId > 0) {
    std::printf("; %zu entr%s whose msgstr is the msgid count%s as untranslated", sameAsId,
                sameAsId == 1 ? "y" : "ies", sameAsId == 1 ? "s" : "");
  }
  std::printf("\n");
  return 0;
}

const ToolRegistrar kExtract({"text", "extract",
                              "text extract script.chs [-o game.pot] [--key KEY]", Extract});
const ToolRegistrar kApply(
    {"text", "apply", "text apply script.chs game.po -o new/script.chs [--key KEY] [--fullwidth]",
     Apply});

}  // namespace
}  // namespace vok::tool
