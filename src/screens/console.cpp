/*
 * Provides a text console over the game picture. Key and character input edits a line on the main
 * thread; Submit queues it, and Work runs it while the script thread waits, so commands can read
 * and change the live state. Answers, labels and watched values come back through fields guarded
 * by a mutex, and a dirty flag makes ConsolePass redraw. While the console is closed, ConsolePass
 * also polls the watched registers and shows them as a badge in the window's corner.
 */
#include "screens/console.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <sstream>

#include "core/report.h"
#include "formats/text.h"
#include "graphics/canvas.h"
#include "graphics/overlay_text.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "script/interpreter.h"
#include "script/reload.h"
#include "script/script_store.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::screens {

namespace {

constexpr int kW = platform::kSurfaceWidth, kH = platform::kSurfaceHeight;
constexpr size_t kOutputKept = 200;
constexpr size_t kShownLines = 22;  // of the output, above the typed line
constexpr size_t kMostWatched = 8;
constexpr size_t kLineLimit = 200;  // characters of a typed line
constexpr uint32_t kWatchPollMs = 100;
constexpr int kBadgeWidth = 200, kBadgeRowHeight = 18;
constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0xC0C0C0, kYellow = 0x40E0FF;

// Used for Tab completion alone. Run compares the names itself and has its own help text, so a new
// command has to be added in all three places.
const char* const kCommands[] = {"where", "reg",    "watch", "unwatch",
                                 "jump",  "canvas", "sound", "help"};

// A copy of the register's value taken in Work, so that the main thread can draw the badge without
// reading the live registers.
struct Watched {
  int reg = 0;
  int32_t value = 0;
};

struct ConsoleState {
  bool enabled = false;
  // The main thread's own.
  bool open = false;
  std::string line;
  std::vector<std::string> history;
  size_t historyAt = 0;  // history.size(): the line being typed
  std::unique_ptr<platform::WindowOverlay> overlay;
  // The picture under the console as it was on opening. Each Draw starts from a copy, so old text
  // doesn't pile up.
  std::vector<uint8_t> backdrop;
  uint32_t lastPoll = 0;
  std::vector<Watched> badgeShows;  // what the corner shows now

