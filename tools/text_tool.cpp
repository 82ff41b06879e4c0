// voktool text extract|apply: the game's shown text as PO entries for the
// translators, and a script with their translations put back in.
//
// Every entry's context names the label mark that the text follows and the
// number of the statement after it ("初期設定/12"), so that an entry finds
// its statement again however the text itself changes; the reference is the
// line of the script's source.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/image_io.h"
#include "formats/text.h"
#include "game_check.h"
#include "graphics/typeset.h"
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
#include "resources/translation.h"
#include "screens/item_screens.h"
#include "screens/save_pages.h"
#include "script/interpreter.h"
#include "script/script_compiler.h"
#include "script/script_file.h"
#include "script/shown_texts.h"
#include "script/text_layout.h"
#include "text_check.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

namespace fs = std::filesystem;
using formats::CodePage;
using script::SourceStatement;

constexpr size_t kCaptionMaxBytes = 127;  // what the scene's caption field holds
constexpr char kScreensTemplate[] = "vok-screens.pot";

using script::ShownCommand;
using script::ShownText;

// Each text's begin is an offset into this very source. Apply cuts there and the check looks
// statements up by it, so the result must be used with the same, unedited string.
std::vector<ShownText> FindShownTexts(const std::string& source) {
  return script::FindShownTexts(script::ListStatements(source));
}

// The note for the translator that goes with a text.
std::string CommentOf(const ShownText& t) {
  // A negative button marks a text that is no choice caption. Buttons count from 0 but translators
  // see them from 1: button 0 of 3 reads "(button 1 of 3)".
  if (t.button < 0) return t.command->what;
  return std::string(t.command->what) + " (button " + std::to_string(t.button + 1) + " of " +
         std::to_string(t.buttons) + ")";
}

// The settings of the game that are shown text: the Reversi opponent's
// comment lines (RUMO.INI's COMMENTnn or the built-in ones) and the texts
// of the built-in item table.
struct SettingText {
  // Both the key in RUMO.INI's [INST_DAT] section and the context of the PO entry, so Apply can go
  // from one to the other without a table.
  std::string key;
  std::string text;
};

// A value in the INI wins over the built-in line. Lines that are empty in both are skipped, so a
// line's place in the result need not be its number; use the key instead.
std::vector<SettingText> CommentLines(const std::string& ini) {
  std::vector<SettingText> out;
  for (int n = 0; n < resources::kCommentLineCount; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "COMMENT%02d", n);
    std::string value = ini.empty() ? "" : platform::GetProfileString(ini, "INST_DAT", key);
    if (value.empty()) value = formats::ToUtf8(CodePage::Cp936, resources::CommentLine(n));
    if (!value.empty()) out.push_back({key, value});
  }
  return out;
}

// The title line that transition 7 draws: RUMO.INI's TITLELINE or the
// built-in one.
std::string TitleLine(const std::string& ini) {
  std::string value = ini.empty() ? "" : platform::GetProfileString(ini, "INST_DAT", "TITLELINE");
  // The built-in title is taken as it stands, whereas the built-in comment lines are converted
  // from code page 936 first.
  return value.empty() ? std::string(resources::kDefaultTitleLine) : value;
}

// An item field as the player reads it: up to its terminator, without the
// full-width spaces that pad it.
std::string ItemField(const char* field, size_t size) {
  // strnlen stops at the field's size, because a text that fills its field has no terminator.
  const std::string_view bytes(field, strnlen(field, size));
  size_t end = 0;
  for (size_t at = 0; at < bytes.size();) {
    // Stepping by whole characters keeps A1 A1 from matching across two of them. In B0 A1 A1 A1
    // the characters are B0 A1 and A1 A1, so end stays at 2; a plain byte search would already
    // match at offset 1.
    const size_t len = static_cast<unsigned char>(bytes[at]) >= 0x81 ? 2 : 1;
    // end moves only past characters that are not padding, so spaces before or between words stay
    // and those at the end go. A field of nothing but spaces gives an empty text. The min covers a
    // lead byte that is the field's last byte.
    if (bytes.substr(at, len) != "\xA1\xA1") end = std::min(at + len, bytes.size());
    at += len;
  }
  return formats::ToUtf8(CodePage::Cp936, bytes.substr(0, end));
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
      // An empty field gets no entry, since an empty msgid with its context would give the
      // translator nothing to translate.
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
    // An option without a value fails this test and is then refused below because of its leading
    // dash. Extract refuses --fullwidth in the same way.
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
  // Extract takes the script alone and has a default output. Apply takes the script and the PO
  // file, in that order, and insists on -o.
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
  // The key comes from --key, else from SCRIPTKEY in the INI beside the script, else from the
  // built-in default. It is stored back into in.key because Apply builds the new script file with
  // the same key.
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
    // Rows with the same text would become entries with the same context and msgid, which a PO
    // file may not hold twice. The first row is kept, together with its English note.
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
    // The slot texts are held in code page 936, unlike the message rows above, and need converting
    // for the UTF-8 template.
    out.push_back(Entry("save pages", formats::ToUtf8(CodePage::Cp936, row.text), comment));
  }
  out.push_back(Entry("item screen", formats::ToUtf8(CodePage::Cp936, screens::PriceText()),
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
  // A bare output name has an empty parent, so the second template then goes into the current
  // directory as well.
  const fs::path screensPot = fs::path(in.output).parent_path() / kScreensTemplate;
  // Both templates would go to the same path, and the one committed second would replace the
  // first.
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
    // A command that can hold more than one text is a choice, so each of its texts counts as a
    // caption in the summary.
    if (t.command->count > 1) ++captions;
  }
  const size_t scriptEntries = entries.size();
  for (const SettingText& s : CommentLines(IniBeside(in.script))) {
    PoEntry e =
        Entry(s.key, s.text, "A line the Reversi opponent says, at most 99 bytes in code page 936");
    // A setting has no script line to refer to, so the line is given as the largest size_t.
    e.references.emplace_back("RUMO.INI", static_cast<size_t>(-1));
    entries.push_back(std::move(e));
  }
  // The summary gets its counts by subtraction and so depends on the order of adding: script,
  // comment lines, one title line, items. With 500 script texts, 20 comment lines and 581 entries
  // in all, 581 - 500 - 20 - 1 leaves 60 item texts.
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
  // PoLineOf searches the file for this result byte for byte, so the escapes here must stay the
  // same as those in the file. A different spelling would only cost the messages their line
  // numbers.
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
  // Finds the msgctxt line, goes on to the next line that begins with msgstr and counts the line
  // breaks before it. The search runs over the raw file text, so the line is the one an editor
  // shows.
  const std::string wanted = "msgctxt " + PoQuoted(context);
  size_t at = 0;
  while ((at = poText.find(wanted, at)) != std::string::npos) {
    const size_t end = at + wanted.size();
    // The match must fill its whole line. That passes over commented lines such as "#~ msgctxt" of
    // obsolete entries and "#| msgctxt" of earlier versions, which hold the same words after their
    // marks.
    if ((at == 0 || poText[at - 1] == '\n') && (end == poText.size() || poText[end] == '\n')) {
      // The search starts at the line break that ends the msgctxt line, and the break before
      // msgstr keeps the word inside a quoted text from matching.
      const size_t str = poText.find("\nmsgstr", end);
      if (str == std::string::npos) return 0;
      return static_cast<size_t>(std::count(poText.begin(), poText.begin() + str + 1, '\n')) + 1;
    }
    at = end;
  }
  return 0;
}

