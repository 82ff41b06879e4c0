#include "script/item_map_commands.h"

#include "core/input.h"
#include "core/report.h"
#include "screens/item_screens.h"
#include "screens/map_screen.h"
#include "state/store.h"

namespace vok::script {

namespace {

constexpr int kEfm = 70, kEmov = 72;

// EFM(allowFewer, nine unused).
Flow Efm() {
  ReadArgs(10);
  int32_t allowFewer = 0;
  ValueOf(Arg(1), "EFM", allowFewer);
  core::Input().autoSkip = 0;
  return screens::ItemScreen(allowFewer) == 0 ? Flow::EndThread : Flow::Next;
}

// EMOV(Rk): the screen is given the register's number, not its value.
Flow Emov() {
  ReadArgs(1);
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
  return screens::MapScreen(number) == 0 ? Flow::EndThread : Flow::Next;
}

}  // namespace

void RegisterItemMapCommands(CommandHandler* table) {
  table[kEfm] = Efm;
  table[kEmov] = Emov;
}

}  // namespace vok::script
