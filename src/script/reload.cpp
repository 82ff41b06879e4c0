#include "script/reload.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "archive/pack.h"
#include "core/report.h"
#include "graphics/overlay_text.h"
#include "platform/clock.h"
#include "platform/file_watch.h"
#include "platform/window.h"
#include "resources/builtin.h"
#include "script/chapters.h"
#include "script/interpreter.h"
#include "script/layer_state.h"
#include "script/read_skip.h"
#include "script/script_compiler.h"
#include "script/script_file.h"
#include "script/shown_language.h"
#include "state/store.h"

namespace vok::script {

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kTab = 9, kLf = 10, kCr = 13, kSpace = 32;
// A change is taken once the files have been quiet this long: an editor's
// save is often several writes and a rename.
constexpr uint32_t kQuietMs = 300;
constexpr uint32_t kPollMs = 100;
constexpr uint32_t kYellow = 0x40E0FF, kWhite = 0xFFFFFF, kGrey = 0xC0C0C0;

struct ReloadState {
  bool enabled = false;
  ReloadSetup setup;
  std::unique_ptr<platform::FileWatch> watch;
  uint32_t lastPoll = 0, lastChange = 0;
  bool changeSeen = false;

  std::mutex pendingMutex;
  std::unique_ptr<ScriptStore> pending;  // compiled, waiting for the script thread
  bool reopenPack = false;
  std::atomic<bool> hasPending{false};

