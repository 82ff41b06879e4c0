// voktool text extract|apply: the game's shown text as PO entries for the
// translators, and a script with their translations put back in.
//
// Every entry's context names the label mark that the text follows and the
// number of the statement after it ("初期設定/12"), so that an entry finds
// its statement again however the text itself changes; the reference is the
// line of the script's source.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "output_file.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "po_io.h"
#include "printable.h"
#include "progress.h"
#include "resources/builtin.h"
#include "resources/comment_lines.h"
#include "script/script_compiler.h"
#include "script/script_file.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

namespace fs = std::filesystem;
using platform::CodePage;
using script::SourceStatement;

constexpr size_t kCaptionMaxBytes = 127;  // what the scene's caption field holds

// The argument (from 1) of a command that the player sees as text, or 0.
int ShownTextArgument(const std::string& command) {
  if (command == "CP") return 1;
  if (command == "CPC") return 4;
  if (command == "CPL") return 6;
  if (command == "ST") return 1;
  return 0;
}

const char* WhatTheTextIs(const std::string& command) {
  if (command == "CPL") return "CPL: one line drawn at once; no line breaks";
  if (command == "ST") return "ST: the caption of the save pages, at most 127 bytes";
  return command == "CP" ? "CP: message text; each line break starts a new line"
                         : "CPC: coloured message text; each line break starts a new line";
}

// One piece of shown text in the script's source.
struct ShownText {
  std::string context;
  std::string command;
  std::string text;  // UTF-8, LF line breaks
  size_t begin;      // offset of the argument in the source
  int line;
};

std::vector<ShownText> FindShownTexts(const std::string& source) {
  std::vector<ShownText> out;
  std::string label;
  int number = 0;
  std::map<std::string, int> used;  // a label marked twice keeps contexts apart
  for (const SourceStatement& st : script::ListStatements(source)) {
    if (st.kind == SourceStatement::Kind::LabelMark) {
      label = st.name;
      number = 0;
      continue;
    }
    if (st.kind != SourceStatement::Kind::Command) continue;
    ++number;
    const int k = st.known ? ShownTextArgument(st.name) : 0;
    if (k == 0 || k > static_cast<int>(st.args.size()) || st.args[k - 1].empty()) continue;
    std::string context = label + "/" + std::to_string(number);
    if (int n = ++used[context]; n > 1) context += "~" + std::to_string(n);
    out.push_back({context, st.name, st.args[k - 1], st.argBegin[k - 1], st.line});
  }
  return out;
}

// The settings of the game that are shown text: the Reversi opponent's
// comment lines (RUMO.INI's COMMENTnn or the built-in ones).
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

