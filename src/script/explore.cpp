/*
 * Plays the script along a given list of answers and stops at the first question that the list
 * does not cover, at a title or other screen that ends the route, or where the script or its
 * thread ends. ArmExplore takes the route and a callback; the hooks then use up the answers in
 * order. Once the last is taken, statements, labels and reports are recorded. A stop disarms the
 * explorer, so one arming gives at most one stop. Other functions make JSON of a stop, a hash of
 * the scene and a thumbnail of the screen.
 */
#include "script/explore.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/report.h"
#include "formats/image_io.h"
#include "graphics/canvas.h"
#include "graphics/primitives.h"
#include "save/save_json.h"
#include "script/interpreter.h"
#include "script/layer_state.h"
#include "state/store.h"

namespace vok::script {

namespace {

ExploreState& State() { return ScriptLayer().modules.explore; }

// Counting begins once the route's answers are all given.
void CountFromHere() {
  ExploreState& s = State();
  // The first test keeps a later call from moving the start of the reports once counting has
  // begun.
  if (s.counting || s.taken < s.route.size()) return;
  s.counting = true;
  // Lines before this index belong to the way here, and ExploredReports leaves them out.
  s.reportStart = core::Reports().lines.size();
}

void Stop(ExploreStop::Kind kind, const std::string& command, std::vector<int> answers = {},
          std::vector<std::string> texts = {}) {
  ExploreState& s = State();
  const state::SceneState& live = state::Store().live;
  ExploreStop stop;
  stop.kind = kind;
  stop.command = command;
  stop.answers = std::move(answers);
  stop.texts = std::move(texts);
  stop.position = s.commandAt;
  // strnlen bounds the read, so a name that fills its whole field without a terminator is still
  // taken correctly.
  stop.label = core::LabelText(
      std::string_view(live.labelName, strnlen(live.labelName, sizeof live.labelName)));
  stop.stateHash = SceneHash();
  // Disarmed before the callback runs, so that hooks reached from now on do nothing.
  s.armed = false;
  s.stop(stop);
}

// The next answer of the route; false (and the stretch ended) when there is
// none left.
bool NextAnswer(int& answer) {
  ExploreState& s = State();
  if (s.taken >= s.route.size()) return false;
  // The answer is marked as taken before CountFromHere looks, so the last one of the route starts
  // the counting itself.
  answer = s.route[s.taken++];
  CountFromHere();
  return true;
}

}  // namespace

void ArmExplore(const std::vector<int>& route, std::function<void(const ExploreStop&)> stop) {
  ExploreState& s = State();
  // A fresh state drops the counts, labels and title mark of an earlier run.
  s = ExploreState{};
  s.armed = true;
  s.route = route;
  s.stop = std::move(stop);
  core::Reports().enabled = true;
  // An empty route has nothing to wait for, so counting begins right here.
  CountFromHere();
}

bool Exploring() { return State().armed; }

const std::map<int32_t, int64_t>& ExploredStatements() { return State().statements; }
const std::set<std::string>& ExploredLabels() { return State().labels; }

std::vector<std::string> ExploredReports() {
  const std::vector<std::string>& lines = core::Reports().lines;
  // The start is capped at the list's length, in case the reports have been shortened since it was
  // noted.
  const size_t from = std::min(State().reportStart, lines.size());
  if (!State().counting) return {};
  return {lines.begin() + static_cast<ptrdiff_t>(from), lines.end()};
}

void ExploreBeforeCommand(const char* name) {
  ExploreState& s = State();
  if (!s.armed) return;
  // Stop reports this position, so it has to be noted before any of the tests below.
  s.commandAt = state::Store().live.position;
  if (s.counting) s.statements[s.commandAt] += 1;
  const std::string command = name;
  if (command == "ZTIT") {
    // The first title before any choice is the start of the game; any
    // other ends the route.
    if (s.titleSeen || s.taken > 0) Stop(ExploreStop::Kind::Title, command);
    // Set only after the test above, or the first title would end the route by itself.
    s.titleSeen = true;
  } else if (command == "ZOTH") {
    Stop(ExploreStop::Kind::Minigame, command);
  } else if (command == "EFM" || command == "EMOV" || command == "ZHSS") {
    Stop(ExploreStop::Kind::Screen, command);
  }
}

void ExploreLabelPassed(const char* name) {
  ExploreState& s = State();
  if (s.armed && s.counting) s.labels.insert(name);
}

void ExploreScriptEnded() {
  if (Exploring()) Stop(ExploreStop::Kind::ScriptEnd, "");
}

void ExploreThreadEnded() {
  if (Exploring()) Stop(ExploreStop::Kind::ThreadEnd, "");
}

bool ExploreChoice(int count, int& chosen) {
  if (!Exploring()) return false;
  int answer = 0;
  if (NextAnswer(answer)) {
    // An answer beyond the buttons is pulled to the nearest one: 5 with three buttons becomes 2.
    chosen = std::clamp(answer, 0, std::max(count - 1, 0));
    return true;
  }
  std::vector<int> answers;
  std::vector<std::string> texts;
  for (int k = 0; k < count; ++k) {
    answers.push_back(k);
    texts.push_back(core::ScriptText(Arg(2 + k)));
  }
  Stop(ExploreStop::Kind::Branch, "SEP", answers, texts);
  // Sep still gets an answer after the stop, so it does not go on to wait for the mouse.
  chosen = 0;
  return true;
}

bool ExplorePoll(int x, int y, int right, int bottom, const char* label, bool& pressed) {
  if (!Exploring()) return false;
  int answer = 0;
  if (NextAnswer(answer)) {
    // Only 1 stands for a click; any other answer means none.
    pressed = answer == 1;
    return true;
  }
  const std::string where = std::to_string(x) + "," + std::to_string(y) + "-" +
                            std::to_string(right) + "," + std::to_string(bottom);
  // Both outcomes are offered, and answers and texts go in the same order, as in the other
  // branches.
  Stop(ExploreStop::Kind::Branch, "MC", {1, 0},
       {"click in " + where + " to " + core::LabelText(label), "no click in " + where});
  pressed = false;
  return true;
}

bool ExploreHitMap(int& value) {
  if (!Exploring()) return false;
  if (NextAnswer(value)) return true;
  const graphics::Canvas& map = graphics::ProgramCanvases().transition;
  bool seen[256] = {};
  for (int y = 0; y < 480; ++y) {
    // Only values that occur in the map become answers: a map holding just 0 and 3 offers those
    // two.
    for (int x = 0; x < 640; ++x) seen[graphics::GetMaskValue(x, y, map)] = true;
  }
  std::vector<int> answers;
  std::vector<std::string> texts;
  for (int v = 0; v < 256; ++v) {
    if (!seen[v]) continue;
    answers.push_back(v);
    texts.push_back("region " + std::to_string(v));
  }
  Stop(ExploreStop::Kind::Branch, "MI", answers, texts);
  value = 0;
  return true;
}

bool ExploreNewGame() { return Exploring(); }

uint64_t SceneHash() {
  // The clearing below works on a copy, so the live scene keeps its timers and cursor.
  state::SceneState s = state::Store().live;
  // Timers, save time and cursor depend on the clock and the mouse; without clearing them, the
  // same scene reached twice would get different hashes.
  std::memset(s.timers, 0, sizeof s.timers);
  std::memset(&s.saveTime, 0, sizeof s.saveTime);
  s.cursorX = s.cursorY = 0;
  // FNV-1a over the record's bytes.
  uint64_t h = 14695981039346656037ull;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&s);
  // Every byte of the record counts, so a new field that varies between equal runs has to be
  // cleared above as well.
  for (size_t k = 0; k < sizeof s; ++k) {
    h ^= bytes[k];
    h *= 1099511628211ull;
  }
  return h;
}