  // Shared with the work done while the script thread waits.
  std::mutex mutex;
  std::deque<std::string> queued;
  std::deque<graphics::OverlayLine> output;
  std::vector<std::string> labels;  // UTF-8, for Tab
  std::vector<Watched> watched;
  // Set at the end of Work and taken by ConsolePass; atomic because it is tested without the
  // mutex.
  std::atomic<bool> dirty{false};
};
ConsoleState& Console() {
  // Allocated once and not destroyed at exit, so late callers still find it.
  static ConsoleState* s = new ConsoleState{};
  return *s;
}

std::string Trimmed(const std::string& s) {
  // Strips spaces only, not tabs. For "  reg 5 " the first kept index is 2 and the last 6, so five
  // characters remain.
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A whole decimal number within [low, high].
bool Number(const std::string& text, long long low, long long high, long long& out) {
  // Without this test an empty text would pass as 0, since strtoll stops at once on the closing
  // NUL.
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but doesn't clear it on success, so an old value would spoil
  // the test. The *end check refuses trailing characters, as in "5x".
  errno = 0;
  out = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && *end == 0 && out >= low && out <= high;
}

// "5" or "R5": a register number.
bool RegisterNumber(std::string text, long long& n) {
  // One letter is dropped, so "RR5" still fails in Number, and so does a lone "R".
  if (!text.empty() && (text[0] == 'R' || text[0] == 'r')) text.erase(0, 1);
  return Number(text, 0, state::kRegisterCount - 1, n);
}

std::string RegisterLine(long long n) {
  // n is used as an index unchecked; callers pass it through RegisterNumber first.
  return "R" + std::to_string(n) + " = " + std::to_string(state::Store().live.registers[n]);
}

std::string Field(const char* field, size_t size) {
  return core::LabelText(std::string(field, strnlen(field, size)));
}

std::vector<std::string> Where() {
  const state::SceneState& live = state::Store().live;
  const std::string label(live.labelName, strnlen(live.labelName, sizeof live.labelName));
  const std::string shown =
      label.empty() ? "(before any label)" : "&" + core::LabelText(label) + "&";
  const char* command = script::Runtime().name;
  script::ReloadPlace place;
  // When the position can't be matched to a statement, the byte offset is given instead.
  if (!script::PlaceOf(script::ScriptData(), label, live.position, place)) {
    return {shown + " at byte " + std::to_string(live.position) + ", in " + command};
  }
  std::vector<std::string> out;
  // The statement being run is the last one before the next: the
  // position stands after it while it runs.
  if (place.label == label && place.statement > 0) {
    out.push_back(shown + "/" + std::to_string(place.statement) + ": " + command);
  } else {
    out.push_back(shown + ": " + command);
  }
  // With place.statement at 3 the running statement is shown as number 3 and the next as number 4.
  // An empty next text stands for the end of the script.
  out.push_back("next: " +
                (place.next.empty()
                     ? std::string("(the end of the script)")
                     : (place.label.empty() ? std::string()
                                            : "&" + core::LabelText(place.label) + "&/" +
                                                  std::to_string(place.statement + 1) + " ") +
                           core::ScriptText(place.next)));
  return out;
}

std::vector<std::string> Canvases() {
  graphics::Canvases& c = graphics::ProgramCanvases();
  const std::pair<const char*, const graphics::Canvas*> all[] = {
      {"screen", &c.screen},           {"1 work", &c.work},       {"2 background", &c.background},
      {"3 transition", &c.transition}, {"4 overlay", &c.overlay}, {"5 mask", &c.mask},
      {"6 sheet", &c.sheet},           {"strip", &c.strip}};
  std::vector<std::string> out;
  for (const auto& [name, canvas] : all) {
    out.push_back(std::string(name) + ": " +
                  (canvas->picture.empty() ? std::string("-") : canvas->picture));
  }
  const state::SceneState& live = state::Store().live;
  std::string scene = "scene: background " + Field(live.backgroundName, sizeof live.backgroundName);
  // Stops after five layers even if layerCount is larger.
  for (int k = 0; k < live.layerCount && k < 5; ++k) {
    scene += ", layer " + Field(live.layerName[k], sizeof live.layerName[k]) + " at " +
             std::to_string(live.layerX[k]);
  }
  out.push_back(scene);
  return out;
}

std::vector<std::string> Sounds() {
  std::vector<std::string> out;
  int k = 0;
  for (const sound::WaveChannel& ch : sound::Wave().channels) {
    // Loaded once, so all the comparisons below see the same value even if the state changes
    // meanwhile.
    const int32_t st = ch.state.load();
    const std::string state = st == sound::WAVE_PLAY       ? "playing"
                              : st == sound::WAVE_PAUSE    ? "paused"
                              : st == sound::WAVE_STOP     ? "stopped"
                              : st == sound::WAVE_FADE_IN  ? "fading in"
                              : st == sound::WAVE_FADE_OUT ? "fading out"
                                                           : "state " + std::to_string(st);
    const std::string name(ch.name, strnlen(ch.name, sizeof ch.name));
    out.push_back(std::to_string(k++) + ": " + (name.empty() ? std::string("-") : name) + ", " +
                  (ch.active.load() ? state : std::string("idle")) + ", volume " +
                  std::to_string(ch.volume.load()) + (ch.loop.load() ? ", looping" : ""));
  }
  return out;
}

std::vector<std::string> Run(const std::string& typed) {
  std::istringstream words(typed);
  std::string command, arg;
  words >> command;
  // Takes the rest of the line with its inner spaces: "reg 5 = 7" gives the command "reg" and the
  // argument "5 = 7".
  std::getline(words >> std::ws, arg);
  arg = Trimmed(arg);
  ConsoleState& s = Console();
  if (command == "help") {
    return {"where: the label and statement being run",
            "reg N, reg N = V: a register, read or set",
            "watch N, unwatch N: a register shown in the corner while the console is closed",
            "jump LABEL: go to the label before the next statement",
            "canvas: the picture last loaded into each canvas",
            "sound: the sound channels",
            "Up, Down: earlier lines; Tab: complete; Escape or F8: close"};
  }
  if (command == "where") return Where();
  if (command == "reg") {
    const size_t eq = arg.find('=');
    long long n = 0;
    // Without an equals sign eq is npos and substr takes the whole argument, so reading and
    // setting share this check.
    if (!RegisterNumber(Trimmed(arg.substr(0, eq)), n))
      return {"reg needs a register from 0 to 1000"};
    if (eq == std::string::npos) return {RegisterLine(n)};
    long long v = 0;
    if (!Number(Trimmed(arg.substr(eq + 1)), INT32_MIN, INT32_MAX, v)) {
      return {"reg N = V needs a value from -2147483648 to 2147483647"};
    }
    // Written straight into the live record; the script thread must not be running the story
    // meanwhile.
    state::Store().live.registers[n] = static_cast<int32_t>(v);
    return {RegisterLine(n)};
  }
  if (command == "watch" || command == "unwatch") {
    long long n = 0;
    if (!RegisterNumber(arg, n)) return {command + " needs a register from 0 to 1000"};
    // Run takes the mutex itself, so it must not be called by code that already holds it:
    // std::mutex can't be locked twice by one thread.
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = std::find_if(s.watched.begin(), s.watched.end(),
                           [&](const Watched& w) { return w.reg == n; });
    if (command == "unwatch") {
      if (it == s.watched.end()) return {"R" + std::to_string(n) + " is not watched"};
      s.watched.erase(it);
      return {"R" + std::to_string(n) + " no longer watched"};
    }
    if (it == s.watched.end()) {
      if (s.watched.size() >= kMostWatched) return {"at most 8 registers are watched"};
      // Stored with its present value, so the badge is right from its first showing. Watching a
      // register twice adds no second entry.
      s.watched.push_back({static_cast<int>(n), state::Store().live.registers[n]});
    }
    return {"watching " + RegisterLine(n)};
  }
  if (command == "jump") {
    std::string bytes;
    // The typed text is UTF-8 while labels are looked up in code page 932, so it is converted
    // first; text that can't be converted is answered like an unknown label.
    if (arg.empty() || !formats::FromUtf8(formats::CodePage::Cp932, arg, bytes) ||
        !script::HasLabel(bytes.c_str())) {
      return {"the script has no label &" + arg + "&"};
    }
    script::JumpBeforeNextStatement(bytes);
    return {"jumps to &" + arg + "& before the next statement"};
  }
  if (command == "canvas") return Canvases();
  if (command == "sound") return Sounds();
  return {"unknown command '" + command + "' (help lists them)"};
}

// What is done while the script thread waits: the lines typed, the label
// names, the watched registers.
void Work() {
  ConsoleState& s = Console();
  std::deque<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Taken out in one swap, so the mutex is free again while the commands run.
    lines.swap(s.queued);
  }
  std::vector<graphics::OverlayLine> answers;
  for (const std::string& line : lines) {
    answers.push_back({"> " + line, kYellow});
    for (const std::string& a : Run(line)) answers.push_back({a, kWhite});
  }
  // The labels, for Tab, only while the console is open: the watch's polls
  // with it closed need none.
  std::vector<std::string> labels;
  const script::ScriptStore& data = script::ScriptData();
  // The list ends at the first empty name or after kLabelCount entries.
  for (int i = 0; s.open && i < script::kLabelCount && data.labels[i].name[0] != 0; ++i) {
    if (const auto name = script::LabelNameOf(data.labels[i])) {
      labels.push_back(core::LabelText(*name));
    }
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  // All results are published under one lock, and the oldest output is dropped beyond 200 lines.
  for (auto& a : answers) s.output.push_back(std::move(a));
  while (s.output.size() > kOutputKept) s.output.pop_front();
  if (s.open) s.labels = std::move(labels);
  // Read after the commands have run, so a register just set with reg shows its new value.
  for (Watched& w : s.watched) w.value = state::Store().live.registers[w.reg];
  s.dirty = true;
}

void Draw() {
  ConsoleState& s = Console();
  if (!s.overlay || !s.overlay->Active()) return;
  std::vector<graphics::OverlayLine> lines{
      {"console: help lists the commands; Escape or F8 closes it", kGrey}};
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    const size_t from = s.output.size() > kShownLines ? s.output.size() - kShownLines : 0;
    for (size_t i = from; i < s.output.size(); ++i) lines.push_back(s.output[i]);
  }
  lines.push_back({"> " + s.line + "_", kWhite});
  std::vector<uint8_t> frame = s.backdrop;
  graphics::DrawOverlayLines(frame.data(), lines);
  s.overlay->Show(frame.data());
}

// The watched registers in the window's corner while the console is closed.
void ShowBadge() {
  ConsoleState& s = Console();
  // Stays empty while the console is open, which removes the badge below.
  std::vector<Watched> now;
  if (!s.open) {
    std::lock_guard<std::mutex> lock(s.mutex);
    now = s.watched;
  }
  auto same = [](const std::vector<Watched>& a, const std::vector<Watched>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
             return x.reg == y.reg && x.value == y.value;
           });
  };
  // ConsolePass comes here on each pass, so the picture is rebuilt only when a register or value
  // has changed.
  if (same(now, s.badgeShows)) return;
  s.badgeShows = now;
  if (now.empty()) {
    platform::SetWindowBadge(nullptr, 0, 0);
    return;
  }
  // Three watched registers give 3 * 18 + 12 = 66 rows.
  const int height = static_cast<int>(now.size()) * kBadgeRowHeight + 12;
  // A full window-sized picture, because DrawOverlayLines is given no dimensions and draws into a
  // frame of that size.
  std::vector<uint8_t> picture(static_cast<size_t>(kW) * kH * 3, 0);
  std::vector<graphics::OverlayLine> lines;
  for (const Watched& w : now) {
    lines.push_back({"R" + std::to_string(w.reg) + " = " + std::to_string(w.value), kWhite});
  }
  // Drawn at the picture's top left, then cut out.
  graphics::DrawOverlayLines(picture.data(), lines, 14);
  std::vector<uint8_t> badge(static_cast<size_t>(kBadgeWidth) * height * 3);
  for (int y = 0; y < height; ++y) {
    // Rows are stored from the bottom up in both pictures, so line y from the top is row kH - 1 -
    // y in one and height - 1 - y in the other.
    std::memcpy(&badge[static_cast<size_t>(height - 1 - y) * kBadgeWidth * 3],
                &picture[static_cast<size_t>(kH - 1 - y) * kW * 3],
                static_cast<size_t>(kBadgeWidth) * 3);
  }
  platform::SetWindowBadge(badge.data(), kBadgeWidth, height);
}