int Extract(const std::vector<std::string>& args) {
  Input in;
  if (!ParseArgs(args, false, in)) {
    std::fprintf(stderr, "usage: voktool text extract script.chs [-o game.pot] [--key KEY]\n");
    return 2;
  }
  if (in.output.empty()) in.output = "game.pot";
  std::string source, text;
  std::vector<script::LabelRecord> labels;
  if (int rc = ReadScriptSource("extract", in, source, labels, text)) return rc;
  const std::string ref = fs::path(in.script).filename().string();
  std::vector<PoEntry> entries;
  for (const ShownText& t : FindShownTexts(source)) {
    PoEntry e;
    e.context = t.context;
    e.id = t.text;
    e.references.emplace_back(ref, static_cast<size_t>(t.line));
    e.extractedComment = WhatTheTextIs(t.command);
    entries.push_back(std::move(e));
  }
  const size_t scriptEntries = entries.size();
  for (const SettingText& s : CommentLines(IniBeside(in.script))) {
    PoEntry e;
    e.context = s.key;
    e.id = s.text;
    e.references.emplace_back("RUMO.INI", static_cast<size_t>(-1));
    e.extractedComment = "A line the Reversi opponent says, at most 99 bytes in code page 936";
    entries.push_back(std::move(e));
  }
  OutputFile pot;
  if (!pot.Begin(in.output)) return 1;
  if (!WritePoFile(pot, entries) || !pot.Commit()) return 1;
  std::printf("%s: %zu texts of the script, %zu of the settings\n", in.output.c_str(),
              scriptEntries, entries.size() - scriptEntries);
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
  // Replaced from the end, so that the offsets before stay right.
  std::vector<ShownText> texts = FindShownTexts(source);
  Progress progress("text apply", texts.size());
  std::string out = source;
  for (size_t i = texts.size(); i-- > 0;) {
    progress.Update(texts.size() - i);
    const ShownText& t = texts[i];
    auto it = byContext.find(t.context);
    if (it == byContext.end() || it->second->str.empty() || it->second->fuzzy) continue;
    const PoEntry& e = *it->second;
    const std::string where = Where(in, poText, t.context);
    if (e.id != t.text) {
      std::fprintf(stderr,
                   "%swarning: the entry's msgid is not the text of the script there (line %d); "
                   "the script's text is kept\n",
                   where.c_str(), t.line);
      ++stale;
      continue;
    }
    std::string translation = e.str;
    const bool message = t.command != "ST";
    if (message && in.fullwidth) script::ScanMessageText(e.str, &translation);
    if (std::string c = MissingCharacter(translation); !c.empty()) {
      std::fprintf(stderr, "%serror: the character '%s' has no encoding in code page 936\n",
                   where.c_str(), Printable(c).c_str());
      ++errors;
      continue;
    }
    if (translation.find(')') != std::string::npos) {
      std::fprintf(stderr,
                   "%serror: ')' would end the text of %s early; write the full-width '）'%s\n",
                   where.c_str(), t.command.c_str(), message ? " or use --fullwidth" : "");
      ++errors;
      continue;
    }
    if (message && !in.fullwidth) {
      if (size_t at = script::ScanMessageText(translation); at != std::string::npos) {
        std::fprintf(stderr,
                     "%swarning: the single-byte character '%s' is read together with the byte "
                     "after it as one character; use full-width characters or --fullwidth\n",
                     where.c_str(), Printable(translation.substr(at, 1)).c_str());
      }
    }
    if (t.command == "CPL" && translation.find('\n') != std::string::npos) {
      std::fprintf(stderr, "%swarning: a line break ends the line of CPL there\n", where.c_str());
    }
    if (t.command == "ST") {
      std::string bytes;
      platform::FromUtf8(CodePage::Cp936, translation, bytes);
      if (bytes.size() > kCaptionMaxBytes) {
        std::fprintf(stderr, "%swarning: the caption has %zu bytes; the save pages keep 127\n",
                     where.c_str(), bytes.size());
      }
    }
    out.replace(t.begin, t.text.size(), translation);
    ++translatedScript;
  }
  progress.Finish();

  // The comment lines go into a RUMO.INI beside the new script.
  const std::string ini = IniBeside(in.script);
  std::string iniText;
  if (!ini.empty()) platform::ReadWholeFile(ini, iniText);
  bool iniChanged = false;
  for (const SettingText& s : CommentLines(ini)) {
    auto it = byContext.find(s.key);
    if (it == byContext.end() || it->second->str.empty() || it->second->fuzzy) continue;
    const std::string where = Where(in, poText, s.key);
    const std::string& value = it->second->str;
    std::string bytes;
    if (std::string c = MissingCharacter(value); !c.empty()) {
      std::fprintf(stderr, "%serror: the character '%s' has no encoding in code page 936\n",
                   where.c_str(), Printable(c).c_str());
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
                 "voktool text apply: the comment lines would overwrite the original %s; "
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
  std::printf("%s: %zu of %zu texts translated", in.output.c_str(), translatedScript, texts.size());
  if (stale > 0) std::printf(", %zu entries no longer match", stale);
  if (translatedSettings > 0) std::printf(", %zu comment lines in RUMO.INI", translatedSettings);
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
