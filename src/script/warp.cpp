/*
 * Runs a script forward to a chosen statement, and writes or restores a scene as one binary file.
 * ArmWarp sets the target, WarpBeforeStatement counts towards it before each statement, and the
 * stored callback hears how it ended. A scene is loaded in two steps: LoadWarpScene checks the
 * whole file and keeps its bytes, and TakeUpWarpScene later copies them into the store and the
 * canvases. The second step does not check again, so writer, checker and restorer must keep to the
 * same layout.
 */
#include "script/warp.h"

#include <cstring>
#include <mutex>

#include "graphics/canvas.h"
#include "graphics/primitives.h"
#include "platform/files.h"
#include "save/save_file.h"
#include "script/interpreter.h"
#include "script/layer_state.h"
#include "script/scene_restore.h"
#include "script/text_log.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::script {

namespace {

constexpr char kMagic[8] = {'V', 'O', 'K', 'W', 'A', 'R', 'P', 1};
// No canvas is larger than the parts sheet.
constexpr uint32_t kLargestWidth = 1280, kLargestHeight = 960;

WarpState& State() { return ScriptLayer().modules.warp; }

// The canvases in the file's order.
std::vector<graphics::Canvas*> SceneCanvases() {
  graphics::Canvases& c = graphics::ProgramCanvases();
  // This order is part of the file format: the file holds sizes and pixels but no names, so
  // swapping two canvases of equal size would exchange their pictures unnoticed.
  return {&c.screen,  &c.work, &c.background, &c.transition,
          &c.overlay, &c.mask, &c.sheet,      &c.strip};
}

void PutWord(std::string& out, uint32_t v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A little reader that never leaves its bytes.
struct Reader {
  const std::string& bytes;
  size_t at = 0;
  bool Take(void* to, size_t n) {
    // `at` never passes the end, so the subtraction cannot wrap. A failed read moves nothing.
    if (bytes.size() - at < n) return false;
    std::memcpy(to, bytes.data() + at, n);
    at += n;
    return true;
  }
  bool Skip(size_t n) {
    if (bytes.size() - at < n) return false;
    at += n;
    return true;
  }
};

// With the live record these make the 3 records that LoadWarpScene skips; a slot added here must
// be counted there.
constexpr int kRecordSlots[] = {state::kCheckpointSlot, state::kResumeSlot};

}  // namespace

void ArmWarp(const WarpTarget& target, std::function<void(WarpEnd)> end) {
  WarpState& s = State();
  s.armed = true;
  s.target = target;
  s.end = std::move(end);
  // The label is looked up at the next statement, not here, and once for each arming.
  s.labelChecked = false;
  s.seen = 0;
  s.nextChoice = 0;
}

bool Warping() { return State().armed; }

int WarpChoice(int count) {
  WarpState& s = State();
  if (count <= 0) return 0;
  if (s.nextChoice >= s.target.choices.size()) return 0;
  // Buttons count from 1 in the target and from 0 in the result: 3 gives 2 when four are shown. An
  // entry that does not fit gives the first button, yet is used up all the same.
  const int button = s.target.choices[s.nextChoice++];
  return button >= 1 && button <= count ? button - 1 : 0;
}

void WarpBeforeStatement() {
  WarpState& s = State();
  if (!s.armed) return;
  if (!s.labelChecked) {
    s.labelChecked = true;
    if (!HasLabel(s.target.label.c_str())) {
      s.armed = false;
      s.end(WarpEnd::NoLabel);
      return;
    }
  }
  const state::SceneState& live = state::Store().live;
  // The length limit lets a label name that fills its field without a closing zero compare
  // correctly.
  if (std::strncmp(live.labelName, s.target.label.c_str(), sizeof live.labelName) != 0) {
    // Leaving the label restarts the count, so the statements must be met in one stretch under it.
    s.seen = 0;
    return;
  }
  // The target counts from 0: with 2, two statements under the label pass and the warp ends before
  // the third.
  if (s.seen < s.target.statement) {
    s.seen += 1;
    return;
  }
  // Disarmed first, so Warping() is already false inside the callback.
  s.armed = false;
  s.end(WarpEnd::Reached);
}

bool WriteWarpScene(const std::string& path) {
  state::SaveStore& store = state::Store();
  std::string out(kMagic, sizeof kMagic);
  PutWord(out, sizeof(state::SceneState));
  out.append(reinterpret_cast<const char*>(&store.live), sizeof(state::SceneState));
  {
    std::lock_guard<std::mutex> lock(state::SlotsMutex());
    for (int slot : kRecordSlots) {
      out.append(reinterpret_cast<const char*>(&store.slots[slot]), sizeof(state::SceneState));
    }
  }
  for (const graphics::Canvas* c : SceneCanvases()) {
    PutWord(out, static_cast<uint32_t>(c->width));
    PutWord(out, static_cast<uint32_t>(c->height));
    const size_t n = static_cast<size_t>(c->width) * static_cast<size_t>(c->height) * 3;
    if (c->pixels) {
      out.append(reinterpret_cast<const char*>(c->pixels), n);
    } else {
      // A canvas without pixels still fills its full size with zeros, since the readers work out
      // the length from width and height alone.
      out.append(n, '\0');
    }
  }
  return platform::WriteWholeFile(path, out);
}

bool LoadWarpScene(const std::string& path, std::string& why) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    why = "cannot read " + path;
    return false;
  }
  Reader r{bytes};
  char magic[sizeof kMagic];
  uint32_t recordSize = 0;
  if (!r.Take(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
      !r.Take(&recordSize, sizeof recordSize) || recordSize != sizeof(state::SceneState) ||
      !r.Skip(3 * sizeof(state::SceneState))) {
    why = path + " is not a warp scene of this vok";
    return false;
  }
  for (size_t k = 0; k < SceneCanvases().size(); ++k) {
    uint32_t w = 0, h = 0;
    // The size limits come before the product, which therefore stays at or below 1280 * 960 * 3 =
    // 3,686,400 bytes.
    if (!r.Take(&w, sizeof w) || !r.Take(&h, sizeof h) || w > kLargestWidth || h > kLargestHeight ||
        !r.Skip(size_t{w} * h * 3)) {
      why = path + " is cut short or damaged";
      return false;
    }
  }
  if (r.at != bytes.size()) {
    why = path + " has bytes after the scene";
    return false;
  }
  // Reached only when the whole file fits, so a failed load leaves an earlier pending scene in
  // place.
  State().pending = std::move(bytes);
  return true;
}