void Open() {
  ConsoleState& s = Console();
  script::DismissReloadMessage();  // the console in its place
  s.overlay = std::make_unique<platform::WindowOverlay>(72);
  if (!s.overlay->Active()) {  // another picture is over the game (the text log)
    s.overlay.reset();
    return;
  }
  s.backdrop.assign(s.overlay->Pixels(), s.overlay->Pixels() + static_cast<size_t>(kW) * kH * 3);
  // Set before the calls below: ShowBadge hides the badge and Work gathers the labels only when
  // open is true.
  s.open = true;
  s.historyAt = s.history.size();
  platform::SetTextInput(true);
  ShowBadge();  // not over the console
  platform::WhileScriptThreadWaits(&Work);
  Draw();
}

void Close() {
  ConsoleState& s = Console();
  // Cleared first, so that ShowBadge at the end brings the watched registers back. History and
  // output are kept for the next opening.
  s.open = false;
  s.overlay.reset();
  s.line.clear();
  platform::SetTextInput(false);
  ShowBadge();
}

void Submit() {
  ConsoleState& s = Console();
  const std::string line = Trimmed(s.line);
  s.line.clear();
  if (line.empty()) {
    Draw();
    return;
  }
  // The same line entered twice in a row is remembered once.
  if (s.history.empty() || s.history.back() != line) s.history.push_back(line);
  s.historyAt = s.history.size();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Queued before Work is asked for, since Work takes whatever is in the queue when it starts.
    s.queued.push_back(line);
  }
  platform::WhileScriptThreadWaits(&Work);
  Draw();
}

