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
#include <vector>

#include "script/script_types.h"

namespace vok::script {

// Where a message points: line and column (in characters) of the source,
// both from 1; for the decompiler, line is the line of the decompiled text.
struct CompileMessage {
  int line = 0;
  int column = 0;
  std::string text;
};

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
CompileResult CompileScript(std::string_view utf8Source);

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