// Builds the start of a message, "game.po:42: ", or just "game.po: " when PoLineOf finds no line.
std::string Where(const Input& in, const std::string& poText, const std::string& context) {
  const size_t line = PoLineOf(poText, context);
  return in.po + (line > 0 ? ":" + std::to_string(line) : "") + ": ";
}

// The first character of UTF-8 text that code page 936 lacks, or "".
std::string MissingCharacter(const std::string& utf8) {
  std::string bytes;
  size_t bad = 0;
  // On failure, bad is the byte offset of the first character that could not be converted.
  if (formats::FromUtf8(CodePage::Cp936, utf8, bytes, &bad)) return "";
  size_t len = 1;
  // Continuation bytes have 10 as their top bits. Taking them along shows the whole character in
  // the message: for the bytes C3 B1 the length becomes 2.
  while (bad + len < utf8.size() && (static_cast<unsigned char>(utf8[bad + len]) & 0xC0) == 0x80) {
    ++len;
  }
  return utf8.substr(bad, len);
}

// Text read two bytes at a time: a single-byte character there is read
// together with the byte after it.
void WarnOfSingleBytes(const std::string& where, const std::string& text) {
  // The scan returns the offset of the first single-byte character, or npos when there is none.
  // Only that first one is named, however many follow.
  if (size_t at = script::ScanMessageText(text); at != std::string::npos) {
    std::fprintf(stderr,
                 "%swarning: the single-byte character '%s' is read together with the byte "
                 "after it as one character; use full-width characters or --fullwidth\n",
                 where.c_str(), Printable(text.substr(at, 1)).c_str());
  }
}

