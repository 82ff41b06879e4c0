/*
 * Answers an editor's JSON-RPC messages about script chapters with diagnostics, completion, hover,
 * label navigation and symbols. Handle checks a message and the server's state, Dispatch picks the
 * work by method name, and the handlers read the open texts in documents_. Work that concerns
 * labels or problems goes through ScriptOf, which joins the chapters anew, LabelSpans, which finds
 * label names as byte spans, and ScriptPlaces, which turns joined offsets back into a chapter and
 * position. An "initialize" must come before other work, and after "shutdown" just "exit" is still
 * taken.
 */
#include "lsp_server.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "game_build.h"
#include "game_check.h"
#include "platform/files.h"
#include "script/commands.h"
#include "script/script_compiler.h"

namespace vok::tool::lsp {
namespace {

namespace fs = std::filesystem;
using script::SourceStatement;

// JSON-RPC's and the protocol's error codes.
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;

// Diagnostic severities and symbol and completion kinds of the protocol.
constexpr int kError = 1;
constexpr int kWarning = 2;
constexpr int kSymbolNamespace = 3;
constexpr int kCompletionFunction = 3;
constexpr int kCompletionReference = 18;
constexpr int kSnippetFormat = 2;

// The length of the UTF-8 sequence that starts with `lead` (1 for a byte
// that starts none, so that damaged text still moves on).
size_t SequenceLength(unsigned char lead) {
  // Bytes from 0xF8 up fall through to the next line and give 1 there, as do continuation bytes
  // (0x80 to 0xBF) at the end, so a loop that adds this length moves on by at least one byte.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Line starts of a text, and the protocol's positions in it: lines from 0,
// characters in UTF-16 code units.
class TextIndex {
 public:
  explicit TextIndex(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') starts_.push_back(i + 1);
    }
  }
  int LineOf(size_t offset) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return static_cast<int>(it - starts_.begin()) - 1;
  }
  // UTF-16 units from the start of `line` to byte `offset` in it.
  int Utf16Column(int line, size_t offset) const {
    // The offset must lie in `line`, as the loop doesn't stop at the line's end. A 4-byte sequence
    // is a surrogate pair in UTF-16 and counts 2, shorter ones count 1: after a 2-byte and a
    // 4-byte character the column is 3, at byte 6.
    int units = 0;
    for (size_t i = LineStart(line); i < offset && i < text_.size();) {
      const size_t n = SequenceLength(static_cast<unsigned char>(text_[i]));
      units += n == 4 ? 2 : 1;
      i += n;
    }
    return units;
  }
  // The byte offset of the `column`th character (from 1) of `line`.
  size_t OffsetOfCharacter(int line, int column) const {
    // Counts whole characters, not UTF-16 units, unlike OffsetOfPosition. A column of 1 or less
    // gives the line's start.
    size_t i = LineStart(line);
    for (int c = 1; c < column && i < LineEnd(line); ++c) {
      i += SequenceLength(static_cast<unsigned char>(text_[i]));
    }
    // A damaged sequence just before the line break can carry i past it, so the result is cut back
    // to the line's end.
    return std::min(i, LineEnd(line));
  }
  // The byte offset of a protocol position, kept inside its line.
  size_t OffsetOfPosition(int line, int64_t utf16) const {
    // A position inside a surrogate pair moves on to the end of that character: with utf16 = 1 on
    // a 4-byte character, units jumps from 0 to 2 and the offset is 4. A negative value gives the
    // line's start.
    size_t i = LineStart(line);
    for (int64_t units = 0; units < utf16 && i < LineEnd(line);) {
      const size_t n = SequenceLength(static_cast<unsigned char>(text_[i]));
      units += n == 4 ? 2 : 1;
      i += n;
    }
    return std::min(i, LineEnd(line));
  }
  int Lines() const { return static_cast<int>(starts_.size()); }
  size_t LineStart(int line) const {
    if (line < 0) return 0;
    return line < Lines() ? starts_[static_cast<size_t>(line)] : text_.size();
  }
  // The end is the offset of the '\n', which is not part of the line; a '\r' before it still is.
  // The last line ends with the text.
  size_t LineEnd(int line) const {
    if (line + 1 < Lines() && line >= 0) return starts_[static_cast<size_t>(line) + 1] - 1;
    return text_.size();
  }

