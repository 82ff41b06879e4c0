#include "script/read_skip.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "core/comfort.h"
#include "core/input.h"
#include "save/read_record.h"
#include "script/interpreter.h"
#include "script/layer_state.h"
#include "script/text_log.h"
#include "script/warp.h"
#include "state/store.h"

namespace vok::script {
namespace {

ReadSkipState& State() { return ScriptLayer().modules.readSkip; }

bool Kept() { return core::ComfortConfig().skipRead == 1; }

// The key of the statement being run, with `text` its text.
uint64_t KeyOfCurrent(std::string_view text) {
  ReadSkipState& s = State();
  if (!s.indexed) {
    s.index = IndexStatements();
    s.indexed = true;
  }
  const int32_t begin = Runtime().statementBegin;
  const auto& places = s.index.places;
  const auto it =
      std::lower_bound(places.begin(), places.end(), begin,
                       [](const StatementPlace& p, int32_t at) { return p.begin < at; });
  if (it != places.end() && it->begin == begin) {
    return save::ReadKey(s.index.labels[static_cast<size_t>(it->label)], it->number, text);
  }
  // A position that no reading of the script from its top reaches (one a
  // damaged save brought back): keyed by the label alone.
  const state::SceneState& live = state::Store().live;
  return save::ReadKey(
      std::string_view(live.labelName, strnlen(live.labelName, sizeof live.labelName)), 0, text);
}

}  // namespace

void LoadPagesRead() {
  ReadSkipState& s = State();
  if (!Kept()) return;
  s.writable = save::LoadReadRecord(s.read) != save::ReadRecordLoad::Kept;
}

void NoteShownText(std::string_view text) {
  if (!Kept()) return;
  ReadSkipState& s = State();
  const uint64_t key = KeyOfCurrent(text);
  s.pending.push_back(key);
  if (s.read.count(key) != 0) return;
  s.pendingNew = true;
  if (Warping()) return;
  // Skipping stops here; the system menu's skip is over for good.
  core::Comfort().unreadPage = 1;
  core::Input().autoSkip = 0;
}

void PageShown() {
  ReadSkipState& s = State();
  if (s.pending.empty()) return;
  s.read.insert(s.pending.begin(), s.pending.end());
  s.pending.clear();
  if (!s.pendingNew) return;
  s.pendingNew = false;
  MarkLogPageFirstRead();
  if (s.writable) save::WriteReadRecord(s.read);
}

void ClickWaitEnded() {
  ReadSkipState& s = State();
  s.pending.clear();
  s.pendingNew = false;
  core::Comfort().unreadPage = 0;
}

void ForgetReadSkipIndex() { State().indexed = false; }

}  // namespace vok::script