// Sets KEY=value in the [INST_DAT] section of an INI text.
std::string SetIniKey(const std::string& ini, const std::string& key, const std::string& value) {
  // Works on whole lines: an existing key is replaced where it stands, a missing key goes to the
  // end of the section, and a missing section is added at the end of the text. Other lines keep
  // their content and order, so Apply can call this again on its own result.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < ini.size()) {
    size_t end = ini.find('\n', start);
    // A last line without a line break still counts as a line, and a final line break does not add
    // an empty one. Every line of the result ends in a line break.
    if (end == std::string::npos) end = ini.size();
    lines.push_back(ini.substr(start, end - start));
    start = end + 1;
  }
  auto lower = [](std::string s) {
    // The cast matters for the bytes of non-ASCII text: tolower is undefined for negative values
    // other than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  bool inSection = false;
  // -1 means the section has not been seen, -2 that the key was replaced; any other value is the
  // index at which to insert a new key.
  int sectionEnd = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string t = lower(lines[i]);
    // Only the lowered copy loses its carriage return, so lines that are not replaced keep theirs.
    if (!t.empty() && t.back() == '\r') t.pop_back();
    if (!t.empty() && t[0] == '[') {
      inSection = t == "[inst_dat]";
      if (inSection) sectionEnd = static_cast<int>(i) + 1;
      continue;
    }
    if (!inSection) continue;
    // Moves on with each line of the section, so that a new key follows the last of them. For the
    // lines [INST_DAT], A=1, [X] it ends at 2 and the key goes in before [X].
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
  // The raw text is read only for PoLineOf, which finds the line numbers for the messages.
  platform::ReadWholeFile(in.po, poText);
  // The map holds pointers into entries, so that vector must not change from here on. If a context
  // occurs twice, emplace keeps the first entry.
  std::map<std::string, const PoEntry*> byContext;
  for (const PoEntry& e : entries) byContext.emplace(e.context, &e);

  // Errors are counted and the loop goes on, so that one run reports every text that cannot be
  // used. The total is tested before anything is compiled or written.
  int errors = 0;
  size_t translatedScript = 0, translatedSettings = 0, stale = 0;
  // The entry that translates the text of `context`, or null: untranslated,
  // fuzzy, or a msgstr that is its msgid (what msginit fills in), which is
  // counted apart.
  size_t sameAsId = 0;
  // Each call for an entry whose msgstr is its msgid adds to sameAsId, so a context must be looked
  // up only once or the summary counts it twice.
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
  // Testing i before lowering it lets the unsigned index run down to 0 without wrapping. Replacing
  // 4 bytes at offset 10 by 9 moves only what lies from offset 14 on, and those texts are already
  // done.
  for (size_t i = texts.size(); i-- > 0;) {
    // i falls while the progress must rise: for three texts, i goes 2, 1, 0 and the display 1, 2,
    // 3.
    progress.Update(texts.size() - i);
    const ShownText& t = texts[i];
    const ShownCommand& c = *t.command;
    const PoEntry* found = translation(t.context);
    if (!found) continue;
    const PoEntry& e = *found;
    const std::string where = Where(in, poText, t.context);
    // The context may still name a statement whose text has changed since the template was made.
    // The translation then belongs to other words, so it is counted as stale rather than as an
    // error.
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
    // The conversion comes before the tests below, so they judge the text that will be written: an
    // ASCII character with a full-width form no longer trips the test for the closing character.
    if (pairs && in.fullwidth) script::ScanMessageText(e.str, &translated);
    if (std::string m = MissingCharacter(translated); !m.empty()) {
      std::fprintf(stderr, "%serror: the character '%s' has no encoding in code page 936\n",
                   where.c_str(), Printable(m).c_str());
      ++errors;
      continue;
    }
    // c.ends is the character that closes the text in the source. Inside a translation it would
    // cut the text there, and the rest would be read as script.
    if (translated.find(c.ends) != std::string::npos) {
      std::fprintf(stderr,
                   "%serror: '%c' would end the text of %s early; write the full-width '%s'%s\n",
                   where.c_str(), c.ends, c.name, c.ends == ')' ? "）" : "，",
                   pairs ? " or use --fullwidth" : "");
      ++errors;
      continue;
    }
    if (pairs && !in.fullwidth) WarnOfSingleBytes(where, translated);
    // This and the other warnings do not stop the text from being used; only the errors above do.
    if (script::OneLine(c) && translated.find('\n') != std::string::npos) {
      std::fprintf(stderr, "%swarning: a line break ends the line of %s there\n", where.c_str(),
                   c.name);
    }
    if (!pairs) {
      std::string bytes;
      formats::FromUtf8(CodePage::Cp936, translated, bytes);
      // The limit is in bytes of code page 936, where a Chinese character takes two: 63 of them
      // make 126 bytes and fit, 64 make 128 and do not. The conversion cannot fail here, as
      // MissingCharacter found nothing.
      if (bytes.size() > kCaptionMaxBytes) {
        std::fprintf(stderr, "%swarning: the caption has %zu bytes; the save pages keep 127\n",
                     where.c_str(), bytes.size());
      }
    }
    // The length to cut is that of the text as found in the source, not of the translation. This
    // relies on t.text being the source's own bytes from t.begin on.
    out.replace(t.begin, t.text.size(), translated);
    ++translatedScript;
  }
  progress.Finish();

  // The comment lines go into a RUMO.INI beside the new script.
  const std::string ini = IniBeside(in.script);
  std::string iniText;
  // The whole INI text is taken over, so the new file keeps the settings that are not translated.
  // Without an INI it stays empty and the first translated setting starts it.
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
    formats::FromUtf8(CodePage::Cp936, value, bytes);
    // Size is tested on the bytes in code page 936, so 49 Chinese characters take 98 bytes and 50
    // take 100. A line break is refused because it would end the value in the INI and start a new
    // line there.
    if (bytes.size() >= static_cast<size_t>(resources::kCommentLineBytes) ||
        value.find('\n') != std::string::npos) {
      std::fprintf(stderr, "%serror: a comment line is one line of at most 99 bytes\n",
                   where.c_str());
      ++errors;
      continue;
    }
    // Each call starts from the text the one before it left, so all translated settings gather in
    // iniText. Nothing reaches the disk until the script has compiled.
    iniText = SetIniKey(iniText.empty() ? "[INST_DAT]\n" : iniText, s.key, value);
    iniChanged = true;
    ++translatedSettings;
  }
  bool titleTranslated = false;
  if (const PoEntry* found = translation("TITLELINE")) {
    const std::string where = Where(in, poText, "TITLELINE");
    std::string value = found->str;
    // --fullwidth applies to the title as it does to the message texts; the comment lines above
    // are taken as written.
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
    // The lookup also counts item entries whose msgstr is their msgid, so those appear in the
    // summary's last figure too.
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

  // Compiling the edited source works out the labels anew, which is needed because longer or
  // shorter texts move everything behind them. It also catches a translation that passed the tests
  // above but breaks the script's syntax.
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
  // equivalent compares the files themselves, so another spelling of the path or a link to the
  // original is noticed as well. If there is no RUMO.INI at the new place yet, it returns false
  // and puts the error in ec.
  if (iniChanged && !ini.empty() && fs::equivalent(iniOut, ini, ec)) {
    std::fprintf(stderr,
                 "voktool text apply: the translated settings would overwrite the original %s; "
                 "write the new script into another directory\n",
                 ini.c_str());
    return 1;
  }
  // The labels and text come from the compiled result; those read from the old script no longer
  // match. The key is the one ReadScriptSource settled on.
  if (!script::BuildScriptFile(r.labels, r.text, in.key, file)) {
    std::fprintf(stderr,
                 "voktool text apply: more than 2,000,000 bytes of text or 10,000 labels for %s\n",
                 in.output.c_str());
    return 1;
  }
  // A bare file name has no parent, and the current directory needs no making.
  if (!parent.empty()) fs::create_directories(parent, ec);
  // Both files are on the disk before either replaces an old one; a link
  // or a special file at either name is left alone.
  OutputFile scriptOut, iniFile;
  // The operators stop at the first failure, so no Commit runs unless both files were begun and
  // written. RUMO.INI is left out altogether when no setting was translated.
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

// --- text check --------------------------------------------------------------

}  // namespace

