// The texts of a script that the player sees, each named by the context
// under which the translators' catalogue keeps it: the label mark that the
// text follows, "/" and the number of the statement after it ("初期設定/12"),
// "~2" when a label is marked twice, and ":K" for the caption of SEP's
// button K (from 0). The extractor numbers the statements of the source,
// the program those of the compiled script: both go through FindShownTexts,
// so the two numberings cannot drift apart.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_compiler.h"

namespace vok::script {

// A command whose arguments the player sees as text.
struct ShownCommand {
  const char* name;
  int first;  // the first text argument, from 1
  int count;  // text arguments from there on
  char ends;  // what would end a text argument early
  const char* what;
};

// The shown commands: CP, CPC, CPL, ST and SEP.
const ShownCommand* ShownCommandNamed(std::string_view name);
// Message text and one-line text are read as the message window reads
// them, character pairs; the save pages' caption is not.
bool ReadAsPairs(const ShownCommand& c);
bool OneLine(const ShownCommand& c);

inline constexpr int kChoiceButtons = 4;

// One piece of shown text.
struct ShownText {
  std::string context;
  const ShownCommand* command = nullptr;
  int argument = 0;  // from 1
  int button = -1;   // SEP's button, from 0; -1 for the other commands
  int buttons = 0;   // the buttons SEP shows
  std::string text;  // UTF-8, LF line breaks
  size_t statementBegin = 0;
  size_t begin = 0;  // offset of the argument
  int line = 0;
};

// The shown texts of statements listed by ListStatements (offsets into the
// source) or ListCompiledStatements (offsets into the compiled text).
std::vector<ShownText> FindShownTexts(const std::vector<SourceStatement>& statements);

}  // namespace vok::script