 private:
  std::string_view text_;
  std::vector<size_t> starts_;
};

// A file: URI and the path it names; "" for a URI of another kind.
std::string PathOfUri(const std::string& uri) {
  if (uri.rfind("file://", 0) != 0) return "";
  std::string path;
  for (size_t i = 7; i < uri.size(); ++i) {
    auto hex = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if (uri[i] == '%' && i + 2 < uri.size() && hex(uri[i + 1]) >= 0 && hex(uri[i + 2]) >= 0) {
      const char c = static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2]));
      if (c == '\0') return "";  // no file has that name
      path += c;
      i += 2;
    } else {
      path += uri[i];
    }
  }
  if (path.empty() || path[0] != '/') return "";  // file://host/... is no local file
  // The normal form makes "/a/../b" and "/b" one path, which ScriptOf needs when it looks chapters
  // up by path.
  return fs::path(path).lexically_normal().string();
}

// Escapes bytes, not characters: a two-byte UTF-8 letter C3 A9 becomes "%C3%A9". The loop variable
// must be unsigned, or c >> 4 would be a negative index for bytes from 0x80 up. An editor may
// spell the same path otherwise, so compare paths rather than these URIs.
std::string UriOfPath(const std::string& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

// The JSON library makes an object of a braced list when each element is a pair that starts with a
// string; the messages in this file are built that way.
Json Position(int line, int character) { return {{"line", line}, {"character", character}}; }
Json Range(const Json& start, const Json& end) { return {{"start", start}, {"end", end}}; }

// A document and the script it is part of: the chapters of its game's
// script/ folder joined as the build joins them (the open documents as
// the editor holds them), or the document alone. The parts' files are the
// chapters' URIs.
struct Script {
  JoinedScript joined;
  std::optional<GameFiles> game;  // when a RUMO.INI lies at or above the document
};

// The RUMO.INI of the game a source file belongs to: beside it, or up to
// two folders up (GAME/source/script/chapter.txt).
std::string GameIniAbove(const fs::path& file) {
  fs::path dir = file.parent_path();
  // Looks in three folders: for GAME/source/script/chapter.txt these are source/script, source and
  // GAME.
  for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
    const std::string ini = platform::ResolveExisting((dir / "RUMO.INI").string());
    if (!ini.empty()) return ini;
    // The root's parent is the root itself, so going on would look there again.
    if (dir == dir.root_path()) break;
  }
  return "";
}

