#include "script/script_compiler.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "formats/text.h"
#include "script/commands.h"

namespace vok::script {
namespace {

using formats::CodePage;

constexpr size_t kMaxToken = kTokenBufferSize - 1;  // a token and its NUL fill the buffer
constexpr size_t kMaxLabelName = 127;               // what labelName (128 bytes) holds
constexpr size_t kMaxErrors = 20;                   // for a foreign file, the first ones say enough

enum class TokenKind { Comment, LabelMark, Name, Argument, LabelArgument, Rest, EndMark };

struct Token {
  size_t begin;
  size_t end;
  TokenKind kind;
  bool closed;   // a stop byte ended it (not the end of the text)
  int argument;  // 1-based, for arguments
  std::string_view command;
};

bool IsLead(unsigned char b) { return b >= 0x81 && b <= 0xFC; }

// The interpreter's token read: bytes up to the first stop byte, which is
// consumed. With `leadAware` (script bytes) a double-byte lead takes the
// next byte with it, and only that trail byte is compared with the stops.
bool ReadTo(std::string_view s, size_t& pos, bool leadAware, char stop1, char stop2, size_t& end) {
  while (pos < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[pos]);
    if (leadAware && IsLead(b)) {
      if (++pos >= s.size()) break;
      b = static_cast<unsigned char>(s[pos]);
    }
    if (b == static_cast<unsigned char>(stop1) ||
        (stop2 != 0 && b == static_cast<unsigned char>(stop2))) {
      end = pos++;
      return true;
    }
    ++pos;
  }
  end = pos;
  return false;
}

// The number of arguments the interpreter reads for a command name, or 0
// for a name it does not carry out (a row without a handler, such as RCS).
int ArgumentsOf(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  for (const CommandRow& row : CommandRows()) {
    if (name == row.name) return row.handler ? row.args : 0;
  }
  return 0;
}

bool IsLabelArgument(std::string_view command, int argument) {
  return (command == "SJ" && argument == 1) || (command == "RICJ" && argument == 4) ||
         (command == "MC" && argument == 5);
}

// Splits a text with CR LF line ends into the tokens that the statement
// loop reads; every byte between tokens is one of the ASCII bytes of the
// statement structure.
std::vector<Token> SplitStatements(std::string_view s, bool leadAware) {
  std::vector<Token> out;
  size_t pos = 0;
  auto read = [&](TokenKind kind, char stop1, char stop2, int argument = 0,
                  std::string_view command = {}) {
    Token t{pos, pos, kind, false, argument, command};
    t.closed = ReadTo(s, pos, leadAware, stop1, stop2, t.end);
    out.push_back(t);
    return t;
  };
  while (pos < s.size()) {
    char b = s[pos];
    switch (b) {
      case '\t':
      case '\n':
      case '\r':
      case ' ': ++pos; break;
      case ';':
        ++pos;
        read(TokenKind::Comment, '\r', 0);
        break;
      case '&':
        ++pos;
        read(TokenKind::LabelMark, '&', 0);
        break;
      case '%':
        out.push_back({pos, pos, TokenKind::EndMark, true, 0, {}});
        ++pos;
        break;
      case '\0': ++pos; break;
      default: {
        Token name = read(TokenKind::Name, '(', '\r');
        std::string_view command = s.substr(name.begin, name.end - name.begin);
        command = command.substr(0, command.find('\0'));  // the interpreter compares C strings
        int n = name.closed ? ArgumentsOf(command) : 0;
        if (n == 0) {
          if (name.closed) read(TokenKind::Rest, '\r', 0, 0, command);
          break;
        }
        for (int k = 1; k <= n; ++k) {
          TokenKind kind =
              IsLabelArgument(command, k) ? TokenKind::LabelArgument : TokenKind::Argument;
          if (!read(kind, k < n ? ',' : ')', 0, k, command).closed) break;
        }
        break;
      }
    }
  }
  return out;
}

CodePage PageOf(TokenKind kind) {
  return kind == TokenKind::LabelMark || kind == TokenKind::LabelArgument ? CodePage::Cp932
                                                                          : CodePage::Cp936;
}

const char* PageName(CodePage cp) { return cp == CodePage::Cp932 ? "932" : "936"; }

bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Byte length of the code page's character that starts with `b`.
size_t CharLength(CodePage cp, unsigned char b) {
  if (cp == CodePage::Cp932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
  return b >= 0x81 && b <= 0xFE ? 2 : 1;
}

// The index (in characters) of the first character of `bytes` that the
// interpreter would split differently from the code page (a single byte in
// the lead range, such as half-width katakana, or a lead above 0xFC), or -1.
long FirstMisreadChar(CodePage cp, std::string_view bytes) {
  long index = 0;
  for (size_t i = 0; i < bytes.size(); ++index) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    size_t len = CharLength(cp, b);
    if ((len == 1) == IsLead(b)) return index;
    i += len;
  }
  return -1;
}

// Length of a valid UTF-8 sequence at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  size_t len;
  char32_t cp;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned char c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return len;
}

