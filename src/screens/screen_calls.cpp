#include "screens/screen_calls.h"

#include "core/comfort.h"
#include "core/input.h"
#include "core/report.h"
#include "screens/item_screens.h"
#include "screens/map_screen.h"
#include "screens/minigame.h"
#include "screens/save_browser.h"
#include "screens/scene_replay.h"
#include "screens/text_log_screen.h"
#include "screens/title_screen.h"
#include "script/interpreter.h"
#include "script/quick_saves.h"
#include "script/screen_result.h"
#include "script/screens_above.h"
#include "script/step_back.h"
#include "script/text_commands.h"
#include "script/text_log.h"
#include "state/store.h"

namespace vok::screens {
namespace {

using script::Arg;
using script::Flow;

// ZTIT(unused).
Flow Ztit() {
  script::ClearSteps();  // a step back never crosses a built-in screen
  core::Input().autoSkip = 0;
  // What the player read before the title belongs to the game left there:
  // a new game starts with an empty text log (a loaded one starts its own).
  script::ClearTextLog();
  return TitleScreen() == script::ScreenResult::Closing ? Flow::EndThread : Flow::Next;
}

// EFM(allowFewer, nine unused).
Flow Efm() {
  script::ClearSteps();
  int32_t allowFewer = 0;
  script::ValueOf(Arg(1), "EFM", allowFewer);
  core::Input().autoSkip = 0;
  return ItemScreen(allowFewer) == script::ScreenResult::Closing ? Flow::EndThread : Flow::Next;
}

// EMOV(Rk): the screen is given the register's number, not its value.
Flow Emov() {
  script::ClearSteps();
  const char* text = Arg(1);
  int32_t number = 0;
  if (text[0] == 'R') {
    number = script::Atoi(text + 1);
  } else {
    core::ReportError("EMOV()命令の第一引数が定数になっています\nレジスタナンバーに変換します。");
    number = script::Atoi(text);
  }
  if (!state::RegisterInRange(number)) script::Register(number, "EMOV");  // reports it
  core::Input().autoSkip = 0;
  return MapScreen(number) == script::ScreenResult::Closing ? Flow::EndThread : Flow::Next;
}

constexpr char kZoth[] = "ZOTH";

// The register read from an argument without its first byte (whatever that
// byte is); 0 when the register does not exist (reported).
int32_t SourceValue(const char* text) {
  const char* digits = text[0] != 0 ? text + 1 : text;
  const int32_t* r = script::Register(script::Atoi(digits), kZoth);
  return r ? *r : 0;
}

// ZOTH(Ra, Rb, Rc): one game of Reversi, Ra's value saying who moves first
// (1: the player) and Rb's how many reply pairs the computer looks ahead;
// the result (1 the player won, 2 the computer, 3 a draw) goes into Rc.
Flow Zoth() {
  script::ClearSteps();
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
  const int r = ReversiGame(depth, humanFirst);
  if (r == script::ReversiResult::PlayerWins || r == script::ReversiResult::ComputerWins ||
      r == script::ReversiResult::Draw) {
    int32_t* result = script::DestinationRegister(
        Arg(3), kZoth, "ZOTH()命令の第三引数が定数になっています\nレジスタナンバーに変換します。");
    if (result) *result = r;
    return Flow::Next;
  }
  if (r == script::ReversiResult::Abandoned) return Flow::Next;
  return Flow::EndThread;
}

// ZHSS(unused): the scene replay. A chosen scene has already moved the
// position to its label; the statement loop goes on from there.
Flow Zhss() {
  script::ClearSteps();
  return SceneReplay() == kReplayClosing ? Flow::EndThread : Flow::Next;
}

}  // namespace

std::span<const script::CommandRow> ScreenCommands() {
  static constexpr script::CommandRow kRows[] = {
      {70, "EFM", 10, Efm},  {72, "EMOV", 1, Emov}, {90, "ZTIT", 1, Ztit},
      {91, "ZOTH", 3, Zoth}, {96, "ZHSS", 1, Zhss},
  };
  return kRows;
}

void InstallScreenCalls() {
  script::RegisterCommandRows(ScreenCommands());
  script::Screens().textLog = TextLogScreen;
  script::Screens().saveBrowser = SaveBrowserScreen;
  core::PageTextHook() = script::CurrentPageText;
}

}  // namespace vok::screens