// Builds the script around one document. Chapters are named by the URI the editor uses when they
// are open, and by UriOfPath otherwise, so that results can be matched with the keys of `open`.
Script ScriptOf(const std::string& uri, const std::map<std::string, std::string>& open) {
  Script s;
  const std::string path = PathOfUri(uri);
  std::map<std::string, std::string> openByPath;  // path -> uri
  for (const auto& [openUri, text] : open) {
    // Open documents that are no local file have no path and are left out here; one of them can
    // still be a script by itself, through the last branch below.
    if (std::string p = PathOfUri(openUri); !p.empty()) openByPath[p] = openUri;
  }
  auto add = [&](const std::string& chapterUri, const std::string& file) {
    std::string text;
    // The editor's text goes before the file on disk, which may lack the latest edits.
    if (auto it = open.find(chapterUri); it != open.end()) {
      text = it->second;
    } else {
      platform::ReadWholeFile(file, text);
    }
    AppendChapter(s.joined, chapterUri, std::move(text));
  };
  const fs::path p(path);
  if (!path.empty() && p.parent_path().filename() == "script" && p.extension() == ".txt") {
    std::vector<fs::path> chapters = TextFilesOf(p.parent_path());
    for (const auto& [openPath, openUri] : openByPath) {
      // Chapters not saved yet.
      if (fs::path(openPath).parent_path() == p.parent_path() &&
          fs::path(openPath).extension() == ".txt" &&
          std::find(chapters.begin(), chapters.end(), fs::path(openPath)) == chapters.end()) {
        chapters.push_back(openPath);
      }
    }
    // The chapters are joined in path order, so unsaved ones appended above must be sorted into
    // their place before the joining starts.
    std::sort(chapters.begin(), chapters.end());
    for (const fs::path& c : chapters) {
      const std::string file = c.lexically_normal().string();
      auto it = openByPath.find(file);
      add(it != openByPath.end() ? it->second : UriOfPath(file), file);
    }
  } else {
    // A document outside a script folder, or without a path, is the whole script; if it is open,
    // its text comes from `open` and no file is read.
    add(uri, path);
  }
  if (!path.empty()) {
    if (const std::string ini = GameIniAbove(p); !ini.empty()) s.game = LocateGameFiles(ini, "");
  }
  return s;
}

// Places in a script's joined text as the protocol gives them.
class ScriptPlaces {
 public:
  // Holds a reference to the script and an index that views its text, so the Script must outlive
  // this object and keep its text.
  explicit ScriptPlaces(const Script& s) : s_(s), index_(s.joined.text) {}
  const TextIndex& Index() const { return index_; }
  // The joined line (from 0) of line `line` (from 0) of a chapter; -1
  // when the script has no such chapter.
  int JoinedLine(const std::string& uri, int64_t line) const {
    const auto& parts = s_.joined.parts;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (parts[i].file != uri) continue;
      const int64_t last = i + 1 < parts.size() ? parts[i + 1].firstLine - 2 : index_.Lines() - 1;
      return static_cast<int>(std::clamp<int64_t>(
          parts[i].firstLine - 1 + line, parts[i].firstLine - 1, std::max<int64_t>(last, 0)));
    }
    return -1;
  }
  // The byte offset of a protocol position in a chapter, or npos.
  size_t OffsetOf(const std::string& uri, const Json& position) const {
    // A missing or wrongly typed member throws a JSON exception, which Handle turns into an
    // "invalid parameters" error.
    const int line = JoinedLine(uri, position.at("line").get<int64_t>());
    if (line < 0) return std::string::npos;
    return index_.OffsetOfPosition(line, position.at("character").get<int64_t>());
  }
  // The chapter and protocol position of a byte offset of the joined text.
  std::pair<std::string, Json> PositionOf(size_t offset) const {
    const int line = index_.LineOf(offset);
    // Parts begin at line starts, so just the line number has to be translated; the column is the
    // same in the chapter as in the joined text and is measured there.
    const script::SourcePlace place = script::LocateInParts(s_.joined.parts, line + 1, 1);
    return {place.file, Position(place.line - 1, index_.Utf16Column(line, offset))};
  }
  Json Location(size_t begin, size_t end) const {
    // The range carries one URI, that of its start, so both ends must lie in the same chapter.
    auto [uri, start] = PositionOf(begin);
    return {{"uri", uri}, {"range", Range(start, PositionOf(end).second)}};
  }

 private:
  const Script& s_;
  TextIndex index_;
};