bool WriteExploreThumbnail(const std::string& path) {
  const graphics::Canvas& screen = graphics::ProgramCanvases().screen;
  if (!screen.pixels || screen.width < 4 || screen.height < 4) return false;
  // A screen of 640 x 480 gives 160 x 120. Up to three columns or rows left over at the right and
  // bottom are dropped.
  const int w = screen.width / 4, h = screen.height / 4;
  std::vector<uint8_t> small(static_cast<size_t>(w) * h * 3);
  // Each pixel the mean of its 4x4 block.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 4; ++dy) {
          const uint8_t* row = screen.pixels + static_cast<size_t>(y * 4 + dy) * screen.stride;
          for (int dx = 0; dx < 4; ++dx) sum += row[(x * 4 + dx) * 3 + c];
        }
        // Sixteen bytes add up to at most 4080, so the mean fits a byte again.
        small[(static_cast<size_t>(y) * w + x) * 3 + c] = static_cast<uint8_t>(sum / 16);
      }
    }
  }
  return formats::WritePng(path, small.data(), w, h, w * 3);
}

const char* ExploreEndName(ExploreStop::Kind kind) {
  switch (kind) {
    case ExploreStop::Kind::Branch: return "branch";
    case ExploreStop::Kind::Title: return "title";
    case ExploreStop::Kind::Screen: return "screen";
    case ExploreStop::Kind::Minigame: return "minigame";
    case ExploreStop::Kind::ScriptEnd: return "script end";
    case ExploreStop::Kind::ThreadEnd: return "thread end";
  }
  return "";
}

// Statements, labels and reports come from the explorer's current state and not from `stop`, so
// this must be called before a reset or a new arming.
std::string ExploreResultJson(const ExploreStop& stop, const std::string& end) {
  char hash[17];
  // Sixteen hex digits and the terminator fill the 17 bytes. The hash goes out as text because
  // many JSON readers keep numbers as doubles, which round above 2^53.
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stop.stateHash));
  save::JsonWriter w;
  w.BeginObject();
  w.Key("end").String(end);
  w.Key("command").String(stop.command);
  w.Key("answers").BeginArray();
  for (int a : stop.answers) w.Int(a);
  w.EndArray();
  w.Key("texts").BeginArray();
  for (const std::string& t : stop.texts) w.String(t);
  w.EndArray();
  w.Key("position").Int(stop.position);
  w.Key("label").String(stop.label);
  w.Key("hash").String(hash);
  w.Key("statements").BeginArray();
  // Positions and counts alternate in one flat list: 120 run once and 340 run twice give 120, 1,
  // 340, 2.
  for (const auto& [at, count] : ExploredStatements()) w.Int(at).Int(count);
  w.EndArray();
  w.Key("labels").BeginArray();
  for (const std::string& name : ExploredLabels()) w.String(core::LabelText(name));
  w.EndArray();
  w.Key("reports").BeginArray();
  for (const std::string& line : ExploredReports()) w.String(line);
  w.EndArray();
  w.EndObject();
  return w.Text() + "\n";
}

void ResetExplore() { State() = ExploreState{}; }

}  // namespace vok::script