// Byte offset of the character with index `index` in UTF-8 text `s`.
size_t Utf8Advance(std::string_view s, long index) {
  size_t i = 0;
  for (long k = 0; k < index && i < s.size(); ++k) {
    size_t len = Utf8Length(s, i);
    i += len == 0 ? 1 : len;
  }
  return i;
}

// Line and column (in characters) of byte offsets in a text, and with the
// parts of a joined text, the file and line within it.
class LineMap {
 public:
  explicit LineMap(std::string_view s, const std::vector<SourcePart>* parts = nullptr)
      : s_(s), parts_(parts) {
    starts_.push_back(0);
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\n') starts_.push_back(i + 1);
    }
  }
  CompileMessage At(size_t offset, std::string text) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    size_t line = static_cast<size_t>(it - starts_.begin());
    size_t start = *(it - 1);
    int column = 1;
    for (size_t i = start; i < offset && i < s_.size(); ++i) {
      if ((static_cast<unsigned char>(s_[i]) & 0xC0) != 0x80) ++column;
    }
    CompileMessage m{static_cast<int>(line), column, std::move(text)};
    if (parts_ && !parts_->empty()) {
      SourcePlace p = LocateInParts(*parts_, m.line, m.column);
      m.file = std::move(p.file);
      m.line = p.line;
    }
    return m;
  }

 private:
  std::string_view s_;
  const std::vector<SourcePart>* parts_;
  std::vector<size_t> starts_;
};

std::string Quoted(std::string_view utf8) { return "'" + std::string(utf8) + "'"; }

std::string CharDescription(std::string_view utf8, size_t at) {
  size_t len = Utf8Length(utf8, at);
  return Quoted(utf8.substr(at, len == 0 ? 1 : len));
}

// The full-width form of a printable ASCII character in UTF-8 (U+3000 for
// the space, U+FF01 to U+FF5E for the rest).
std::string FullWidth(char c) {
  char32_t cp = c == ' ' ? 0x3000 : 0xFF01 + static_cast<char32_t>(c - '!');
  std::string out;
  out += static_cast<char>(0xE0 | (cp >> 12));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One argument-count warning per statement: the offset of the command
// name last warned about.
struct ArgumentCheck {
  size_t lastWarned = std::string::npos;
};

}  // namespace

SourcePlace LocateInParts(const std::vector<SourcePart>& parts, int line, int column) {
  auto after = std::upper_bound(parts.begin(), parts.end(), line,
                                [](int l, const SourcePart& p) { return l < p.firstLine; });
  if (after == parts.begin()) return {"", line, column};
  const SourcePart& p = *(after - 1);
  return {p.file, line - p.firstLine + 1, column};
}

bool IsMessageTextArgument(std::string_view command, int argument) {
  return (command == "CP" && argument == 1) || (command == "CPC" && argument == 4) ||
         (command == "CPL" && argument == 6);
}

size_t ScanMessageText(std::string_view u, std::string* fullwidth) {
  size_t first = std::string_view::npos;
  if (fullwidth) fullwidth->clear();
  for (size_t i = 0; i < u.size();) {
    const char c = u[i];
    size_t len = 1;
    if (static_cast<unsigned char>(c) >= 0x80) {
      len = Utf8Length(u, i);
      if (len == 0) len = 1;
    } else if (c == 'R' && i + 1 < u.size() && IsDigit(u[i + 1])) {
      // A register display: R and up to four digits.
      while (len < 5 && i + len < u.size() && IsDigit(u[i + len])) ++len;
    } else if (c != '\r' && c != '\n' && c != '\0' && c >= ' ' && c <= '~') {
      if (first == std::string_view::npos) first = i;
      if (fullwidth) {
        *fullwidth += FullWidth(c);
        ++i;
        continue;
      }
    }
    if (fullwidth) fullwidth->append(u.substr(i, len));
    i += len;
  }
  return first;
}