bool LanguageCode(const std::string& lang) {
  // The name becomes the file lang/LL.po. The list below has neither dots nor slashes, so "../de"
  // and "a/b" are refused, and a leading dash is refused so that a mistyped option is not taken
  // for a language.
  if (lang.empty() || lang.size() > 32 || lang[0] == '.' || lang[0] == '-') return false;
  return std::all_of(lang.begin(), lang.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '@';
  });
}

namespace {

bool ParseCheckArgs(const std::vector<std::string>& args, TextCheckRequest& in) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Points at the field that the option fills, or is null for anything else. One test further
    // down then handles a missing value for all four options.
    std::string* value = a == "--lang"         ? &in.lang
                         : a == "--latin-font" ? &in.latinFont
                         : a == "--sheet"      ? &in.sheet
                         : a == "--key"        ? &in.key
                                               : nullptr;
    if (value && i + 1 < args.size()) {
      *value = args[++i];
    } else if (value || (!a.empty() && a[0] == '-') || !in.game.empty()) {
      return false;
    } else {
      in.game = a;
    }
  }
  // This also makes --lang compulsory, since an empty code is refused.
  return !in.game.empty() && LanguageCode(in.lang);
}

// A register display measured as four digits: its value is known only
// while the game plays.
constexpr char kRegisterStandIn[] = "0000";

// One page of the contact sheet: what to draw and the line that names it.
struct SheetText {
  std::string text;  // typeset, or the original two-byte text
  bool translated = false;
  int pixelSize = 0;  // the translated text's, as it was measured
  script::TextLayout layout;
  uint32_t colour = 0;
  // The cursor before this text moved it, so drawing starts where measuring did.
  int32_t x = 0, y = 0;
};
struct SheetPage {
  // The finding's message, word for word, so that a picture can be matched to its printed line.
  std::string caption;
  graphics::TextArea area;
  std::vector<SheetText> texts;
};

// Faces by pixel size, opened once.
class Faces {
 public:
  explicit Faces(std::string nameOrFile) : name_(std::move(nameOrFile)) {}
  // The reference stays good while further sizes are opened, because a std::map does not move its
  // elements. Whatever opening returned is kept, so a size is tried only once.
  const graphics::TypesetFace& At(int pixels) {
    auto it = faces_.find(pixels);
    if (it == faces_.end())
      it = faces_.emplace(pixels, graphics::OpenTypesetFace(name_, pixels)).first;
    return it->second;
  }

 private:
  std::string name_;
  std::map<int, graphics::TypesetFace> faces_;
};

constexpr int kPageWidth = 640, kPageHeight = 480, kCaptionHeight = 24, kSheetColumns = 2;
// Bounds the size of the picture: 64 pages in two columns make 32 rows of 504 pixels, a sheet of
// 1280 by 16,128 pixels that takes about 62 million bytes.
constexpr size_t kSheetPagesMax = 64;

// canvas.pixels points into bytes, so a Pixels must not be copied and its vector must not be
// resized; the canvas would go on pointing at the old buffer.
struct Pixels {
  std::vector<uint8_t> bytes;
  graphics::Canvas canvas;
  Pixels(int w, int h) : bytes(static_cast<size_t>(w) * h * 3) {
    canvas.pixels = bytes.data();
    canvas.width = w;
    canvas.height = h;
    canvas.stride = w * 3;
  }
  // The right and bottom limits are not filled, and the rectangle is cut to the canvas, so a text
  // area that reaches beyond the page does no harm. Colours come in the order blue, green, red.
  void Fill(int x0, int y0, int x1, int y1, uint8_t b, uint8_t g, uint8_t r) {
    for (int y = std::max(0, y0); y < std::min(canvas.height, y1); ++y) {
      for (int x = std::max(0, x0); x < std::min(canvas.width, x1); ++x) {
        uint8_t* p = canvas.At(x, y);
        p[0] = b, p[1] = g, p[2] = r;
      }
    }
  }
};

