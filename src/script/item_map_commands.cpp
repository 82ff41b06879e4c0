// The item and map calls: EFM opens the item screen, EMOV the map screen,
// which stores the chosen place in the register the command names.
#include "core/input.h"
#include "core/report.h"
#include "script/interpreter.h"
#include "script/screen_calls.h"
#include "state/store.h"

namespace vok::script {

namespace {

// EFM(allowFewer, nine unused).
Flow Efm() {
  int32_t allowFewer = 0;
  ValueOf(Arg(1), "EFM", allowFewer);
  core::Input().autoSkip = 0;
  if (Screens().itemScreen == nullptr) return Flow::Next;
  return Screens().itemScreen(allowFewer) == ScreenResult::Closing ? Flow::EndThread : Flow::Next;
}

// EMOV(Rk): the screen is given the register's number, not its value.
Flow Emov() {
  const char* text = Arg(1);
  int32_t number = 0;
  if (text[0] == 'R') {
    number = Atoi(text + 1);
  } else {
    core::ReportError("EMOV()命令の第一引数が定数になっています\nレジスタナンバーに変換します。");
    number = Atoi(text);
  }
  if (!state::RegisterInRange(number)) Register(number, "EMOV");  // reports it
  core::Input().autoSkip = 0;
  if (Screens().mapScreen == nullptr) return Flow::Next;
  return Screens().mapScreen(number) == ScreenResult::Closing ? Flow::EndThread : Flow::Next;
}

}  // namespace

std::span<const CommandRow> ItemMapCommands() {
  static constexpr CommandRow kRows[] = {
      {70, "EFM", 10, Efm},
      {72, "EMOV", 1, Emov},
  };
  return kRows;
}

}  // namespace vok::script