// The byte span of a label's name in the joined text, at a mark or a jump.
struct LabelSpan {
  std::string name;
  size_t begin = 0;
  size_t end = 0;
  bool mark = false;
};
// Lists marks and jumps together in the order ListStatements gives them. Definition relies on that
// order to find the first mark of a name.
std::vector<LabelSpan> LabelSpans(std::string_view text) {
  std::vector<LabelSpan> spans;
  for (const SourceStatement& st : script::ListStatements(text)) {
    if (st.kind == SourceStatement::Kind::LabelMark) {
      // A mark starts with '&', which the name doesn't include: for "&END&" at offset 10 the span
      // is 11 to 14.
      spans.push_back({st.name, st.begin + 1, st.begin + 1 + st.name.size(), true});
    } else if (st.kind == SourceStatement::Kind::Command) {
      const int k = LabelArgumentOf(st.name);
      // k counts arguments from 1, and a value below 1 means the command takes no label. A jump
      // still being typed may have fewer arguments than k and gives no span.
      if (k > 0 && k <= static_cast<int>(st.args.size())) {
        const size_t at = st.argBegin[static_cast<size_t>(k) - 1];
        spans.push_back({st.args[static_cast<size_t>(k) - 1], at,
                         at + st.args[static_cast<size_t>(k) - 1].size(), false});
      }
    }
  }
  return spans;
}

}  // namespace

// Reads the sections headed by "#### `NAME(args)`" into a map by command name. Other lines that
// start with '#' end a section, and text outside a section is skipped.
std::map<std::string, CommandDoc> ReadManualSections(const std::string& manual) {
  std::map<std::string, CommandDoc> out;
  std::istringstream lines(manual);
  CommandDoc* current = nullptr;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("#### `", 0) == 0 && line.size() > 7 && line.back() == '`') {
      // Cuts the 6 characters "#### `" and the closing backtick: "#### `SJ(L)`" has 12 characters,
      // and substr(6, 5) gives "SJ(L)".
      const std::string head = line.substr(6, line.size() - 7);
      const size_t open = head.find('(');
      // A head without '(' is the name as a whole. The pointer stays valid while more sections are
      // added, as a std::map doesn't move its elements.
      current = &out[head.substr(0, open)];
      current->signature = head;
      if (open != std::string::npos && head.back() == ')') {
        std::istringstream names(head.substr(open + 1, head.size() - open - 2));
        for (std::string name; std::getline(names, name, ',');) {
          // For a name of blanks alone the search gives npos, and erase then empties it, so the
          // check below drops it.
          name.erase(0, name.find_first_not_of(' '));
          if (!name.empty()) current->argNames.push_back(name);
        }
      }
    } else if (line.rfind('#', 0) == 0) {
      // Text after a different heading must not be added to the last command's section.
      current = nullptr;
    } else if (current && !(current->text.empty() && line.empty())) {
      current->text += line + "\n";
    }
  }
  for (auto& [name, doc] : out) {
    while (!doc.text.empty() && doc.text.back() == '\n') doc.text.pop_back();
  }
  return out;
}

namespace {

Json Diagnostic(const Json& range, int severity, const std::string& source,
                const std::string& message) {
  return {{"range", range}, {"severity", severity}, {"source", source}, {"message", message}};
}

// The range of a message at joined line `line` (from 0), character
// `column` (from 1): the word that starts there.
Json MessageRange(const TextIndex& index, std::string_view text, int line, int column) {
  // The column counts characters from 1; a message with column 0 is taken to mean the start of the
  // line.
  const size_t begin = index.OffsetOfCharacter(line, std::max(column, 1));
  size_t end = begin;
  while (end < index.LineEnd(line) && text[end] != ' ' && text[end] != '\t' && text[end] != '\r') {
    ++end;
  }
  // On a blank the loop above stops at once; one character is taken so that there is something to
  // mark. At the line's end the range stays empty.
  if (end == begin && end < index.LineEnd(line)) ++end;
  return Range(Position(0, index.Utf16Column(line, begin)),
               Position(0, index.Utf16Column(line, end)));
}

}  // namespace