  std::mutex shownMutex;
  std::unique_ptr<platform::WindowOverlay> shown;
};
ReloadState& Reloading() {
  static ReloadState* s = new ReloadState{};
  return *s;
}

uint8_t At(const ScriptStore& s, int32_t p) { return ScriptByte(s, p); }

// One command from its first byte, passed over as the interpreter reads it:
// the name, then the arguments of its row (an unknown command: the rest of
// its line). The position after it.
int32_t PassCommand(const ScriptStore& s, int32_t pos) {
  char buf[kTokenBufferSize];
  ReadToken(s.text, pos, buf, '(', kCr, 0);
  const CommandRow* row = CommandRowOf(FindCommand(buf));
  if (row == nullptr || row->handler == nullptr) {
    ReadToken(s.text, pos, buf, kCr, 0, 0);
    return pos;
  }
  for (int k = 1; k <= row->args && k <= 10; ++k) {
    const uint8_t stop = k == row->args ? ')' : ',';
    if (ReadToken(s.text, pos, buf, stop, 0, 0) != kTokenCut) continue;
    for (uint8_t b = At(s, pos); b != stop && b != 0; b = At(s, pos)) {
      pos += IsLeadByte(b) ? 2 : 1;
    }
    if (At(s, pos) == stop) pos += 1;
  }
  return pos;
}

enum class Ahead { Command, Mark, End, Filler };

// What lies at `pos`; white space and a comment are passed (Filler), a
// mark is passed with its name in `mark`.
Ahead Look(const ScriptStore& s, int32_t& pos, std::string& mark) {
  char buf[kTokenBufferSize];
  switch (At(s, pos)) {
    case kTab:
    case kLf:
    case kCr:
    case kSpace: pos += 1; return Ahead::Filler;
    case ';':
      pos += 1;
      ReadToken(s.text, pos, buf, kCr, 0, 0);
      return Ahead::Filler;
    case '&':
      pos += 1;
      ReadToken(s.text, pos, buf, '&', 0, 0);
      mark.assign(buf, strnlen(buf, sizeof(state::SceneState{}.labelName) - 1));
      return Ahead::Mark;
    case '%':
    case 0: return Ahead::End;
    default: return Ahead::Command;
  }
}

// The start of a label's statements: its record's position (0 for "").
bool LabelStart(const ScriptStore& s, std::string_view label, int32_t& start) {
  start = 0;
  if (label.empty()) return true;
  const int rec = FindLabel(s, label);
  if (rec < 0) return false;
  start = s.labels[rec].position;
  return true;
}

// From the label's start, whole statements up to `untilPosition` (when not
// negative) or `untilCount` of them. Only the label's own mark, at its
// start, may be passed.
bool Walk(const ScriptStore& s, std::string_view label, int32_t& pos, int32_t untilPosition,
          int32_t untilCount, int32_t& count) {
  const int32_t start = pos;
  count = 0;
  std::string mark;
  for (;;) {
    if (untilPosition >= 0 ? pos == untilPosition : count == untilCount) return true;
    if (untilPosition >= 0 && pos > untilPosition) return false;
    const int32_t at = pos;
    switch (Look(s, pos, mark)) {
      case Ahead::Filler: break;
      case Ahead::Mark:
        if (at != start || mark != label) return false;
        break;
      case Ahead::End: return false;
      case Ahead::Command:
        pos = PassCommand(s, pos);
        ++count;
        break;
    }
  }
}

// The statement to run next from `pos`: a mark passed on the way makes it
// the first of that label.
void NextOf(const ScriptStore& s, int32_t pos, ReloadPlace& place) {
  std::string mark;
  for (;;) {
    const int32_t at = pos;
    switch (Look(s, pos, mark)) {
      case Ahead::Filler: break;
      case Ahead::Mark:
        place.label = mark;
        place.statement = 0;
        break;
      case Ahead::End: place.next.clear(); return;
      case Ahead::Command: {
        const int32_t end = PassCommand(s, at);
        place.next.clear();
        for (int32_t p = at; p < std::min<int32_t>(end, kScriptTextSize); ++p) {
          place.next.push_back(static_cast<char>(At(s, p)));
        }
        return;
      }
    }
  }
}

std::string LabelName(const char* field, size_t size) {
  return std::string(field, strnlen(field, size));
}

std::string PlaceText(const ReloadPlace& p) {
  return (p.label.empty() ? std::string("(the top)") : "&" + core::LabelText(p.label) + "&") + "/" +
         std::to_string(p.statement + 1);
}

// A position of the old script in the new one (Resume says how), for the
// live record, its loops and the saved records.
Resume Remap(const ScriptStore& from, const ScriptStore& to, const std::string& label,
             int32_t position, int32_t& out, ReloadPlace& place) {
  if (PlaceOf(from, label, position, place)) return ResumeAt(to, place, out);
  place = ReloadPlace{label, 0, ""};
  if (!LabelStart(to, label, out)) return Resume::LabelGone;
  return Resume::LabelStart;
}

// The ways back of `rec`'s loops, inside `label`, from the old text into
// the new; a loop whose place is gone keeps its old one.
void CarryLoops(const ScriptStore& from, const ScriptStore& to, const std::string& label,
                state::SceneState& rec) {
  ReloadPlace ignored;
  for (state::LoopRecord& loop : rec.loops) {
    int32_t p = 0;
    if (loop.position != 0 &&
        Remap(from, to, label, loop.position, p, ignored) != Resume::LabelGone) {
      loop.position = p;
    }
  }
}

// A kept record's position and loops, from the old text into the new.
void CarryRecord(const ScriptStore& from, const ScriptStore& to, state::SceneState& rec) {
  const std::string label = LabelName(rec.labelName, sizeof rec.labelName);
  ReloadPlace ignored;
  int32_t p = 0;
  if (Remap(from, to, label, rec.position, p, ignored) != Resume::LabelGone) rec.position = p;
  CarryLoops(from, to, label, rec);
}

void ShowMessage(const std::vector<graphics::OverlayLine>& lines) {
  ReloadState& r = Reloading();
  std::lock_guard<std::mutex> lock(r.shownMutex);
  r.shown.reset();
  auto overlay = std::make_unique<platform::WindowOverlay>(64);
  // Another overlay is up (the text log): standard error has said it.
  if (!overlay->Active()) return;
  std::vector<uint8_t> picture(overlay->Pixels(),
                               overlay->Pixels() + static_cast<size_t>(platform::kSurfaceWidth) *
                                                       platform::kSurfaceHeight * 3);
  graphics::DrawOverlayLines(picture.data(), lines);
  overlay->Show(picture.data());
  r.shown = std::move(overlay);
}

void Refused(const std::string& headline, const std::vector<std::string>& details) {
  std::vector<graphics::OverlayLine> lines{{headline, kYellow}};
  std::fprintf(stderr, "vok: reload: %s\n", headline.c_str());
  for (const std::string& d : details) {
    std::fprintf(stderr, "vok: reload: %s\n", d.c_str());
    lines.push_back({d, kWhite});
  }
  lines.push_back({"(a click or a key closes this)", kGrey});
  ShowMessage(lines);
}

// A source file's name as the messages give it: from the game directory.
std::string ShownFile(const std::string& file) {
  const fs::path game = fs::path(Reloading().setup.sourceDir).parent_path();
  const fs::path rel = fs::path(file).lexically_relative(game);
  if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
  return file;
}

// index.idx as it stands, to tell whether a build made the pack again.
std::string PackStamp() {
  std::error_code ec;
  const fs::path index(archive::kPackIndexFile);
  const auto size = fs::file_size(index, ec);
  if (ec) return "";
  const auto time = fs::last_write_time(index, ec);
  return std::to_string(static_cast<unsigned long long>(size)) + " " +
         std::to_string(static_cast<long long>(time.time_since_epoch().count()));
}

}  // namespace

