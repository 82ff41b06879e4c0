/*
 * Checks that one call of ResetScriptLayer puts the state kept by the script modules back to its
 * starting values. Each row of the table names a module and pairs a lambda that disturbs its state
 * with one that tells whether that state is at its default again. The rows go to ExpectLayerReset
 * together with the reset function. State that no row touches is not covered, so a module added to
 * the layer needs a row of its own.
 */
#include "script/layer_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "layer_reset.h"
#include "reset_state.h"
#include "resources/po_file.h"
#include "script/commands.h"
#include "script/reload.h"
#include "script/script_store.h"
#include "script/shown_language.h"
#include "script/step_back.h"
#include "script/text_commands.h"

namespace {

using namespace vok::script;
using vok::test::ModuleReset;

// The hook row only tests for null, so any non-null function will do.
int NoScreen() { return 0; }
Flow NoCommand() { return Flow::Next; }

// The first command row is copied by value before anything changes, so its handler is still there
// to compare with once the stub has taken its place in the table.
TEST(ScriptLayer, OneResetPutsBackEveryModule) {
  vok::test::ResetAllState();
  const CommandRow first = CommandRows().front();
  std::vector<ModuleReset> modules = {
      {"script store and labels",
       [] {
         ScriptData().text[0] = 'X';
         std::strcpy(ScriptData().labels[0].name, "START");
         // The name was written straight into the label table, so the index is rebuilt to take it
         // in before HasLabel is asked.
         IndexLabels();
       },
       [] { return ScriptData().text[0] == 0 && !HasLabel("START"); }},
      {"runtime",
       [] {
         Runtime().ended = true;
         Runtime().statementBegin = 7;
         std::strcpy(Runtime().name, "CP");
       },
       [] { return !Runtime().ended && Runtime().statementBegin == 0 && Runtime().name[0] == 0; }},
      {"outside jump", [] { JumpBeforeNextStatement("START"); },
       [] { return !OutsideJumpPending(); }},
      {"command rows",
       [first] {
         // Number, name and arguments stay those of the real row; only the handler differs, and
         // that is what the check compares.
         const CommandRow stub[] = {{first.number, first.name, first.args, NoCommand}};
         RegisterCommandRows(stub);
       },
       [first] { return CommandRowOf(first.number)->handler == first.handler; }},
      {"warp",
       [] {
         ArmWarp(WarpTarget{"START", 3, {}}, [](WarpEnd) {});
       },
       [] { return !Warping(); }},
      {"explore",
       [] {
         ArmExplore({1, 2}, [](const ExploreStop&) {});
       },
       [] { return !Exploring(); }},
      {"step back",
       [] {
         ScriptLayer().modules.steps.steps.emplace_back();
         // The index at rest is -1, so 0 already counts as a change.
         ScriptLayer().modules.steps.at = 0;
       },
       [] { return StepCount() == 0 && StepIndex() == -1; }},
      {"read skip",
       [] {
         ScriptLayer().modules.readSkip.read.insert(7);
         ScriptLayer().modules.readSkip.writable = true;
       },
       [] {
         const ReadSkipState& r = ScriptLayer().modules.readSkip;
         return r.read.empty() && !r.writable;
       }},
      {"save thumbnails", [] { ScriptLayer().modules.thumbs.line = "a line"; },
       [] { return ScriptLayer().modules.thumbs.line.empty(); }},
      {"quick saves",
       [] {
         ScriptLayer().modules.quickSaves.timing = true;
         ScriptLayer().modules.quickSaves.nextAuto = 3;
       },
       [] {
         const QuickSaveState& q = ScriptLayer().modules.quickSaves;
         return !q.timing && q.nextAuto == 0;
       }},
      {"text commands", [] { ReplayActive() = 1; }, [] { return ReplayActive() == 0; }},
      {"screens hooks",
       [] {
         Screens().systemMenu = NoScreen;
         Screens().textLog = NoScreen;
         Screens().saveBrowser = NoScreen;
       },
       [] { return !Screens().systemMenu && !Screens().textLog && !Screens().saveBrowser; }},
      {"text log",
       [] {
         LogWholeLine(0, "a line");
         // A log at rest is one page without lines, not an empty list of pages.
         LogPageBreak();
       },
       [] { return TextLogPages().size() == 1 && TextLogPages().front().lines.empty(); }},
      {"reload",
       [] {
         EnableReload(ReloadSetup{"", nullptr, false});
       },
       [] { return !ReloadEnabled(); }},
  };
  const std::string dir = ::testing::TempDir() + "/script-layer-lang";
  if (vok::resources::PoFilesReadable()) {
    std::filesystem::create_directories(dir);
    // Just the header entry, with no messages: the row needs a language to be shown, not a
    // translation.
    std::ofstream(dir + "/en.po")
        << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    modules.push_back({"translations",
                       [&dir] {
                         std::vector<std::string> errors;
                         SetUpTranslations(dir, {"en"}, "en", errors);
                       },
                       [] { return ShownLanguage().empty(); }});
  }
  vok::test::ExpectLayerReset(modules, ResetScriptLayer);
  // Comes after the check because the translations row reads the directory; where it was never
  // created, this does nothing.
  std::filesystem::remove_all(dir);
}

}  // namespace