// Compiles and checks the whole joined script, not just the document that changed, because an edit
// in one chapter can make or mend problems in another. Messages are gathered by chapter first and
// then sent for those that are open.
void Server::PublishDiagnostics(const std::string& uri, std::vector<Json>& out) {
  const Script s = ScriptOf(uri, documents_);
  const ScriptPlaces places(s);
  const std::string& text = s.joined.text;
  std::map<std::string, Json> byUri;
  // Each chapter starts with an empty list, so one without problems still sends a message; the
  // editor then drops the marks it showed before.
  for (const script::SourcePart& p : s.joined.parts) byUri[p.file] = Json::array();
  std::vector<Json> everywhere;  // of the whole script
  auto add = [&](const std::string& file, int fileLine, int column, int severity,
                 const std::string& source, const std::string& message) {
    // A message without a place can't be put at a line; it is kept for the top of each open
    // chapter.
    if (file.empty() || fileLine <= 0) {
      everywhere.push_back(
          Diagnostic(Range(Position(0, 0), Position(0, 0)), severity, source, message));
      return;
    }
    const int line = places.JoinedLine(file, fileLine - 1);
    if (line < 0) return;
    Json range = MessageRange(places.Index(), text, line, column);
    // The columns were measured on the joined line and hold for the chapter too; the line becomes
    // the chapter's, counted from 0.
    range["start"]["line"] = range["end"]["line"] = fileLine - 1;
    byUri[file].push_back(Diagnostic(range, severity, source, message));
  };
  const script::CompileResult r = script::CompileScript(text, {}, s.joined.parts);
  for (const auto& m : r.errors) add(m.file, m.line, m.column, kError, "voktool script", m.text);
  for (const auto& m : r.warnings)
    add(m.file, m.line, m.column, kWarning, "voktool script", m.text);
  // The compiler already names a jump to a label without a mark, at the
  // label: the check is left the pictures and sounds.
  std::set<std::string> labels;
  // Names at jumps go in along with those at marks, so each label that a jump names counts as
  // known in the check.
  for (const LabelSpan& sp : LabelSpans(text)) labels.insert(sp.name);
  // Without a RUMO.INI there are no game files to check against, and a null pointer is passed.
  const StatementCheck check = CheckStatements(text, labels, s.game ? &*s.game : nullptr);
  for (const StatementProblem& p : check.problems) {
    const script::SourcePlace place = script::LocateInParts(s.joined.parts, p.line, p.column);
    add(place.file, place.line, place.column, kError, "voktool check", p.text);
  }
  for (auto& [file, list] : byUri) {
    // Chapters read from disk take part in the compilation but get no message of their own.
    if (!documents_.count(file)) continue;
    for (const Json& d : everywhere) list.push_back(d);
    out.push_back({{"jsonrpc", "2.0"},
                   {"method", "textDocument/publishDiagnostics"},
                   {"params", {{"uri", file}, {"diagnostics", list}}}});
  }
}

namespace {

// The command whose label argument the text before the cursor is in
// ("SJ(", "RICJ(R10,=,1,"), or "".
std::string JumpBeforeCursor(std::string_view before) {
  // Takes the last '(' of the text, provided no ')' closes it, and the run of capitals before it
  // as the command's name.
  const size_t open = before.rfind('(');
  if (open == std::string_view::npos || before.find(')', open) != std::string_view::npos) {
    return "";
  }
  size_t start = open;
  while (start > 0 && before[start - 1] >= 'A' && before[start - 1] <= 'Z') --start;
  const std::string name(before.substr(start, open - start));
  const auto commas = std::count(before.begin() + static_cast<long>(open), before.end(), ',');
  // The argument the cursor is in is the number of commas plus one: "RICJ(R10,=,1," has 3, so the
  // cursor is in argument 4. The sum is at least 1 and so can't match a command without a label
  // argument.
  return LabelArgumentOf(name) == commas + 1 ? name : "";
}

}  // namespace