bool PlaceOf(const ScriptStore& s, std::string_view label, int32_t position, ReloadPlace& place) {
  int32_t pos = 0;
  if (!LabelStart(s, label, pos)) return false;
  int32_t count = 0;
  if (!Walk(s, label, pos, position, -1, count)) return false;
  place.label = std::string(label);
  place.statement = count;
  NextOf(s, pos, place);
  return true;
}

Resume ResumeAt(const ScriptStore& s, const ReloadPlace& place, int32_t& position) {
  int32_t start = 0;
  if (!LabelStart(s, place.label, start)) return Resume::LabelGone;
  position = start;
  int32_t pos = start, count = 0;
  if (!Walk(s, place.label, pos, -1, place.statement, count)) return Resume::LabelStart;
  ReloadPlace here{place.label, place.statement, ""};
  NextOf(s, pos, here);
  if (here.label != place.label || here.statement != place.statement || here.next != place.next) {
    return Resume::LabelStart;
  }
  position = pos;
  return Resume::Same;
}

bool EnableReload(const ReloadSetup& setup) {
  ReloadState& r = Reloading();
  r.enabled = true;
  r.setup = setup;
  r.watch.reset();
  if (!setup.watch) return true;
  r.watch = std::make_unique<platform::FileWatch>(setup.sourceDir);
  if (r.watch->Ok()) return true;
  std::fprintf(stderr, "vok: cannot watch %s; Shift+R reloads by hand\n", setup.sourceDir.c_str());
  r.watch.reset();
  return false;
}

bool ReloadEnabled() { return Reloading().enabled; }

void WatchPass() {
  ReloadState& r = Reloading();
  if (!r.watch) return;
  const uint32_t now = platform::TickCount();
  if (now - r.lastPoll >= kPollMs) {
    r.lastPoll = now;
    if (r.watch->Changed()) {
      r.changeSeen = true;
      r.lastChange = now;
    }
  }
  if (r.changeSeen && now - r.lastChange >= kQuietMs) {
    r.changeSeen = false;
    ReloadNow();
  }
}

