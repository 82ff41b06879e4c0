/*
 * Runs the story script one statement after another on a thread of its own. ScriptThread loops
 * over ExecuteStatement, which passes over white space, comments and label marks, reads a command
 * name with ReadToken and its arguments with ReadArgs, then calls the handler in the command's
 * row. Handlers find their arguments in the buffers of Runtime() and change the live scene, whose
 * position says where reading goes on. Jumps only move that position. The label index is built
 * from the script store, so it has to follow each change of the store.
 */
#include "script/interpreter.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/input.h"
#include "core/report.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "script/explore.h"
#include "script/reload.h"
#include "script/script_compiler.h"
#include "script/script_store.h"
#include "script/shown_language.h"
#include "script/warp.h"
#include "state/store.h"

namespace vok::script {

ScriptStore& ScriptData() {
  // 3.4 MB, kept for the whole run, in pages of its own: zero from the
  // system, so that only what the script fills costs memory.
  static ScriptStore* store = [] {
    void* pages = platform::AllocPages(sizeof(ScriptStore));
    if (!pages) throw std::bad_alloc();
    // No parentheses after the type: value-initialising the store could write zeros through all of
    // its pages and so make the system back them with memory.
    return new (pages) ScriptStore;
  }();
  return *store;
}

namespace {

// The label names (views into the records) to the first record of each.
struct LabelIndex {
  // The keys own no bytes but point into the label records, so the map must be cleared or rebuilt
  // whenever those records change.
  std::unordered_map<std::string_view, int32_t> byName;
  bool built = false;
};

LabelIndex& Labels() {
  static LabelIndex* index = new LabelIndex{};
  return *index;
}

}  // namespace

void ResetScriptData() {
  platform::ClearPages(&ScriptData(), sizeof(ScriptStore));
  // The keys point into the records just zeroed, so they go too; with `built` false, the next
  // HasLabel or JumpToLabel indexes afresh.
  Labels().byName.clear();
  Labels().built = false;
}

void IndexLabels() {
  LabelIndex& index = Labels();
  index.byName.clear();
  const ScriptStore& s = ScriptData();
  // The first empty name ends the list. Of two labels with the same name emplace keeps the
  // earlier, so a jump goes to the first.
  for (int i = 0; i < kLabelCount && s.labels[i].name[0] != 0; ++i) {
    if (const auto name = LabelNameOf(s.labels[i])) index.byName.emplace(*name, i);
  }
  index.built = true;
}

ScriptRuntime& Runtime() {
  static ScriptRuntime* runtime = new ScriptRuntime{};
  return *runtime;
}

namespace {

constexpr uint8_t kTab = 9, kLf = 10, kCr = 13, kSpace = 32;

// The byte at a position; outside the text area there is nothing but NUL
// (a damaged save file can bring back any position).
uint8_t ByteAt(int32_t position) { return ScriptByte(ScriptData(), position); }

// A 127-byte field copy that never splits a double-byte character.
void CopyBounded(char* dst, size_t capacity, const char* src) {
  size_t n = 0;
  size_t len = std::strlen(src);
  while (n < len) {
    size_t step = IsLeadByte(static_cast<uint8_t>(src[n])) && n + 1 < len ? 2 : 1;
    // One byte stays free for the NUL. With a capacity of 6 and three double-byte characters, n
    // goes 0, 2, 4; the third would need 4 + 2 > 5, so it is dropped whole and the rest is zeroed.
    if (n + step > capacity - 1) break;
    n += step;
  }
  std::memcpy(dst, src, n);
  std::memset(dst + n, 0, capacity - n);
}

state::SceneState& Live() { return state::Store().live; }

}  // namespace

int ReadToken(const uint8_t* text, int32_t& position, char* out, uint8_t stop1, uint8_t stop2,
              uint8_t stop3) {
  auto at = [&](int32_t p) -> uint8_t {
    // Only the script text is read through the bounds check. Any other text must hold a stop byte
    // or be long enough to reach the token limit, since a NUL does not end a token.
    if (text == ScriptData().text) return ByteAt(p);
    return text[p];
  };
  size_t j = 0;
  while (j < kTokenBufferSize) {
    uint8_t b = at(position);
    if (IsLeadByte(b)) {
      if (j + 2 > kTokenBufferSize - 1) {  // no room for both bytes and the NUL
        out[j] = 0;
        position += 1;
        return kTokenCut;
      }
      out[j++] = static_cast<char>(b);
      position += 1;
      b = at(position);
      out[j] = static_cast<char>(b);
    }
    int match = 0;
    if (stop1 != 0 && b == stop1) {
      match = 1;
    } else if (stop2 != 0 && b == stop2) {
      match = 2;
    } else if (stop3 != 0 && b == stop3) {
      match = 3;
    }
    // Tested before the limit below, so a token that exactly fills the buffer and is followed by
    // its stop still counts as whole.
    if (match != 0) {
      out[j] = 0;
      position += 1;
      return match;
    }
    if (j == kTokenBufferSize - 1) {  // the last byte is kept for the NUL
      out[j] = 0;
      position += 1;
      return kTokenCut;
    }
    out[j++] = static_cast<char>(b);
    position += 1;
  }
  out[kTokenBufferSize - 1] = 0;
  return kTokenCut;
}

int FindCommand(const char* name) {
  for (int i = 0; i < kCommandTableSize; ++i) {
    // An empty name can match an unused number, for which CommandName gives "", so a match alone
    // does not prove there is a command to run; ExecuteStatement also checks the row and its
    // handler.
    if (std::strcmp(CommandName(i), name) == 0) return i;
  }
  return kCommandTableSize;
}

const char* CommandName(int number) {
  const CommandRow* row = CommandRowOf(number);
  return row ? row->name : "";
}

bool HasLabel(const char* name) {
  if (!Labels().built) IndexLabels();
  return Labels().byName.count(std::string_view(name)) != 0;
}

bool JumpToLabel(const char* name) {
  if (!Labels().built) IndexLabels();
  const auto it = Labels().byName.find(std::string_view(name));
  if (it == Labels().byName.end()) {
    core::ReportError(" 不存在剧本编号 " + core::LabelText(name) + " ");
    return false;
  }
  // Position and label name change together, as reports name the label the script stands in. An
  // unknown label changes neither, and the script runs on from where it was.
  Live().position = ScriptData().labels[it->second].position;
  CopyBounded(Live().labelName, sizeof(Live().labelName), name);
  return true;
}

int32_t Atoi(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    // Held at INT_MAX + 1 so that a long row of digits cannot overflow v. That one extra lets
    // "-2147483648" come out exact, while "2147483648" is brought down to INT_MAX after the sign
    // is applied.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return static_cast<int32_t>(v);
}

namespace {
// Reads argument k of `count` at `pos` into `out`; false when it was cut at
// the token limit. The rest of an overlong argument is passed over up to
// its end, so that the statements after it still line up.
bool ReadArg(int k, int count, int32_t& pos, char* out) {
  const uint8_t stop = k == count ? ')' : ',';
  if (ReadToken(ScriptData().text, pos, out, stop, 0, 0) != kTokenCut) return true;
  // Lead bytes take their second byte along, so the search does not test it as a stop. A NUL ends
  // the search where the closing stop is missing.
  for (uint8_t b = ByteAt(pos); b != stop && b != 0; b = ByteAt(pos)) {
    pos += IsLeadByte(b) ? 2 : 1;
  }
  if (ByteAt(pos) == stop) pos += 1;
  return false;
}
}  // namespace

void ReadArgs(int count) {
  ScriptRuntime& rt = Runtime();
  // A reference, so reading the arguments moves the script itself on to the byte after the last
  // one.
  int32_t& pos = Live().position;
  for (int k = 1; k <= count && k <= 10; ++k) {
    if (ReadArg(k, count, pos, rt.args[k])) continue;
    // ExecuteStatement clears the flag for each statement, so several cut arguments give one
    // report. The cut text stays in args and the handler still runs with it.
    if (!rt.truncated) {
      rt.truncated = true;
      core::ReportError("&" + core::LabelText(Live().labelName) + "&内の" + rt.name +
                        "()命令の引数が4095バイトを超えています");
    }
  }
}

const char* Arg(int k) { return Runtime().args[k]; }
int32_t ArgInt(int k) { return Atoi(Runtime().args[k]); }

int32_t* Register(long long n, const char* command) {
  if (!state::RegisterInRange(n)) {
    core::ReportError(std::string(command) + "()命令のレジスタ番号 " + std::to_string(n) +
                      " は範囲外です (R0～R1000)");
    return nullptr;
  }
  return &Live().registers[n];
}

bool ValueOf(const char* text, const char* command, int32_t& value, bool* isRegister) {
  bool reg = text[0] == 'R';
  if (isRegister) *isRegister = reg;
  if (!reg) {
    value = Atoi(text);
    return true;
  }
  // "R12" reads register 12; a bare "R" reads register 0, as Atoi gives 0 for empty text.
  int32_t* r = Register(Atoi(text + 1), command);
  if (!r) return false;
  value = *r;
  return true;
}

int32_t* DestinationRegister(const char* text, const char* command,
                             std::string_view constantMessage) {
  if (text[0] == 'R') return Register(Atoi(text + 1), command);
  // Reported but not refused: "12" still names register 12, and null comes back only when the
  // number is out of range.
  core::ReportError(constantMessage);
  return Register(Atoi(text), command);
}

namespace {

struct OutsideJump {
  std::mutex mutex;
  std::string label;
  std::atomic<bool> asked{false};
};
OutsideJump& Outside() {
  static OutsideJump* j = new OutsideJump{};
  return *j;
}

void ServeOutsideJump() {
  OutsideJump& j = Outside();
  // Checked without the lock, since this runs before every statement and a request is rare. One
  // that arrives just after the check waits for the next statement.
  if (!j.asked.load()) return;
  std::string label;
  {
    // Label and flag are taken together under the lock, so a request from another thread falls
    // wholly before or after. The jump itself is made on the local copy once the lock is free.
    std::lock_guard<std::mutex> lock(j.mutex);
    label = std::move(j.label);
    j.label.clear();
    j.asked = false;
  }
  JumpToLabel(label.c_str());
}

}  // namespace

void JumpBeforeNextStatement(const std::string& label) {
  OutsideJump& j = Outside();
  std::lock_guard<std::mutex> lock(j.mutex);
  // A second request made before the first is served replaces it.
  j.label = label;
  j.asked = true;
}

bool OutsideJumpPending() { return Outside().asked.load(); }

void ResetOutsideJump() {
  OutsideJump& j = Outside();
  std::lock_guard<std::mutex> lock(j.mutex);
  j.label.clear();
  j.asked = false;
}

bool WaitStep() {
  core::SkipActive();
  platform::SleepMs(1);
  return core::QuitRequested() != 1;
}

Flow ExecuteStatement() {
  ScriptRuntime& rt = Runtime();
  ScriptStore& s = ScriptData();
  state::SceneState& live = Live();
  // A script reloaded while playing is taken between two statements, and
  // so is a jump asked for from outside.
  ServeReload();
  // Comes after the reload, so that the label is looked up in the script that will be running.
  ServeOutsideJump();
  for (;;) {
    if (rt.ended) return Flow::Next;
    uint8_t b = ByteAt(live.position);
    switch (b) {
      case kTab:
      case kLf:
      case kCr:
      case kSpace: live.position += 1; continue;
      case ';':
        live.position += 1;
        ReadToken(s.text, live.position, rt.name, kCr, 0, 0);
        continue;
      case '&':
        live.position += 1;
        ReadToken(s.text, live.position, rt.name, '&', 0, 0);
        CopyBounded(live.labelName, sizeof(live.labelName), rt.name);
        ExploreLabelPassed(live.labelName);
        continue;
      case '%':
        // The mark becomes a NUL, so if the position is ever brought back here, the script ends
        // again through the NUL case, without a second report.
        SetScriptByte(s, live.position, 0);
        rt.ended = true;
        core::ReportError("剧本结束");
        return Flow::Next;
      case 0: rt.ended = true; return Flow::Next;
      default: break;
    }
    WarpBeforeStatement();
    rt.statementBegin = live.position;
    rt.truncated = false;
    // Kept apart because live.position moves on as the name and arguments are read, while the
    // calls below need the statement's start.
    const int32_t begin = live.position;
    ReadToken(s.text, live.position, rt.name, '(', kCr, 0);
    ExploreBeforeCommand(rt.name);
    const int number = FindCommand(rt.name);
    const CommandRow* row = CommandRowOf(number);
    if (row == nullptr || row->handler == nullptr) {
      ReadToken(s.text, live.position, rt.args[1], kCr, 0, 0);
      core::ReportError("&" + core::LabelText(live.labelName) + "&内に無効な文字列があります " +
                        core::ScriptText(rt.name) + core::ScriptText(rt.args[1]));
      return Flow::Next;
    }
    ReadArgs(row->args);
    // Noted before TranslateArguments is given the buffers, so what is noted are the arguments as
    // read from the script.
    NoteStatement(begin, rt, live.cursorX, live.cursorY);
    TranslateArguments(begin, rt);
    return row->handler();
  }
}

StatementIndex IndexStatements() {
  StatementIndex index;
  index.labels.emplace_back();
  const ScriptTextView view(ScriptData());
  const std::string_view text = view.Text();
  int32_t label = 0, number = 0;
  for (const SourceStatement& st : ListCompiledStatements(text)) {
    if (st.kind == SourceStatement::Kind::EndMark) break;  // where the interpreter stops
    if (st.kind == SourceStatement::Kind::LabelMark) {
      // The mark's name as the script holds it (code page 932).
      const size_t from = st.begin + 1;
      // Without a closing '&' find gives npos, and the name runs to the end of the text.
      index.labels.emplace_back(text.substr(from, text.find('&', from) - from));
      label = static_cast<int32_t>(index.labels.size() - 1);
      number = 0;
    } else {
      // Numbers restart at each mark: two statements before any mark get label 0 with 1 and 2, and
      // the first after the first mark gets label 1 with 1.
      index.places.push_back({static_cast<int32_t>(st.begin), label, ++number});
    }
  }
  return index;
}

void ScriptThread() {
  core::ScriptThreadAlive() = 1;
  struct Alive {
    // A destructor, so that the flag drops on both ways out of the loop.
    ~Alive() { core::ScriptThreadAlive() = 0; }
  } alive;
  // Set before TakeUpWarpScene, which would otherwise have its position overwritten.
  Live().position = 0;
  Runtime().ended = false;
  // A run that plays on from a warp begins at the warped-to statement.
  TakeUpWarpScene();
  for (;;) {
    if (ExecuteStatement() == Flow::EndThread || !WaitStep()) {
      ExploreThreadEnded();
      return;
    }
    // Nothing runs after the end of the script; the thread only waits for
    // the program to close.
    if (Runtime().ended) ExploreScriptEnded();
    while (Runtime().ended) {
      platform::SleepMs(10);
      if (core::QuitRequested() == 1) return;
    }
  }
}

namespace {
platform::ThreadHandle gScriptThread = nullptr;
}

void StartScriptThread() {
  gScriptThread = platform::StartThread(platform::ThreadRole::Script, [] { ScriptThread(); });
}

void JoinScriptThread() {
  // Blocks until the thread body returns, so quitting must have been requested unless a handler
  // ended the thread. The cleared handle makes a second call do nothing.
  if (gScriptThread) platform::JoinThread(gScriptThread);
  gScriptThread = nullptr;
}

}  // namespace vok::script