// Offers either labels or commands, never both. A document that isn't open gets the commands.
Json Server::Completion(const Json& params) const {
  Json items = Json::array();
  // In a jump's label argument: the labels the script marks.
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  if (auto it = documents_.find(uri); it != documents_.end()) {
    const TextIndex index(it->second);
    const int line = static_cast<int>(
        std::clamp<int64_t>(params.at("position").at("line").get<int64_t>(), 0, index.Lines() - 1));
    const size_t at =
        index.OffsetOfPosition(line, params.at("position").at("character").get<int64_t>());
    // The search for an open jump sees just the cursor's line, up to the cursor.
    const size_t from = index.LineStart(line);
    if (!JumpBeforeCursor(std::string_view(it->second).substr(from, at - from)).empty()) {
      // The labels come from all chapters of the script, since a jump may lead into another one. A
      // label marked twice is offered once.
      const Script s = ScriptOf(uri, documents_);
      std::set<std::string> seen;
      for (const LabelSpan& sp : LabelSpans(s.joined.text)) {
        if (sp.mark && seen.insert(sp.name).second) {
          items.push_back({{"label", sp.name}, {"kind", kCompletionReference}});
        }
      }
      // Returns even when the list is empty: commands would be of no use in a label argument.
      return {{"isIncomplete", false}, {"items", items}};
    }
  }
  for (const script::CommandRow& row : script::CommandRows()) {
    Json item = {{"label", row.name}, {"kind", kCompletionFunction}};
    const auto doc = manual_.find(row.name);
    std::string insert = row.name;
    // Commands without a handler are inserted as the bare name, without brackets.
    if (row.handler) {
      insert += "(";
      for (int k = 1; k <= row.args; ++k) {
        const bool named =
            doc != manual_.end() && static_cast<size_t>(k) <= doc->second.argNames.size();
        // Each argument becomes a numbered placeholder that the editor steps through. A command X
        // with 2 arguments and no manual entry gives "X(${1:arg1},${2:arg2})".
        insert +=
            "${" + std::to_string(k) + ":" +
            (named ? doc->second.argNames[static_cast<size_t>(k) - 1] : "arg" + std::to_string(k)) +
            "}" + (k < row.args ? "," : "");
      }
      insert += ")";
    }
    item["insertText"] = insert;
    // Without this format the editor would insert the "${1:" marks as plain text.
    item["insertTextFormat"] = kSnippetFormat;
    item["detail"] = doc != manual_.end()
                         ? doc->second.signature
                         : std::string(row.name) + ": " + std::to_string(row.args) + " arguments";
    if (doc != manual_.end()) {
      item["documentation"] = {{"kind", "markdown"}, {"value", doc->second.text}};
    }
    items.push_back(item);
  }
  return {{"isIncomplete", false}, {"items", items}};
}

// Works on the open document alone, as a command's meaning doesn't depend on the other chapters;
// its lines and columns need no translation. A null result tells the editor that there is nothing
// to show.
Json Server::Hover(const Json& params) const {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  auto it = documents_.find(uri);
  if (it == documents_.end()) return nullptr;
  const std::string& text = it->second;
  const TextIndex index(text);
  const int line = static_cast<int>(
      std::clamp<int64_t>(params.at("position").at("line").get<int64_t>(), 0, index.Lines() - 1));
  const size_t at =
      index.OffsetOfPosition(line, params.at("position").at("character").get<int64_t>());
  auto isNameChar = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  // Grows the word both ways from the cursor, so a cursor just behind the last letter still finds
  // it. The bounds keep it within the line.
  size_t begin = at, end = at;
  while (begin > index.LineStart(line) && isNameChar(text[begin - 1])) --begin;
  while (end < index.LineEnd(line) && isNameChar(text[end])) ++end;
  const std::string word = text.substr(begin, end - begin);
  // A negative argument count marks a word that is no command.
  if (word.empty() || script::CommandArgCount(word.c_str()) < 0) return nullptr;
  std::string value;
  if (auto doc = manual_.find(word); doc != manual_.end()) {
    value = "**`" + doc->second.signature + "`**\n\n" + doc->second.text;
  } else {
    value =
        "`" + word + "`: " + std::to_string(script::CommandArgCount(word.c_str())) + " arguments";
  }
  return {{"contents", {{"kind", "markdown"}, {"value", value}}},
          {"range", Range(Position(line, index.Utf16Column(line, begin)),
                          Position(line, index.Utf16Column(line, end)))}};
}

