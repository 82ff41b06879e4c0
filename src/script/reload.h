// Reloading the script while the game plays (vok --watch GAME_DIR): the
// chapters of GAME_DIR/source/script compiled again, in the program, and
// swapped in on the script thread between two statements. The registers,
// the scene and the sound stay as they are; the script goes on at the
// statement of the same label and number when that statement's text is
// unchanged, else at the label's start. A script that does not compile,
// or that no longer has the label being played, is not taken: the old one
// goes on and the window shows why until a click or a key.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "script/script_store.h"

namespace vok::script {

struct ReloadSetup {
  std::string sourceDir;  // GAME_DIR/source: script/ and the recipes
  // Builds the pictures and sounds that changed into the game directory
  // (the game maker's build); its exit code. Empty: the script alone.
  std::function<int()> rebuild;
  bool watch = true;  // reload when a file under sourceDir changes
};
// Before the main loop. False when the sources cannot be watched (said on
// standard error); reloading by hand still works.
bool EnableReload(const ReloadSetup& setup);
bool ReloadEnabled();

// The main thread, each pass of its loop: once a change under the sources
// has been followed by a quiet spell, ReloadNow.
void WatchPass();

// What a change seen does, Shift+R and the events file's "reload" too (main
// thread): the chapters joined and compiled now. Errors go to the window
// and to standard error ("vok: reload: FILE:LINE:COLUMN: MESSAGE"); a script
// that compiles waits for the script thread.
void ReloadNow();
// The script thread, before each statement: a compiled script waiting is
// taken, or refused when the label being played is gone from it.
void ServeReload();

// The main thread, for a click or a key: closes the window's message of a
// reload when one is up; true when it did (the input is spent on it).
bool DismissReloadMessage();

// Where a script stands between two statements: the statement to run next
// as the label whose mark comes before it and the number of statements
// between that mark and it (0: the first after the mark), and its text (""
// at the end of the script).
struct ReloadPlace {
  std::string label;  // the script's bytes (code page 932); "" before any mark
  int32_t statement = 0;
  std::string next;
};
// `label` is the label whose mark the script last passed ("" before any).
// False when `position` cannot be reached from that mark by whole
// statements (another mark on the way, the end of the script).
bool PlaceOf(const ScriptStore& s, std::string_view label, int32_t position, ReloadPlace& place);

enum class Resume {
  Same,        // the statement of the same label and number
  LabelStart,  // that statement changed: the label's mark
  LabelGone,   // the script has no such label
};
// Where a script that stood at `place` goes on in the script `s`.
Resume ResumeAt(const ScriptStore& s, const ReloadPlace& place, int32_t& position);

// Test hook: nothing enabled, waiting or shown.
void ResetReload();

}  // namespace vok::script
