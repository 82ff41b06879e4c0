// The script thread: statement loop, token reader, label jumps, the
// argument conventions shared by every command, and the waiting helper.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/commands.h"
#include "script/script_types.h"

namespace vok::script {

// Lead bytes of the double-byte code pages.
inline bool IsLeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFC; }

// Copies bytes of text from `position` into out until one of the stop bytes
// (0 = unused) and returns 1, 2 or 3 for the stop matched, `position` after
// it. A double-byte character is copied whole. At 4,095 bytes without a stop
// the token is cut there (terminated), `position` is left after the 4,096th
// byte read, and kTokenCut is returned. Reading never leaves the text area:
// past its end there are only NUL bytes.
inline constexpr int kTokenCut = 255;
int ReadToken(const uint8_t* text, int32_t& position, char* out, uint8_t stop1, uint8_t stop2,
              uint8_t stop3);

// The index of the first command-table entry equal to name (0..99), or
// kCommandTableSize.
int FindCommand(const char* name);
// The CommandTable's name of a number ("" for unused numbers and those
// outside the table).
const char* CommandName(int number);

// True when the label table has a label of that name.
bool HasLabel(const char* name);

// Moves the live script position to the label; reports " 不存在剧本编号 %s "
// and returns false when the label table has none of that name.
bool JumpToLabel(const char* name);

// Number text read as the C library's atoi does; values beyond 32 bits
// saturate.
int32_t Atoi(const char* text);

// The scratch buffers of the thread: the command name and the arguments
// (argument k of a command is read into args[k], k from 1).
struct ScriptRuntime {
  char name[kTokenBufferSize];
  char args[11][kTokenBufferSize];
  bool ended = false;      // the end marker or a NUL was reached
  bool truncated = false;  // a token of the current statement hit the limit

  // Where the command being run begins.
  int32_t statementBegin = 0;
};
ScriptRuntime& Runtime();

// Reads the `count` arguments of the current command: all but the last end
// at ',', the last at ')'. An argument cut at the token limit is reported.
void ReadArgs(int count);
const char* Arg(int k);
int32_t ArgInt(int k);

// The 32-bit register, or null when n is outside 0..1,000 (reported with
// the command's name).
int32_t* Register(long long n, const char* command);
// A value argument: the register's content when the text begins with 'R',
// else the text read as a number. `isRegister` tells which.
bool ValueOf(const char* text, const char* command, int32_t& value, bool* isRegister = nullptr);
// The register named by a destination argument. When the text does not
// begin with 'R', `constantMessage` is reported and the whole text read as
// a number names the register.
int32_t* DestinationRegister(const char* text, const char* command,
                             std::string_view constantMessage);

// From outside the story (the console): a jump to the label, made before
// the next statement as SJ makes it. Any thread.
void JumpBeforeNextStatement(const std::string& label);
// Whether such a jump waits for the next statement; the reset drops it.
bool OutsideJumpPending();
void ResetOutsideJump();

// One statement-end wait: queries fast-forward, sleeps 1 ms; false when the
// thread must end.
bool WaitStep();

// Runs white space, comments and label marks, then one statement (without
// the statement-end wait): the command's row gives the arguments to read
// and the handler to call. Returns Next to go on, EndThread to end.
// Once the end marker or a NUL is reached, Runtime().ended is true and no
// statement runs any more.
Flow ExecuteStatement();

// Where each command statement of the script begins, with the label mark
// it follows (an index into `labels`, whose entry 0 is "" for statements
// before any mark) and its number after that mark, from 1: the script read
// from its top as the interpreter reads it, in the order of the text. The
// numbers are those of `voktool text extract`'s contexts.
struct StatementPlace {
  int32_t begin = 0;
  int32_t label = 0;
  int32_t number = 0;
};
struct StatementIndex {
  std::vector<std::string> labels;  // the script's bytes
  std::vector<StatementPlace> places;
};
StatementIndex IndexStatements();

// The thread body: position := 0, then the statement loop; idles after the
// end of the script until QuitRequested.
void ScriptThread();

// Starts ScriptThread on the script thread role; StartScript calls it.
void StartScriptThread();
void JoinScriptThread();

}  // namespace vok::script