// A page as the player sees it, over a plain background: the text area
// framed, its bottom in red, translated text typeset and the original
// text a character a step.
void DrawSheetPage(Pixels& out, const SheetPage& page, Faces& latin, Faces& original) {
  // The caller reuses one canvas for all pages, and this fill wipes out the page before.
  out.Fill(0, 0, kPageWidth, kPageHeight, 0x30, 0x28, 0x20);
  const graphics::TextArea& a = page.area;
  out.Fill(a.left, a.top, a.right, a.bottom, 0x50, 0x40, 0x30);
  // The red line lies on row a.bottom, the first row outside the area, so a text that fits never
  // touches it.
  out.Fill(a.left - 1, a.bottom, a.right + 1, a.bottom + 1, 0x20, 0x20, 0xE0);
  for (const SheetText& t : page.texts) {
    // The size of the original text, without the translation's scale; translated texts carry their
    // scaled size in pixelSize.
    const int px = graphics::TypesetPixelSize(t.layout.fontSize);
    graphics::TypesetOptions options;
    options.area = page.area;
    options.lineStep = t.layout.lineStep;
    if (t.translated) {
      const graphics::TypesetFace& face = latin.At(t.pixelSize);
      // Typeset again with the area, line step, start and pixel size of the measurement, so the
      // lines break in the picture where they broke in the check.
      const graphics::TypesetPage p = graphics::Typeset(face, t.text, options, t.x, t.y);
      graphics::DrawClusters(out.canvas, face, p, 0, p.clusters.size(), t.colour);
      continue;
    }
    const graphics::TypesetFace& face = original.At(px);
    int32_t x = t.x, y = t.y;
    for (size_t i = 0; i < t.text.size();) {
      size_t n = 1;
      // Takes the UTF-8 continuation bytes along, so that each step handles one whole character.
      while (i + n < t.text.size() && (static_cast<unsigned char>(t.text[i + n]) & 0xC0) == 0x80) {
        ++n;
      }
      const std::string ch = t.text.substr(i, n);
      // The character is drawn where the cursor stood before it; AdvanceOriginal then sets x and y
      // for the next one.
      const int32_t x0 = x, y0 = y;
      int32_t lastTop = y;
      script::AdvanceOriginal(ch, t.layout, x, y, lastTop);
      // A line break has moved the cursor already and has nothing to draw.
      if (ch != "\n") {
        const graphics::TypesetPage p = graphics::Typeset(face, ch, options, x0, y0);
        graphics::DrawClusters(out.canvas, face, p, 0, p.clusters.size(), t.colour);
      }
      i += n;
    }
  }
}

bool WriteContactSheet(const std::string& path, const std::vector<SheetPage>& pages,
                       const std::string& latinFont) {
  Faces latin(latinFont), captions(""), original(platform::ResolveFaceFile("黑体"));
  const size_t count = std::min(pages.size(), kSheetPagesMax);
  // One page alone gives a sheet one column wide. Rows are rounded up, so three pages take (3 + 1)
  // / 2 = 2 rows and leave the last cell empty. The caller passes at least one page.
  const int columns = static_cast<int>(std::min<size_t>(count, kSheetColumns));
  const int rows = static_cast<int>((count + kSheetColumns - 1) / kSheetColumns);
  const int cellHeight = kPageHeight + kCaptionHeight;
  Pixels sheet(columns * kPageWidth, rows * cellHeight);
  sheet.Fill(0, 0, sheet.canvas.width, sheet.canvas.height, 0xF0, 0xF0, 0xF0);
  // Texts and areas are in page coordinates from 0,0, so each page is drawn on a canvas of its own
  // and then copied into its cell.
  Pixels page(kPageWidth, kPageHeight);
  for (size_t k = 0; k < count; ++k) {
    // Cells fill from left to right, then downwards: page 3 goes to left 640, top 504.
    const int left = static_cast<int>(k % kSheetColumns) * kPageWidth;
    const int top = static_cast<int>(k / kSheetColumns) * cellHeight;
    DrawSheetPage(page, pages[k], latin, original);
    for (int y = 0; y < kPageHeight; ++y) {
      // Copied a row at a time because the sheet's rows are longer than the page's, and below the
      // strip that holds the caption.
      std::memcpy(sheet.canvas.At(left, top + kCaptionHeight + y), page.canvas.At(0, y),
                  static_cast<size_t>(kPageWidth) * 3);
    }
    graphics::TypesetOptions options;
    options.area = {left + 6, top, left + kPageWidth - 6, top + kCaptionHeight};
    options.lineStep = kCaptionHeight;
    const graphics::TypesetFace& face = captions.At(14);
    const graphics::TypesetPage p =
        graphics::Typeset(face, pages[k].caption, options, left + 6, top + 3);
    graphics::DrawClusters(sheet.canvas, face, p, 0, p.clusters.size(), 0x202020);
  }
  OutputFile out;
  if (!out.Begin(path)) return false;
  if (!formats::WritePng(out.TemporaryPath(), sheet.canvas.pixels, sheet.canvas.width,
                         sheet.canvas.height, sheet.canvas.stride)) {
    out.LibraryWriteFailed(errno);
    return false;
  }
  return out.Commit();
}

}  // namespace