namespace {

// One compile: the text as the interpreter sees it, and what has been
// found in it so far.
class Compile {
 public:
  Compile(const std::string& t, const CompileOptions& options, const std::vector<SourcePart>& parts,
          CompileResult& r)
      : t_(t), lines_(t, &parts), options_(options), r_(r) {}

  // The source converted to CR LF line ends must be UTF-8 throughout.
  bool CheckSource(std::string_view source) {
    std::string_view t = t_;
    CompileResult& r = r_;
    const LineMap& lines = lines_;
    for (size_t i = 0; i < t.size();) {
      size_t len = Utf8Length(t, i);
      if (len == 0) {
        r.errors.push_back(lines.At(i, "the source is not valid UTF-8 here"));
        return false;
      }
      i += len;
    }
    if (size_t crlf = source.find("\r\n"); crlf != std::string_view::npos) {
      r.warnings.push_back(lines.At(t.find("\r\r\n"),
                                    "the source has CR LF line ends; each CR is kept, so these "
                                    "lines end in CR CR LF"));
    }
    return true;
  }

  // Every token in turn, and the text between tokens as it stands.
  void Translate() {
    size_t cursor = 0;
    for (const Token& tok : SplitStatements(t_, false)) {
      r_.text.append(t_, cursor, tok.begin - cursor);
      cursor = tok.end;
      TranslateToken(tok);
    }
    r_.text.append(t_, cursor, std::string::npos);
  }

  // What only the whole script shows.
  void CheckWhole() {
    CompileResult& r = r_;
    const LineMap& lines = lines_;
    const std::string& t = t_;
    for (const auto& [name, at] : jumps_) {
      if (!marks_.count(name)) {
        r.warnings.push_back(lines.At(
            at, "label " + Quoted(formats::ToUtf8(CodePage::Cp932, name)) + " has no label mark"));
      }
    }
    for (const char* name : kBuiltInLabels) {
      std::string bytes;
      formats::FromUtf8(CodePage::Cp932, name, bytes);
      if (!marks_.count(bytes)) {
        r.warnings.push_back({0, 0,
                              "the script has no label mark &" + std::string(name) +
                                  "&; the program jumps to it by itself"});
      }
    }
    if (!sawEnd_) {
      r.warnings.push_back(lines.At(t.size(),
                                    "no end-of-script mark '%': the interpreter runs "
                                    "past the end of the text"));
    }
    if (r.labels.size() > static_cast<size_t>(kLabelCount)) {
      r.errors.push_back({0, 0,
                          std::to_string(r.labels.size()) + " labels; the label table holds " +
                              std::to_string(kLabelCount)});
    }
    if (r.text.size() > kScriptTextSize) {
      r.errors.push_back({0, 0,
                          "the script text has " + std::to_string(r.text.size()) +
                              " bytes; at most " + std::to_string(kScriptTextSize) + " load"});
    }
  }

