// ZOTH: the Reversi minigame. ZOTH(Ra, Rb, Rc) plays one game with Ra's
// value saying who moves first (1: the player) and Rb's how many reply
// pairs the computer looks ahead, and stores the result (1 the player won,
// 2 the computer, 3 a draw) in Rc.
#include "core/input.h"
#include "core/report.h"
#include "script/interpreter.h"
#include "script/screen_calls.h"

namespace vok::script {
namespace {

constexpr char kCommand[] = "ZOTH";

// The register read from an argument without its first byte (whatever that
// byte is); 0 when the register does not exist (reported).
int32_t SourceValue(const char* text) {
  const char* digits = text[0] != 0 ? text + 1 : text;
  const int32_t* r = Register(Atoi(digits), kCommand);
  return r ? *r : 0;
}

Flow Zoth() {
  const char* first = Arg(1);
  const char* second = Arg(2);
  if (first[0] != 'R') {
    core::ReportError("ZOTH()命令の第一引数が定数になっています\nレジスタナンバーに変換します。");
  }
  if (second[0] != 'R') {
    core::ReportError("ZOTH()命令の第二引数が定数になっています\nレジスタナンバーに変換します。");
  }
  const int32_t humanFirst = SourceValue(first);
  const int32_t depth = SourceValue(second);
  core::Input().autoSkip = 0;
  if (Screens().reversiGame == nullptr) return Flow::Next;
  const int r = Screens().reversiGame(depth, humanFirst);
  if (r == ReversiResult::PlayerWins || r == ReversiResult::ComputerWins ||
      r == ReversiResult::Draw) {
    int32_t* result = DestinationRegister(
        Arg(3), kCommand,
        "ZOTH()命令の第三引数が定数になっています\nレジスタナンバーに変換します。");
    if (result) *result = r;
    return Flow::Next;
  }
  if (r == ReversiResult::Abandoned) return Flow::Next;
  return Flow::EndThread;
}

}  // namespace

std::span<const CommandRow> MinigameCommands() {
  static constexpr CommandRow kRows[] = {
      {91, "ZOTH", 3, Zoth},
  };
  return kRows;
}

}  // namespace vok::script