// Runs in three steps: read the script and the PO file, settle font, scale and text area, then
// walk the statements in order. Message texts share one cursor and are judged when their page
// closes; choice captions are judged one by one. Errors in the first two steps return 1 with
// findings untouched, so a caller that needs to tell them from overflows can look at whether
// findings is empty.
int CheckTranslatedText(const TextCheckRequest& in, bool print,
                        std::vector<TextCheckFinding>& findings) {
  const fs::path game(in.game);
  const std::string ini = platform::ResolveExisting((game / "RUMO.INI").string());
  if (ini.empty()) {
    std::fprintf(stderr, "voktool text check: no RUMO.INI in %s\n", in.game.c_str());
    return 1;
  }
  // The script lies in the data directory and need not be beside RUMO.INI. The key found with the
  // files is therefore handed on in script.key, and ReadScriptSource looks for another only if it
  // is empty.
  const GameFiles files = LocateGameFiles(ini, in.key);
  Input script;
  script.script = (files.dataDir / "script.chs").string();
  script.key = files.key;
  std::string source, text;
  std::vector<script::LabelRecord> labels;
  if (int rc = ReadScriptSource("check", script, source, labels, text)) return rc;

  // The PO file's name as the messages give it, relative to the game.
  const std::string poName = "lang/" + in.lang + ".po";
  const std::string poPath = (game / "lang" / (in.lang + ".po")).string();
  // The translations as the game takes them: by context and original text,
  // so an entry whose original has changed since is not measured.
  resources::Catalogue catalogue;
  std::string error, header, poText;
  if (!resources::LoadCatalogue(poPath, catalogue, error) || !ReadPoHeader(poPath, header, error)) {
    std::fprintf(stderr, "%s", error.c_str());
    return 1;
  }
  platform::ReadWholeFile(poPath, poText);
  auto whereOf = [&](const std::string& context) {
    const size_t line = PoLineOf(poText, context);
    return poName + (line > 0 ? ":" + std::to_string(line) : "") + ": ";
  };

  // The header's settings; --latin-font before X-Vok-Font, whose file
  // name is relative to the PO file.
  std::string font = in.latinFont;
  if (font.empty()) {
    font = PoHeaderField(header, "X-Vok-Font");
    std::error_code ec;
    // A relative name that is a file in lang/ becomes a full path. A name that is not is left
    // alone, so that it can still be taken as a font family.
    if (!font.empty() && fs::path(font).is_relative() &&
        fs::is_regular_file(game / "lang" / font, ec)) {
      font = (game / "lang" / font).string();
    }
  }
  double scale = 1.0;
  if (const std::string s = PoHeaderField(header, "X-Vok-Font-Scale"); !s.empty()) {
    if (auto v = graphics::ParseFontScale(s)) {
      scale = *v;
    } else {
      std::fprintf(stderr, "%s: warning: X-Vok-Font-Scale '%s' is no scale (0 to 10); 1 is used\n",
                   poName.c_str(), Printable(s).c_str());
    }
  }
  std::optional<graphics::TextArea> area;
  if (const std::string s = PoHeaderField(header, "X-Vok-Text-Area"); !s.empty()) {
    area = graphics::ParseTextArea(s);
    if (!area) {
      std::fprintf(stderr,
                   "%s: warning: X-Vok-Text-Area '%s' is not LEFT,TOP,RIGHT,BOTTOM; each page's "
                   "default area is used\n",
                   poName.c_str(), Printable(s).c_str());
    }
  }
  Faces faces(font);
  auto faceFor = [&](const script::TextLayout& layout) -> const graphics::TypesetFace& {
    return faces.At(graphics::TypesetPixelSize(layout.fontSize, scale));
  };
  // Opened once at a trial size, so that a missing font ends the run here and not in the middle of
  // the walk.
  if (!graphics::OpenTypesetFace(font, 16)) {
    std::fprintf(stderr, "voktool text check: no face for translated text%s%s\n",
                 font.empty() ? " (install fonts-dejavu-core)" : ": ", font.c_str());
    return 1;
  }

  const script::TextLayouts layouts = script::WalkTextLayouts(source);
  // Each shown text's context, by the statement it belongs to.
  std::map<size_t, std::vector<const ShownText*>> shownAt;
  const std::vector<ShownText> shown = FindShownTexts(source);
  for (const ShownText& t : shown) {
    auto it =
        std::upper_bound(layouts.statements.begin(), layouts.statements.end(), t.begin,
                         [](size_t at, const script::TextStatement& st) { return at < st.begin; });
    if (it != layouts.statements.begin()) shownAt[std::prev(it)->begin].push_back(&t);
  }
  const auto digits = [](int) { return std::string(kRegisterStandIn); };

  int overflows = 0, wide = 0;
  std::vector<SheetPage> sheet;
  // The page being typed: its deepest line's bottom, and whom to blame.
  struct OpenPage {
    // -1 means that no page is open, as before the first page start.
    int page = -1;
    graphics::TextArea area;
    int32_t lineStep = 0;
    // Measured to the bottom of the line, its top plus the line step, and compared with the bottom
    // of the area.
    int64_t deepest = 0;
    // The translation after which the page was first found past its bottom. It is set once and
    // kept, so later texts on the same page do not take the blame over.
    const ShownText* blame = nullptr;
    const ShownText* lastTranslated = nullptr;
    SheetPage drawn;
  } current;
  auto closePage = [&]() {
    // A page without a translation is not reported even when the original text runs past the area,
    // because no translator could mend it.
    if (current.page < 0 || !current.lastTranslated) return;
    const int64_t past = current.deepest - current.area.bottom;
    if (past <= 0 || current.lineStep <= 0) return;
    // Rounds up, since a line that is partly outside counts as a whole: 30 pixels past with a step
    // of 24 gives (30 + 23) / 24 = 2 lines, and exactly 24 pixels give 1.
    const int64_t lines = (past + current.lineStep - 1) / current.lineStep;
    const ShownText* at = current.blame ? current.blame : current.lastTranslated;
    const std::string message =
        whereOf(at->context) + "page overflows by " + std::to_string(lines) + " lines";
    if (print) std::printf("%s\n", message.c_str());
    findings.push_back({message, at->line});
    ++overflows;
    current.drawn.caption = message;
    // The move empties current.drawn, so current must be reset before it takes another page's
    // texts.
    sheet.push_back(std::move(current.drawn));
  };
  Progress progress("text check", layouts.statements.size());
  size_t done = 0;
  int32_t cursorX = 0, cursorY = 0;
  for (const script::TextStatement& st : layouts.statements) {
    progress.Update(++done);
    const auto found = shownAt.find(st.begin);
    // Lets the reference below bind to an empty list when a statement has no shown text, without
    // copying a vector for each statement.
    static const std::vector<const ShownText*> kNone;
    const std::vector<const ShownText*>& texts = found == shownAt.end() ? kNone : found->second;
    if (st.kind == script::TextStatement::Kind::Choice) {
      for (const ShownText* text : texts) {
        // An empty caption has no shown text: the k-th text need not be
        // the k-th button's.
        if (text->button < 0 || static_cast<size_t>(text->button) >= st.buttons.size()) continue;
        // Null unless both the context and the original text match the entry, in which case the
        // game would show the original and there is nothing to measure.
        const std::string* translated = resources::Translate(catalogue, text->context, text->text);
        if (!translated) continue;
        const script::ChoiceButton& b = st.buttons[static_cast<size_t>(text->button)];
        const int width = graphics::MeasureLine(
            faceFor(st.layout), script::ExpandRegisterDisplays(*translated, digits));
        // The caption starts at textX, not at the button's left edge. A button at x 100, 120 wide,
        // with its text at 110 has room for 110 pixels.
        const int64_t room = int64_t{b.x} + b.width - b.textX;
        if (width > room) {
          const std::string message = whereOf(text->context) + "choice caption is " +
                                      std::to_string(width - room) +
                                      " pixels wider than its button";
          if (print) std::printf("%s\n", message.c_str());
          findings.push_back({message, text->line});
          ++wide;
        }
      }
      continue;
    }
    if (st.kind != script::TextStatement::Kind::Message) continue;
    if (st.pageStart) {
      // The page before must be judged first, because the reset on the next line throws its depth,
      // blame and texts away.
      closePage();
      current = OpenPage{};
      current.page = st.page;
      current.area = area ? *area : script::DefaultTextArea(layouts, st.layout);
      current.lineStep = st.layout.lineStep;
      current.drawn.area = current.area;
      // The statement's own cursor is used only at the start of a page. Further on the page the
      // cursor goes on from where the last text really ended, since a translation ends elsewhere
      // than the original the walk laid out.
      cursorX = st.cursorX;
      cursorY = st.cursorY;
    }
    if (texts.empty()) continue;  // an empty text types nothing
    const ShownText* t = texts.front();
    const std::string* translated = resources::Translate(catalogue, t->context, t->text);
    // Filled in as original text with the cursor as it is now; the measuring below moves the
    // cursor, so this must come first.
    SheetText drawn{t->text, false, 0, st.layout, st.colour, cursorX, cursorY};
    int64_t deepest = current.deepest;
    if (translated) {
      graphics::TypesetOptions options;
      options.area = current.area;
      options.lineStep = st.layout.lineStep;
      drawn.text = script::ExpandRegisterDisplays(*translated, digits);
      drawn.translated = true;
      drawn.pixelSize = graphics::TypesetPixelSize(st.layout.fontSize, scale);
      const graphics::TypesetPage page =
          graphics::Typeset(faceFor(st.layout), drawn.text, options, cursorX, cursorY);
      for (const graphics::TypesetLine& line : page.lines) {
        // Lines without clusters, such as the one after a final line break, add no depth. Only
        // lines on which something is drawn can overflow.
        if (line.clusterCount > 0) {
          deepest = std::max<int64_t>(deepest, int64_t{line.top} + options.lineStep);
        }
      }
      // The next text on the page starts here, so a long translation also pushes down the texts
      // after it, translated or not.
      cursorX = page.endX;
      cursorY = page.endY;
      current.lastTranslated = t;
    } else {
      constexpr int32_t kNoLine = std::numeric_limits<int32_t>::min();
      // The lowest int32 marks that no line has been typed. If AdvanceOriginal leaves it
      // unchanged, the text has no line to add to the page's depth.
      int32_t lastTop = kNoLine;
      script::AdvanceOriginal(t->text, st.layout, cursorX, cursorY, lastTop);
      if (lastTop != kNoLine) {
        deepest = std::max<int64_t>(deepest, int64_t{lastTop} + st.layout.lineStep);
      }
    }
    // The page first runs past its bottom here: the translation typed last
    // pushed it there.
    if (deepest > current.area.bottom && !current.blame) current.blame = current.lastTranslated;
    // Carried on to the next text, so the page is judged by its lowest line, which need not be in
    // its last text.
    current.deepest = deepest;
    current.drawn.texts.push_back(std::move(drawn));
  }
  // The last page has no page start after it to close it.
  closePage();
  progress.Finish();

  if (!sheet.empty()) {
    const std::string sheetPath = in.sheet.empty() ? in.lang + "-overflow.png" : in.sheet;
    // Drawn whether or not findings are printed. If the sheet cannot be written the result is 1,
    // which the overflow gives in any case.
    if (!WriteContactSheet(sheetPath, sheet, font)) return 1;
    std::fprintf(stderr, "%s: %zu overflowing page%s drawn%s\n", sheetPath.c_str(),
                 std::min(sheet.size(), kSheetPagesMax), sheet.size() == 1 ? "" : "s",
                 sheet.size() > kSheetPagesMax ? " (the first 64)" : "");
  }
  if (overflows > 0 || wide > 0) {
    // Without print, the findings reach the caller only through the vector, and the closing lines
    // are left out as well.
    if (print) {
      std::fprintf(stderr, "%s: %d page%s overflow%s, %d choice caption%s too wide\n",
                   poName.c_str(), overflows, overflows == 1 ? "" : "s", overflows == 1 ? "s" : "",
                   wide, wide == 1 ? "" : "s");
    }
    return 1;
  }
  if (print) std::fprintf(stderr, "%s: every translated page fits its text area\n", poName.c_str());
  return 0;
}