 private:
  // One token: its checks, then its bytes in the code page it is read in.
  void TranslateToken(const Token& tok) {
    CompileResult& r = r_;
    const LineMap& lines = lines_;
    const std::string& t = t_;
    std::string_view u(t.data() + tok.begin, tok.end - tok.begin);
    if (tok.kind == TokenKind::EndMark) {
      sawEnd_ = true;
      return;
    }
    if (!tok.closed) {
      switch (tok.kind) {
        case TokenKind::LabelMark:
          r.errors.push_back(lines.At(tok.begin - 1, "label mark not closed by '&'"));
          break;
        case TokenKind::Name:
          r.errors.push_back(
              lines.At(tok.begin, "the text ends inside the command name " + Quoted(u)));
          break;
        case TokenKind::Argument:
        case TokenKind::LabelArgument:
          r.errors.push_back(lines.At(tok.begin, "command " + Quoted(tok.command) +
                                                     " not closed: the text ends in argument " +
                                                     std::to_string(tok.argument)));
          break;
        default: break;  // a last comment or line without a line break
      }
    }
    if (tok.kind == TokenKind::Name && tok.closed && ArgumentsOf(u) == 0) {
      AddMistake(lines.At(
          tok.begin, u.empty()
                         ? std::string("a statement without a command name (the "
                                       "interpreter reports the rest of the line)")
                         : "unknown command " + Quoted(u) +
                               " (the interpreter reports it and skips the rest of the line)"));
    }

    const bool messageText =
        (tok.kind == TokenKind::Argument) && IsMessageTextArgument(tok.command, tok.argument);
    CheckArguments(tok, u, messageText);
    std::string converted;
    if (messageText) {
      const size_t single = ScanMessageText(u, options_.fullwidth ? &converted : nullptr);
      if (single != std::string_view::npos && !options_.fullwidth) {
        r.warnings.push_back(lines.At(
            tok.begin + single,
            "the single-byte character " + CharDescription(u, single) + " in the text of " +
                Quoted(tok.command) +
                " is read together with the byte after it as one double-byte character; write "
                "full-width characters or compile with --fullwidth"));
      }
    }

    std::string bytes;
    if (!Encode(tok, u, converted, bytes)) return;
    if (tok.kind == TokenKind::LabelMark && tok.closed) RecordLabel(tok, u, bytes);
    if (tok.kind == TokenKind::LabelArgument && tok.closed) jumps_.emplace_back(bytes, tok.begin);
    r.text += bytes;
  }

  // The token's bytes in the code page it is read in; false, reported,
  // when a character has no encoding there or the token is too long.
  bool Encode(const Token& tok, std::string_view u, const std::string& converted,
              std::string& bytes) {
    CompileResult& r = r_;
    const LineMap& lines = lines_;
    CodePage cp = PageOf(tok.kind);
    if (!converted.empty() && converted != u) {
      // Checked as written first, so that an error points into the source.
      if (!formats::FromUtf8(cp, u, bytes) || !formats::FromUtf8(cp, converted, bytes)) {
        size_t bad = 0;
        formats::FromUtf8(cp, u, bytes, &bad);
        r.errors.push_back(lines.At(tok.begin + bad, "the character " + CharDescription(u, bad) +
                                                         " has no encoding in code page " +
                                                         PageName(cp)));
        return false;
      }
    } else if (IsAscii(u)) {
      bytes.assign(u);
    } else {
      size_t bad = 0;
      if (!formats::FromUtf8(cp, u, bytes, &bad)) {
        r.errors.push_back(lines.At(tok.begin + bad, "the character " + CharDescription(u, bad) +
                                                         " has no encoding in code page " +
                                                         PageName(cp)));
        return false;
      }
      if (long bad = FirstMisreadChar(cp, bytes); bad >= 0) {
        size_t at = Utf8Advance(u, bad);
        r.errors.push_back(lines.At(tok.begin + at, "the character " + CharDescription(u, at) +
                                                        " cannot be used here: the interpreter "
                                                        "would read its byte as half of a pair"));
        return false;
      }
    }
    if (bytes.size() > kMaxToken) {
      r.errors.push_back(lines.At(tok.begin, "this token has " + std::to_string(bytes.size()) +
                                                 " bytes; the interpreter reads at most " +
                                                 std::to_string(kMaxToken)));
      return false;
    }
    return true;
  }

  // The interpreter reads exactly the row's number of arguments.
  void CheckArguments(const Token& tok, std::string_view u, bool messageText) {
    const LineMap& lines = lines_;
    const std::string& t = t_;
    if ((tok.kind == TokenKind::Argument || tok.kind == TokenKind::LabelArgument) && tok.closed &&
        argumentCheck_.lastWarned != static_cast<size_t>(tok.command.data() - t.data())) {
      // The interpreter reads exactly the table's number of arguments, so
      // a ')' or a line break inside an argument means too few, and a ','
      // inside the last (where it is no text) means too many.
      const int n = ArgumentsOf(tok.command);
      const bool last = tok.argument == n;
      const bool text = messageText || (tok.command == "ST" && tok.argument == 1);
      std::string problem;
      if (!text &&
          (u.find(')') != std::string_view::npos || u.find('\r') != std::string_view::npos)) {
        problem = "fewer: argument " + std::to_string(tok.argument) + " runs on past ')'";
      } else if (last && !text && u.find(',') != std::string_view::npos) {
        problem = "more: the last one reads " + Quoted(u);
      }
      if (!problem.empty()) {
        const size_t at = static_cast<size_t>(tok.command.data() - t.data());
        argumentCheck_.lastWarned = at;
        AddMistake(lines.At(at, "command " + Quoted(tok.command) + " reads " + std::to_string(n) +
                                    (n == 1 ? " argument" : " arguments") + "; this one gives " +
                                    problem));
      }
    }
  }