void EraseLastCharacter(std::string& line) {
  while (!line.empty()) {
    const auto b = static_cast<unsigned char>(line.back());
    line.pop_back();
    // Continuation bytes have the form 10xxxxxx. For the three bytes E3 81 82 the loop removes 82
    // and 81, then stops after E3.
    if ((b & 0xC0) != 0x80) break;  // the first byte of the character
  }
}

}  // namespace

std::string CompleteConsoleLine(const std::string& line, const std::vector<std::string>& labels,
                                std::vector<std::string>& choices) {
  choices.clear();
  std::string head, word;
  std::vector<std::string> names;
  // With no space yet the command itself is completed; after "jump " it is a label. Any other line
  // comes back unchanged with no choices.
  if (line.find(' ') == std::string::npos) {
    word = line;
    names.assign(std::begin(kCommands), std::end(kCommands));
  } else if (line.rfind("jump ", 0) == 0) {
    head = "jump ";
    word = Trimmed(line.substr(5));
    names = labels;
  } else {
    return line;
  }
  for (const std::string& n : names) {
    // An empty word fits all names. Names that occur twice are offered once.
    if (n.rfind(word, 0) == 0 && std::find(choices.begin(), choices.end(), n) == choices.end()) {
      choices.push_back(n);
    }
  }
  if (choices.empty()) return line;
  if (choices.size() == 1) {
    // A sole match is completed in full, a command with a space after it: "r" becomes "reg ". The
    // choices are cleared so that the caller has nothing to list.
    const std::string done = head + choices[0] + (head.empty() ? " " : "");
    choices.clear();
    return done;
  }
  // As far as every name that fits agrees.
  std::string common = choices[0];
  for (const std::string& c : choices) {
    size_t k = 0;
    while (k < common.size() && k < c.size() && common[k] == c[k]) ++k;
    common.resize(k);
  }
  // Never half a character.
  size_t whole = 0;
  // Names are compared byte by byte, so the common part can end inside a character. If E3 81 82
  // and E3 81 84 agree only in E3 81, that piece is dropped.
  for (size_t i = 0; i < common.size();) {
    const auto b = static_cast<unsigned char>(common[i]);
    const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + n > common.size()) break;
    i += n;
    whole = i;
  }
  common.resize(whole);
  // Keeps what was typed when the names agree no further: "w" fits where and watch and stays "w",
  // with both as choices.
  return head + (common.size() > word.size() ? common : word);
}