namespace {

// The label named at a position: at a mark or at a jump's label argument.
std::optional<std::string> LabelAt(const std::vector<LabelSpan>& spans, size_t offset) {
  for (const LabelSpan& sp : spans) {
    // The end is included, so that a cursor right behind the name's last character still names the
    // label.
    if (offset >= sp.begin && offset <= sp.end) return sp.name;
  }
  return std::nullopt;
}

}  // namespace

// Works from a mark as well as from a jump, and the place it returns may be in another chapter
// than the request.
Json Server::Definition(const Json& params) const {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const Script s = ScriptOf(uri, documents_);
  const ScriptPlaces places(s);
  const size_t at = places.OffsetOf(uri, params.at("position"));
  if (at == std::string::npos) return nullptr;
  const std::vector<LabelSpan> spans = LabelSpans(s.joined.text);
  const std::optional<std::string> name = LabelAt(spans, at);
  if (!name) return nullptr;
  // The first mark of a name is the one the label table keeps.
  for (const LabelSpan& sp : spans) {
    if (sp.mark && sp.name == *name) return places.Location(sp.begin, sp.end);
  }
  return nullptr;
}

// Where the cursor is on no label the answer is an empty list, while Definition answers null.
Json Server::References(const Json& params) const {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const Script s = ScriptOf(uri, documents_);
  const ScriptPlaces places(s);
  const size_t at = places.OffsetOf(uri, params.at("position"));
  Json out = Json::array();
  if (at == std::string::npos) return out;
  const std::vector<LabelSpan> spans = LabelSpans(s.joined.text);
  const std::optional<std::string> name = LabelAt(spans, at);
  if (!name) return out;
  // Marks are left out unless the request asks for declarations; jumps are listed either way.
  const bool withMark =
      params.contains("context") && params["context"].value("includeDeclaration", false);
  for (const LabelSpan& sp : spans) {
    if (sp.name == *name && (!sp.mark || withMark))
      out.push_back(places.Location(sp.begin, sp.end));
  }
  return out;
}

// Goes through the labels of the whole script and keeps those whose mark lies in the requested
// document.
Json Server::DocumentSymbols(const Json& params) const {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const Script s = ScriptOf(uri, documents_);
  const ScriptPlaces places(s);
  Json out = Json::array();
  for (const LabelSpan& sp : LabelSpans(s.joined.text)) {
    if (!sp.mark) continue;
    // The whole mark, '&' to '&'.
    const Json whole = places.Location(sp.begin - 1, sp.end + 1);
    if (whole["uri"] != uri) continue;
    out.push_back({{"name", sp.name},
                   {"kind", kSymbolNamespace},
                   {"range", whole["range"]},
                   {"selectionRange", places.Location(sp.begin, sp.end)["range"]}});
  }
  return out;
}