bool TakeUpWarpScene() {
  WarpState& s = State();
  if (s.pending.empty()) return false;
  const std::string bytes = std::move(s.pending);
  // A moved-from string need not be empty; clearing it makes sure the scene is taken up only once.
  s.pending.clear();
  Reader r{bytes};
  r.Skip(sizeof kMagic + sizeof(uint32_t));
  state::SaveStore& store = state::Store();
  r.Take(&store.live, sizeof(state::SceneState));
  {
    std::lock_guard<std::mutex> lock(state::SlotsMutex());
    for (int slot : kRecordSlots) r.Take(&store.slots[slot], sizeof(state::SceneState));
  }
  for (graphics::Canvas* c : SceneCanvases()) {
    uint32_t w = 0, h = 0;
    r.Take(&w, sizeof w);
    r.Take(&h, sizeof h);
    const size_t n = size_t{w} * h * 3;
    // A canvas of another size (none today) keeps what it has.
    if (c->pixels && static_cast<uint32_t>(c->width) == w &&
        static_cast<uint32_t>(c->height) == h) {
      r.Take(c->pixels, n);
    } else {
      // Skipping the pixels keeps the reader at the start of the next canvas.
      r.Skip(n);
    }
  }
  ClearTextLog();
  // Fonts and sounds are set up from the live record, and the window from the screen canvas, so
  // both must be restored by now.
  SelectRecordedFonts(store.live);
  RestartRecordedSounds(store.live);
  graphics::Present(graphics::kWindowDC, graphics::ProgramCanvases().screen);
  return true;
}

// Also drops the callback and any scene still waiting to be taken up.
void ResetWarp() { State() = WarpState{}; }

}  // namespace vok::script