void EnableConsole() { Console().enabled = true; }
bool ConsoleEnabled() { return Console().enabled; }
bool ConsoleOpen() { return Console().open; }

// True means the console has taken the key. While it is closed, that is just the console key, and
// only once enabled.
bool ConsoleKey(int32_t key) {
  ConsoleState& s = Console();
  if (!s.enabled) return false;
  if (key == platform::kKeyConsole) {
    if (s.open) {
      Close();
    } else {
      Open();
    }
    return true;
  }
  if (!s.open) return false;
  switch (key) {
    case platform::kKeyEscape: Close(); return true;
    case platform::kKeyEnter: Submit(); return true;
    case platform::kKeyBackspace: EraseLastCharacter(s.line); break;
    case platform::kKeyUp:
      // At the oldest line, or with no history, the typed line is left as it is.
      if (s.historyAt > 0) s.line = s.history[--s.historyAt];
      break;
    case platform::kKeyDown:
      if (s.historyAt < s.history.size()) ++s.historyAt;
      // Going past the newest entry gives an empty line; a half-typed line replaced by Up is not
      // brought back.
      s.line = s.historyAt < s.history.size() ? s.history[s.historyAt] : std::string();
      break;
    case platform::kKeyTab: {
      std::vector<std::string> labels, choices;
      {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Copied out, so the completion runs without the lock.
        labels = s.labels;
      }
      s.line = CompleteConsoleLine(s.line, labels, choices);
      if (!choices.empty()) {
        std::string all;
        for (const std::string& c : choices) all += (all.empty() ? "" : "  ") + c;
        std::lock_guard<std::mutex> lock(s.mutex);
        s.output.push_back({all, kGrey});
      }
      break;
    }
    default: return true;  // every other key is the console's while it is open
  }
  // Reached by the keys that edit the line. Draw locks the mutex, so the locks above have to be
  // released by now.
  Draw();
  return true;
}

