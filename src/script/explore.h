// Exploring: one stretch of a route through the story, played unseen on the
// virtual clock by a run of its own.
//
// A route is the list of answers given at the branch points met on the way:
// the button of a choice (0 to 3), whether a click lies in a polled
// rectangle (1 or 0), the value of the hit-map region clicked. The run
// replays the answers it is given from the start of the story, fast-
// forwarded, and stops at the next branch point it has no answer for, or
// where the route ends: back at the title screen, at a built-in screen or
// the minigame that the explorer cannot drive, at the end of the script.
// Statements, labels and reports are counted only after the last answer,
// so that each stretch of the explored tree is counted once.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vok::script {

struct ExploreStop {
  enum class Kind { Branch, Title, Screen, Minigame, ScriptEnd, ThreadEnd };
  Kind kind = Kind::Branch;
  std::string command;             // the statement's command (SEP, MC, MI, ZTIT, EFM, ...)
  std::vector<int> answers;        // a branch point's answers
  std::vector<std::string> texts;  // what each answer is, in UTF-8
  int32_t position = 0;            // the statement's offset in the script text
  std::string label;               // the label it lies after, in UTF-8
  uint64_t stateHash = 0;          // of the scene record, for loop detection
};

// Arms the explorer with the route's answers; `stop` is called on the script
// thread where the stretch ends. While armed, Exploring() is true.
void ArmExplore(const std::vector<int>& route, std::function<void(const ExploreStop&)> stop);
bool Exploring();

// What the stretch reached after its last answer: statements by offset,
// with how often each ran, and the labels passed (code page 932 names).
const std::map<int32_t, int64_t>& ExploredStatements();
const std::set<std::string>& ExploredLabels();
// The reports raised after the last answer, in UTF-8.
std::vector<std::string> ExploredReports();

// Interpreter hooks: before a command runs (its name read), at a label
// mark passed, and where the script or the thread has ended.
void ExploreBeforeCommand(const char* name);
void ExploreLabelPassed(const char* name);
void ExploreScriptEnded();
void ExploreThreadEnded();

// The answers at the branch points. Each returns false when the explorer is
// not armed (the player answers); otherwise it gives the route's next answer
// or, with none left, ends the stretch there.
bool ExploreChoice(int count, int& chosen);
bool ExplorePoll(int x, int y, int right, int bottom, const char* label, bool& pressed);
bool ExploreHitMap(int& value);  // the map is the transition canvas

// The title screen goes on as New game would; true when it should.
bool ExploreNewGame();

// The scene record's hash: position, registers and the rest of the scene,
// without the timers, the save time and the cursor, which a wait changes.
uint64_t SceneHash();

// The stretch's result for the explorer, as JSON: how it ended (`end`:
// "branch", "title", "screen", "minigame", "script end", "thread end" or
// "limit"), the stop's command, answers, their texts, position, label and
// state hash, then the statements (offset and count pairs), labels and
// reports reached after the last answer.
std::string ExploreResultJson(const ExploreStop& stop, const std::string& end);
const char* ExploreEndName(ExploreStop::Kind kind);

// The window's picture, a quarter of its size each way, as a PNG.
bool WriteExploreThumbnail(const std::string& path);

// Test hook: nothing armed.
void ResetExplore();

}  // namespace vok::script