  // A closed label mark gets a label-table record at its first '&'.
  void RecordLabel(const Token& tok, std::string_view u, const std::string& bytes) {
    CompileResult& r = r_;
    const LineMap& lines = lines_;
    if (bytes.empty()) {
      r.warnings.push_back(
          lines.At(tok.begin - 1,
                   "empty label mark: it gets no label-table record (an empty name "
                   "would end the table)"));
    } else if (bytes.size() > kMaxLabelName) {
      r.errors.push_back(lines.At(tok.begin, "label name of " + std::to_string(bytes.size()) +
                                                 " bytes; at most " +
                                                 std::to_string(kMaxLabelName) + " fit"));
    } else if (auto it = marks_.find(bytes); it != marks_.end()) {
      CompileMessage again = lines.At(tok.begin - 1, "");
      const CompileMessage first = lines.At(it->second, "");
      const std::string where = first.file != again.file
                                    ? first.file + ":" + std::to_string(first.line)
                                    : "line " + std::to_string(first.line);
      again.text = "label " + Quoted(u) + " is marked again; the first mark, at " + where +
                   ", keeps the record";
      r.warnings.push_back(std::move(again));
    } else {
      marks_.emplace(bytes, tok.begin - 1);
      LabelRecord rec{};
      std::memcpy(rec.name, bytes.data(), bytes.size());
      rec.position = static_cast<int32_t>(r.text.size() - 1);  // the first '&'
      r.labels.push_back(rec);
    }
  }

  void AddMistake(CompileMessage m) {
    m.mistake = true;
    r_.warnings.push_back(std::move(m));
  }

  const std::string& t_;
  const LineMap lines_;
  const CompileOptions& options_;
  CompileResult& r_;
  std::map<std::string, size_t, std::less<>> marks_;   // name -> offset of its mark in t
  std::vector<std::pair<std::string, size_t>> jumps_;  // label arguments, for the check
  bool sawEnd_ = false;
  ArgumentCheck argumentCheck_;
};

}  // namespace

CompileResult CompileScript(std::string_view source, const CompileOptions& options,
                            const std::vector<SourcePart>& parts) {
  CompileResult r;
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);  // an editor's BOM

  // The interpreter sees CR LF; splitting the converted text gives its view.
  std::string t;
  t.reserve(source.size() + source.size() / 16);
  for (char c : source) {
    if (c == '\n') t += '\r';
    t += c;
  }
  Compile compile(t, options, parts, r);
  if (!compile.CheckSource(source)) return r;
  compile.Translate();
  compile.CheckWhole();
  return r;
}

std::vector<SourceStatement> ListStatements(std::string_view source) {
  // Split as the compiler does, on the text with CR LF line ends; each LF
  // before an offset there added one CR.
  std::string t;
  t.reserve(source.size() + source.size() / 16);
  for (char c : source) {
    if (c == '\n') t += '\r';
    t += c;
  }
  LineMap lines(t);
  auto toSource = [&](size_t at, int& line, int* column = nullptr) {
    const CompileMessage m = lines.At(at, "");
    line = m.line;
    if (column) *column = m.column;
    return at - static_cast<size_t>(line - 1);
  };
  std::vector<SourceStatement> out;
  for (const Token& tok : SplitStatements(t, false)) {
    std::string text = t.substr(tok.begin, tok.end - tok.begin);
    SourceStatement st;
    int line = 0;
    switch (tok.kind) {
      case TokenKind::Name:
        st.kind = SourceStatement::Kind::Command;
        st.name = text.substr(0, text.find('\0'));
        st.known = tok.closed && ArgumentsOf(st.name) > 0;
        st.begin = toSource(tok.begin, st.line, &st.column);
        out.push_back(std::move(st));
        break;
      case TokenKind::Argument:
      case TokenKind::LabelArgument:
        if (out.empty()) break;
        // Arguments hold no LF of their own in the source: drop the CRs added.
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        out.back().args.push_back(text);
        out.back().argBegin.push_back(toSource(tok.begin, line));
        break;
      case TokenKind::LabelMark:
      case TokenKind::Comment:
      case TokenKind::EndMark:
        st.kind = tok.kind == TokenKind::LabelMark ? SourceStatement::Kind::LabelMark
                  : tok.kind == TokenKind::Comment ? SourceStatement::Kind::Comment
                                                   : SourceStatement::Kind::EndMark;
        if (tok.kind == TokenKind::Comment && !text.empty() && text.back() == '\r') text.pop_back();
        st.name = text;
        st.begin = toSource(tok.kind == TokenKind::EndMark ? tok.begin : tok.begin - 1, st.line,
                            &st.column);
        out.push_back(std::move(st));
        break;
      case TokenKind::Rest: break;
    }
  }
  return out;
}