bool ConsoleChar(char32_t ch) {
  ConsoleState& s = Console();
  if (!s.open) return false;
  // Control characters are swallowed. The limit counts bytes and is tested before adding, so
  // typing alone can reach 203: 199 plus a four-byte character.
  if (ch < 0x20 || ch == 0x7F || s.line.size() >= kLineLimit) return true;
  std::string utf8;
  // The code point back to UTF-8.
  if (ch < 0x80) {
    utf8 = static_cast<char>(ch);
  } else if (ch < 0x800) {
    utf8 = {static_cast<char>(0xC0 | (ch >> 6)), static_cast<char>(0x80 | (ch & 0x3F))};
  } else if (ch < 0x10000) {
    // For U+3042 this gives E3 81 82.
    utf8 = {static_cast<char>(0xE0 | (ch >> 12)), static_cast<char>(0x80 | ((ch >> 6) & 0x3F)),
            static_cast<char>(0x80 | (ch & 0x3F))};
  } else if (ch < 0x110000) {
    utf8 = {static_cast<char>(0xF0 | (ch >> 18)), static_cast<char>(0x80 | ((ch >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((ch >> 6) & 0x3F)), static_cast<char>(0x80 | (ch & 0x3F))};
  }
  s.line += utf8;
  Draw();
  return true;
}

void ConsolePass() {
  ConsoleState& s = Console();
  if (!s.enabled) return;
  // The flag is cleared before drawing, so work that finishes during Draw sets it again and is
  // shown on the next pass.
  if (s.open && s.dirty.exchange(false)) Draw();
  bool watching = false;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    watching = !s.watched.empty();
  }
  const uint32_t now = platform::TickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x60 is 112
  // ms.
  if (watching && !s.open && now - s.lastPoll >= kWatchPollMs) {
    s.lastPoll = now;
    platform::WhileScriptThreadWaits(&Work);
  }
  // Called even with nothing watched, so the badge goes away after the last unwatch.
  ShowBadge();
}

// Runs on the calling thread at once, past the queue and the output, so the caller must see to it
// that the live state may be touched.
std::vector<std::string> RunConsoleCommand(const std::string& line) { return Run(Trimmed(line)); }

void ResetConsole() {
  ConsoleState& s = Console();
  // Close comes before the lock because its ShowBadge takes the mutex, and before the badge is
  // removed because it may put the badge back.
  if (s.open) Close();
  platform::SetWindowBadge(nullptr, 0, 0);
  std::lock_guard<std::mutex> lock(s.mutex);
  s.enabled = false;
  s.line.clear();
  s.history.clear();
  s.historyAt = 0;
  s.badgeShows.clear();
  s.queued.clear();
  s.output.clear();
  s.labels.clear();
  s.watched.clear();
  s.dirty = false;
}

}  // namespace vok::screens