void ReloadNow() {
  ReloadState& r = Reloading();
  if (!r.enabled) return;
  JoinedScript joined;
  std::string why;
  if (!JoinChapters(fs::path(r.setup.sourceDir) / "script", joined, why)) {
    Refused("the script was not reloaded; the old one goes on", {why});
    return;
  }
  const CompileResult compiled = CompileScript(joined.text, {}, joined.parts);
  if (!compiled.Ok()) {
    std::vector<std::string> details;
    for (const CompileMessage& e : compiled.errors) {
      const std::string file = ShownFile(e.file.empty() ? joined.parts.front().file : e.file);
      details.push_back(e.line > 0 ? file + ":" + std::to_string(e.line) + ":" +
                                         std::to_string(e.column) + ": " + e.text
                                   : file + ": " + e.text);
    }
    Refused("the script does not compile; the old one goes on", details);
    return;
  }
  // The pictures and sounds that changed, by the game maker's build; the
  // pack is opened again only when the build made it anew.
  bool reopen = false;
  if (r.setup.rebuild) {
    const std::string before = PackStamp();
    if (const int rc = r.setup.rebuild(); rc != 0) {
      std::fprintf(stderr,
                   "vok: reload: the build of the pictures and sounds failed (exit %d); the "
                   "script is reloaded alone\n",
                   rc);
    }
    reopen = PackStamp() != before;
  }
  // The text area as loading script.chs leaves it: the key's characters
  // after the text.
  auto store = std::make_unique<ScriptStore>();
  std::memset(store.get(), 0, sizeof(ScriptStore));
  std::memcpy(store->labels, compiled.labels.data(), compiled.labels.size() * sizeof(LabelRecord));
  std::memcpy(store->text, compiled.text.data(), compiled.text.size());
  XorScriptText(store->text + compiled.text.size(), kScriptTextSize - compiled.text.size(),
                resources::Settings().scriptKey, compiled.text.size());
  DismissReloadMessage();
  {
    std::lock_guard<std::mutex> lock(r.pendingMutex);
    r.pending = std::move(store);
    r.reopenPack = r.reopenPack || reopen;
  }
  r.hasPending = true;
}

void ServeReload() {
  ReloadState& r = Reloading();
  if (!r.hasPending.load()) return;
  std::unique_ptr<ScriptStore> next;
  bool reopen = false;
  {
    std::lock_guard<std::mutex> lock(r.pendingMutex);
    next = std::move(r.pending);
    reopen = r.reopenPack;
    r.reopenPack = false;
    r.hasPending = false;
  }
  if (!next) return;
  if (reopen && archive::OpenPack() == 0) {
    std::fprintf(stderr, "vok: reload: cannot open the pack again\n");
  }
  const ScriptStore& old = ScriptData();
  state::SaveStore& store = state::Store();
  state::SceneState& live = store.live;
  const std::string label = LabelName(live.labelName, sizeof live.labelName);
  ReloadPlace place;
  int32_t position = 0;
  const Resume how = Remap(old, *next, label, live.position, position, place);
  if (how == Resume::LabelGone) {
    Refused("the script was not reloaded; the old one goes on",
            {"the label &" + core::LabelText(place.label) + "& being played is gone from it"});
    return;
  }
  // The loops and the kept records point into the script too: the
  // checkpoint and resume slots, and the pages a step back returns to.
  CarryLoops(old, *next, label, live);
  {
    std::lock_guard<std::mutex> lock(state::SlotsMutex());
    for (int slot : {state::kCheckpointSlot, state::kResumeSlot}) {
      CarryRecord(old, *next, store.slots[slot]);
    }
  }
  for (StepRing::Step& step : ScriptLayer().modules.steps.steps) {
    if (step.record) CarryRecord(old, *next, *step.record);
  }
  std::memcpy(&ScriptData(), next.get(), sizeof(ScriptStore));
  // What was made from the old text: the labels, the shown texts, the
  // statements' numbers.
  IndexLabels();
  ForgetShownTexts();
  ForgetReadSkipIndex();
  live.position = position;
  std::string where;
  if (how == Resume::Same) {
    where = PlaceText(place);
  } else {
    where = "the start of " + (place.label.empty() ? std::string("the script")
                                                   : "&" + core::LabelText(place.label) + "&");
  }
  std::fprintf(stderr, "vok: reload: the script is reloaded; it goes on at %s\n", where.c_str());
}

bool DismissReloadMessage() {
  ReloadState& r = Reloading();
  std::lock_guard<std::mutex> lock(r.shownMutex);
  if (!r.shown) return false;
  r.shown.reset();
  return true;
}

void ResetReload() {
  ReloadState& r = Reloading();
  DismissReloadMessage();
  std::lock_guard<std::mutex> lock(r.pendingMutex);
  r.enabled = false;
  r.setup = ReloadSetup{};
  r.watch.reset();
  r.changeSeen = false;
  r.pending.reset();
  r.reopenPack = false;
  r.hasPending = false;
}

}  // namespace vok::script
