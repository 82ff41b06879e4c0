// The script compiler and decompiler of the authoring tool.
//
// Sources are UTF-8 text in the script language. Compiling turns each LF
// into CR LF, encodes the names of label marks (&name&) and the label
// arguments (the first of SJ, the fourth of RICJ, the fifth of MC) in code
// page 932 and every other text in code page 936, and makes one label-table
// record per distinct label-mark name, at the offset of the mark's first
// '&'. The text is split into statements exactly as the interpreter splits
// it, so a mark inside a command's argument or inside the rest of an
// unknown command's line is no label. Decompiling does the inverse;
// compiling a decompiled file gives the same bytes.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/script_types.h"

namespace vok::script {

// Where a message points: line and column (in characters) of the source,
// both from 1; for the decompiler, line is the line of the decompiled text.
struct CompileMessage {
  CompileMessage() = default;
  CompileMessage(int atLine, int atColumn, std::string message)
      : line(atLine), column(atColumn), text(std::move(message)) {}
  int line = 0;
  int column = 0;
  std::string text;
  // The source file that line and column are in, when the text was joined
  // from several (CompileOptions::parts); "" for the text as given.
  std::string file;
  // A mistake the interpreter would trip over at run time (an unknown
  // command, a command given more or fewer arguments than it reads): a
  // warning for the compiler, a problem for the checker.
  bool mistake = false;
};

// One source file of a joined text: its name and the line of the joined
// text (from 1) that is its first line.
struct SourcePart {
  std::string file;
  int firstLine = 1;
};

// The file, line and column of the maker's source that a place in the
// joined text comes from; `file` stays "" when parts is empty or the line
// lies before the first part.
struct SourcePlace {
  std::string file;
  int line = 0;
  int column = 0;
};
SourcePlace LocateInParts(const std::vector<SourcePart>& parts, int line, int column);

struct CompileResult {
  std::string text;                 // the script text, unscrambled
  std::vector<LabelRecord> labels;  // the label table's records in use
  std::vector<CompileMessage> warnings;
  std::vector<CompileMessage> errors;  // when not empty, text and labels are unusable
  bool Ok() const { return errors.empty(); }
};

// Compiles UTF-8 source text. Errors: invalid UTF-8; a character that the
// code page lacks, or that the interpreter would read as two bytes
// (half-width katakana in a label); a token (command name, argument,
// comment, label name) of 4,096 bytes or more; a label name longer than 127
// bytes; a label mark or command not closed before the end; more than
// 10,000 labels; a text longer than 2,000,000 bytes. Warnings: a second
// mark with a name already used (the first keeps the record); an empty
// label mark (it gets no record: an empty name would end the table); an
// unknown command; CR before LF in the source; no end-of-script mark '%'.
//
// Warnings that help a game maker: single-byte characters in the text of
// CP, CPC and CPL (the interpreter reads such text two bytes a character,
// so "Hello" shows as three odd glyphs), a missing mark of a label that the
// program jumps to by itself, and a command given more or fewer arguments
// than it reads. With `fullwidth`, those single-byte characters are written
// as their full-width forms instead (a register display such as R12 is
// kept), and no warning is given for them.
//
// With `parts` (the files a text was joined from, in order) every message
// names the file, and the line within it, instead of the joined text's.
struct CompileOptions {
  bool fullwidth = false;
};
CompileResult CompileScript(std::string_view utf8Source, const CompileOptions& options = {},
                            const std::vector<SourcePart>& parts = {});

// The labels that the program itself jumps to, which every script marks.
inline constexpr const char* kBuiltInLabels[] = {"初期設定", "Ｈシーントップ"};

// Message text (CP, CPC, CPL) as the interpreter reads it: the byte offset
// in `utf8` of the first single-byte character that it would read as half
// of a pair, or npos. CR, LF and a register display (R and its digits) are
// single bytes of their own. When `fullwidth` is given it receives the text
// with those characters in their full-width forms.
size_t ScanMessageText(std::string_view utf8, std::string* fullwidth = nullptr);

// The statements of UTF-8 source text as the interpreter reads them, for
// the tools that look into a script (the checker, the text extractor).
// Offsets are byte offsets into the source; lines count from 1.
struct SourceStatement {
  enum class Kind { Command, LabelMark, EndMark, Comment };
  Kind kind = Kind::Command;
  std::string name;  // the command or label name; the text of a comment
  std::vector<std::string> args;
  std::vector<size_t> argBegin;  // where each argument starts
  size_t begin = 0;              // the first byte of the statement
  int line = 0;
  int column = 0;      // in characters, from 1
  bool known = false;  // a command that the interpreter carries out
};
std::vector<SourceStatement> ListStatements(std::string_view utf8Source);

// The label marks, commands and end marks of a compiled (unscrambled)
// script text, as ListStatements gives them for its source: names and
// arguments in UTF-8 with LF line breaks, offsets into the compiled text (a
// command's begin is where the interpreter starts reading its name, a label
// mark's is its '&'); no lines, no comments.
std::vector<SourceStatement> ListCompiledStatements(std::string_view text);

// Whether argument k (from 1) of a command is message text.
bool IsMessageTextArgument(std::string_view command, int argument);

struct DecompileResult {
  std::string source;  // UTF-8, LF line ends
  std::vector<CompileMessage> warnings;
  std::vector<CompileMessage> errors;  // bytes that do not decode in their code page
  bool Ok() const { return errors.empty(); }
};

// Decompiles an unscrambled script text with its label table. A warning
// says when compiling the result would not give back the same text and
// records (a table the compiler would not have written, bytes that do not
// survive the code page round trip).
DecompileResult DecompileScript(std::string_view text, const std::vector<LabelRecord>& labels);

}  // namespace vok::script