std::vector<SourceStatement> ListCompiledStatements(std::string_view text) {
  std::vector<SourceStatement> out;
  for (const Token& tok : SplitStatements(text, true)) {
    const std::string_view bytes = text.substr(tok.begin, tok.end - tok.begin);
    SourceStatement st;
    st.begin = tok.begin;
    switch (tok.kind) {
      case TokenKind::Name:
        st.name = std::string(bytes.substr(0, bytes.find('\0')));
        st.known = tok.closed && ArgumentsOf(st.name) > 0;
        out.push_back(std::move(st));
        break;
      case TokenKind::Argument:
      case TokenKind::LabelArgument: {
        if (out.empty()) break;
        std::string u = formats::ToUtf8(PageOf(tok.kind), bytes);
        u.erase(std::remove(u.begin(), u.end(), '\r'), u.end());
        out.back().args.push_back(std::move(u));
        out.back().argBegin.push_back(tok.begin);
        break;
      }
      case TokenKind::LabelMark:
        st.kind = SourceStatement::Kind::LabelMark;
        st.name = formats::ToUtf8(CodePage::Cp932, bytes);
        st.begin = tok.begin - 1;
        out.push_back(std::move(st));
        break;
      case TokenKind::EndMark:
        st.kind = SourceStatement::Kind::EndMark;
        out.push_back(std::move(st));
        break;
      case TokenKind::Comment:
      case TokenKind::Rest: break;
    }
  }
  return out;
}

DecompileResult DecompileScript(std::string_view text, const std::vector<LabelRecord>& labels) {
  DecompileResult r;
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  size_t cursor = 0;
  for (const Token& tok : SplitStatements(text, true)) {
    out.append(text, cursor, tok.begin - cursor);
    cursor = tok.end;
    std::string_view bytes = text.substr(tok.begin, tok.end - tok.begin);
    if (IsAscii(bytes)) {
      out += bytes;
      continue;
    }
    CodePage cp = PageOf(tok.kind);
    std::string u = formats::ToUtf8(cp, bytes);
    std::string back;
    if ((!formats::FromUtf8(cp, u, back) || back != bytes) && r.errors.size() < kMaxErrors) {
      size_t i = 0;
      while (i < bytes.size() && i < back.size() && bytes[i] == back[i]) ++i;
      LineMap lines(out);
      r.errors.push_back(
          lines.At(out.size(), "the bytes at offset " + std::to_string(tok.begin + i) +
                                   " of the text do not decode in code page " + PageName(cp)));
    }
    out += u;
  }
  out.append(text, cursor, std::string_view::npos);

  r.source.reserve(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') continue;
    r.source += out[i];
  }

  // Would the compiler give these bytes back?
  CompileResult again = CompileScript(r.source);
  if (!again.Ok()) {
    r.warnings.push_back({again.errors[0].line, again.errors[0].column,
                          "the decompiled text does not compile: " + again.errors[0].text});
  } else if (again.text != text) {
    size_t i = 0;
    while (i < text.size() && i < again.text.size() && text[i] == again.text[i]) ++i;
    r.warnings.push_back(
        {0, 0, "compiling the result gives a different text, from byte " + std::to_string(i)});
  } else {
    size_t n = std::max(labels.size(), again.labels.size());
    for (size_t i = 0; i < n; ++i) {
      if (i >= labels.size() || i >= again.labels.size() ||
          std::memcmp(&labels[i], &again.labels[i], sizeof(LabelRecord)) != 0) {
        r.warnings.push_back({0, 0,
                              "compiling the result gives a different label table, from record " +
                                  std::to_string(i)});
        break;
      }
    }
  }
  return r;
}

}  // namespace vok::script