// Returns the messages to send, in order. A message without a usable id is a notification: its
// errors stay silent once the method is known to be a string.
std::vector<Json> Server::Handle(const Json& message) {
  std::vector<Json> out;
  const bool isObject = message.is_object();
  const bool hasId = isObject && message.contains("id") &&
                     (message["id"].is_number_integer() || message["id"].is_string());
  // An error about a message whose id can't be read is sent with a null id, as JSON-RPC asks.
  const Json id = hasId ? message["id"] : Json(nullptr);
  auto error = [&](int code, const std::string& text) {
    out.push_back({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}});
  };
  if (!isObject || !message.contains("method") || !message["method"].is_string()) {
    // A response from the editor to a request of ours needs no answer.
    if (!(isObject && message.contains("id") &&
          (message.contains("result") || message.contains("error")))) {
      error(kInvalidRequest, "not a JSON-RPC request or notification");
    }
    return out;
  }
  const std::string method = message["method"].get<std::string>();
  const Json params = message.contains("params") ? message["params"] : Json::object();
  if (!initialized_ && method != "initialize" && method != "exit") {
    if (hasId) error(kServerNotInitialized, "the server is not initialized yet");
    return out;
  }
  if (shutdown_ && method != "exit") {
    if (hasId) error(kInvalidRequest, "the server is shut down");
    return out;
  }
  try {
    Json result = Dispatch(method, params, out);
    // A discarded value is Dispatch's sign for an unknown method; null can't serve for that, as it
    // is a valid result.
    if (result.is_discarded()) {
      if (hasId) error(kMethodNotFound, "unknown method " + method);
    } else if (hasId) {
      // Dispatch may already have put notifications into `out`; the response goes in front of
      // them.
      out.insert(out.begin(), Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
    }
  } catch (const Json::exception& e) {
    // Drops notifications gathered before the exception, so that a failed request is answered by
    // the error alone.
    out.clear();
    if (hasId) error(kInvalidParams, std::string("invalid parameters: ") + e.what());
  }
  return out;
}

// Returns the result for the response, null when there is nothing to say. Notifications such as
// diagnostics go to `out` instead, and changes to the server's state are made here.
Json Server::Dispatch(const std::string& method, const Json& params, std::vector<Json>& out) {
  if (method == "initialize") {
    initialized_ = true;
    return {{"capabilities",
             {{"textDocumentSync", {{"openClose", true}, {"change", 1}}},
              {"completionProvider", Json::object()},
              {"hoverProvider", true},
              {"definitionProvider", true},
              {"referencesProvider", true},
              {"documentSymbolProvider", true}}},
            {"serverInfo", {{"name", "voktool lsp"}, {"version", VOK_VERSION}}}};
  }
  if (method == "initialized") return nullptr;
  if (method == "shutdown") {
    shutdown_ = true;
    return nullptr;
  }
  if (method == "exit") {
    // Just sets a flag; the process isn't ended here.
    exit_ = true;
    return nullptr;
  }
  if (method == "textDocument/didOpen") {
    const Json& doc = params.at("textDocument");
    const std::string uri = doc.at("uri").get<std::string>();
    // The right side is evaluated first, so a missing "text" throws before an entry for the
    // document is created.
    documents_[uri] = doc.at("text").get<std::string>();
    PublishDiagnostics(uri, out);
    return nullptr;
  }
  if (method == "textDocument/didChange") {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const Json& changes = params.at("contentChanges");
    // Whole documents only (the sync kind the server asks for).
    if (!documents_.count(uri) || !changes.is_array() || changes.empty()) return nullptr;
    // Each change holds a full text, so the last one is the final state and the earlier ones can
    // be passed over.
    documents_[uri] = changes.back().at("text").get<std::string>();
    PublishDiagnostics(uri, out);
    return nullptr;
  }
  if (method == "textDocument/didClose") {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    if (documents_.erase(uri)) {
      // An empty list takes the closed document's marks off the editor's display. Closing one that
      // wasn't open sends nothing.
      out.push_back({{"jsonrpc", "2.0"},
                     {"method", "textDocument/publishDiagnostics"},
                     {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
    }
    return nullptr;
  }
  if (method == "textDocument/completion") return Completion(params);
  if (method == "textDocument/hover") return Hover(params);
  if (method == "textDocument/definition") return Definition(params);
  if (method == "textDocument/references") return References(params);
  if (method == "textDocument/documentSymbol") return DocumentSymbols(params);
  return Json(Json::value_t::discarded);
}

}  // namespace vok::tool::lsp