namespace {

int Check(const std::vector<std::string>& args) {
  TextCheckRequest in;
  if (!ParseCheckArgs(args, in)) {
    std::fprintf(stderr,
                 "usage: voktool text check GAME_DIR --lang LL [--latin-font FILE] [--sheet "
                 "FILE.png] [--key KEY]\n");
    return 2;
  }
  // Needed for the call only: the findings have been printed by the time it returns, so they are
  // not read here.
  std::vector<TextCheckFinding> findings;
  return CheckTranslatedText(in, true, findings);
}

constexpr const char* kExtractHelp =
    "Writes every piece of text the player sees (CP, CPC and CPL texts, ST captions, the\n"
    "captions of SEP's choice buttons, and the comment lines, title line and item texts\n"
    "of the settings) as a PO template in UTF-8, and beside it vok-screens.pot, the texts\n"
    "that the built-in screens draw themselves (message boxes and dialogs, the slot boxes\n"
    "of the save pages, the item screen's price line). Each entry has the label and\n"
    "statement number as its context (and the button's number after a ':' for a choice\n"
    "caption) and the source line as its reference.\n"
    "\n"
    "  -o FILE       the template to write (default game.pot)\n"
    "  --key KEY     the script key\n"
    "\n"
    "Exit codes: 0 written, 1 a file error, 2 bad arguments.\n";
const ToolRegistrar kExtract({"text", "extract",
                              "text extract script.chs [-o game.pot] [--key KEY]", Extract,
                              kExtractHelp});
constexpr const char* kApplyHelp =
    "Writes a new script file with the translations of a PO file in place of the texts\n"
    "they translate; labels are re-pointed, untranslated and fuzzy entries, and those\n"
    "whose msgstr is their msgid (as msginit fills them), keep the original text and are\n"
    "counted as untranslated. A character that the code page lacks is reported with its\n"
    "PO line. Item texts are counted and left out: no file of the game holds them.\n"
    "A link or a special file where it would write script.chs or RUMO.INI is refused.\n"
    "\n"
    "  -o FILE       the script file to write (required)\n"
    "  --key KEY     the script key\n"
    "  --fullwidth   write ASCII in the translated message texts and choice captions as\n"
    "                full-width forms\n"
    "\n"
    "On a terminal a progress line counts the statements.\n"
    "Exit codes: 0 written, 1 untranslatable text or a file error, 2 bad arguments.\n";
const ToolRegistrar kApply(
    {"text", "apply", "text apply script.chs game.po -o new/script.chs [--key KEY] [--fullwidth]",
     Apply, kApplyHelp});
constexpr const char* kCheckHelp =
    "Typesets every translated message text of GAME_DIR/lang/LL.po in the layout its\n"
    "statement has (the CS font size and line step, the CPS origin, the cursor that the\n"
    "text before it on the page left, found by walking the script in order) and reports\n"
    "each page that runs past its text area as\n"
    "\n"
    "  lang/LL.po:LINE: page overflows by N lines\n"
    "\n"
    "at the msgstr line of the translation that took it there, and each translated\n"
    "choice caption wider than its SEP button. The text area is the header's\n"
    "X-Vok-Text-Area: LEFT,TOP,RIGHT,BOTTOM, else the page origin's default: from the\n"
    "origin to 640 minus its left, down to the lowest line that the longest original page\n"
    "from that origin reaches. The face is --latin-font, else the header's X-Vok-Font (a\n"
    "file in lang/ or a family name), else DejaVu Sans; X-Vok-Font-Scale scales the size.\n"
    "A register display (R12) is measured as four digits. The overflowing pages are drawn\n"
    "into a contact sheet, as the player sees them over a plain background.\n"
    "\n"
    "  --lang LL          the language: lang/LL.po of the game (required)\n"
    "  --latin-font FILE  the font file (or family name) of translated text\n"
    "  --sheet FILE.png   the contact sheet (default LL-overflow.png in the current\n"
    "                     directory; written only when a page overflows, at most 64 pages)\n"
    "  --key KEY          the script key\n"
    "\n"
    "On a terminal a progress line counts the statements.\n"
    "Exit codes: 0 every page fits, 1 a page overflows, a caption is too wide or a file\n"
    "error, 2 bad arguments.\n";
const ToolRegistrar kCheck({"text", "check",
                            "text check GAME_DIR --lang LL [--latin-font FILE] [--sheet FILE.png] "
                            "[--key KEY]",
                            Check, kCheckHelp});

}  // namespace
}  // namespace vok::tool
