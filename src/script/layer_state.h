// The script layer's mutable state in one struct: each module's state
// (step back, warp, read skip, thumbnails, the explorer, the quick saves,
// the text commands, the hooks to the screens, the text log). The modules'
// accessors return references into it; ResetScriptLayer puts all of the
// layer back to where a fresh run begins.
//
// Kept apart, each beside its own code, because it cannot be assigned:
// the script store, the label index, the runtime and the outside jump
// (interpreter.cpp) and the reload state (reload.cpp) are made once and
// never destroyed, since the script thread and the file watch may still use
// them while statics are torn down; the translations (shown_language.cpp)
// hold a mutex and an atomic that other threads use; the command table
// (command_table.cpp) is built once from the modules' rows. The reset puts
// back each one's data members through its module's reset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "script/explore.h"
#include "script/interpreter.h"
#include "script/screens_above.h"
#include "script/text_log.h"
#include "script/warp.h"
#include "state/records.h"

namespace vok::script {

struct StepRing {
  using Record = std::unique_ptr<state::SceneState>;
  struct Step {
    Record record;
    bool wait = true;  // a click wait's checkpoint, else the scene as a choice was taken
  };
  std::deque<Step> steps;  // oldest first
  // The step of the wait shown; after a step back, the one restored, whose
  // next step is the one to compare with.
  int at = -1;
  int waits = 0;  // the steps that are waits
  Record spare;   // a record given back by the ring, for the next capture
};

struct WarpState {
  bool armed = false;
  WarpTarget target;
  std::function<void(WarpEnd)> end;
  bool labelChecked = false;
  int32_t seen = 0;  // statements run since the label was entered
  size_t nextChoice = 0;
  std::string pending;  // a loaded scene, until the script thread takes it up
};

struct ReadSkipState {
  std::set<uint64_t> read;        // every statement read, this run and before
  bool writable = false;          // read.dat was read (or missing): it may be written
  bool indexed = false;           // `index` describes the script
  StatementIndex index;           // where each statement stands
  std::vector<uint64_t> pending;  // the statements of the page since the last click wait
  bool pendingNew = false;        // one of them was not read before
};

struct ThumbState {
  std::vector<uint8_t> picture;  // the last checkpoint's, bottom-up; empty before one
  std::string line;              // its page's last line, UTF-8
};

struct ExploreState {
  bool armed = false;
  std::vector<int> route;
  size_t taken = 0;  // answers given so far
  std::function<void(const ExploreStop&)> stop;
  bool titleSeen = false;
  bool counting = false;
  size_t reportStart = 0;
  std::map<int32_t, int64_t> statements;
  std::set<std::string> labels;
  int32_t commandAt = 0;  // where the command now running starts
};

struct QuickSaveState {
  bool timing = false;  // the clock of play has started
  uint32_t since = 0;   // when the last automatic save was made (or play began)
  int nextAuto = 0;     // the automatic file to write next; 0 before the first
};

struct TextState {
  std::string faceName;  // the face of the last CS
  int32_t replayActive = 0;
};

struct TextLogState {
  std::deque<LogPage> pages{LogPage{}};
  std::string unspoken;
  std::string unspokenUtf8;       // the same, in UTF-8
  bool unspokenTypeset = false;   // it holds typeset text
  bool unspokenLineOpen = false;  // the unspoken text ends inside a line
  bool lineEnded = false;         // a CPL line: what follows starts a line of its own
};

// What the script thread alone changes between statements: one assignment
// puts it back.
struct ScriptModules {
  StepRing steps;
  WarpState warp;
  ReadSkipState readSkip;
  ThumbState thumbs;
  ExploreState explore;
  QuickSaveState quickSaves;
  TextState text;
  ScreensAbove screens;
};

struct ScriptLayerState {
  ScriptModules modules;
  // Read by other threads under the pages mutex (text_log.cpp): reset
  // under it (ClearTextLog).
  TextLogState textLog;
};
ScriptLayerState& ScriptLayer();

void ResetScriptLayer();

}  // namespace vok::script
