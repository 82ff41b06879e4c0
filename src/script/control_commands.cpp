// Jumps, loops, registers, timers and the story-state commands.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/input.h"
#include "core/report.h"
#include "platform/clock.h"
#include "save/save_file.h"
#include "script/interpreter.h"
#include "script/save_thumbs.h"
#include "state/store.h"

namespace vok::script {
namespace {

state::SceneState& Live() { return state::Store().live; }

// Wrapping 32-bit arithmetic, as the registers overflow.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// A loop or timer number: 0..9; others are reported and the command does nothing.
bool SlotNumber(int32_t n, const char* command, const char* what) {
  if (n >= 0 && n <= 9) return true;
  core::ReportError(std::string(command) + "()命令の" + what + "番号 " + std::to_string(n) +
                    " は範囲外です (0～9)");
  return false;
}

Flow Sj() {
  JumpToLabel(Arg(1));
  return Flow::Next;
}

Flow Stw() { return core::PauseMs(ArgInt(1)) == 0 ? Flow::EndThread : Flow::Next; }

Flow Ts() {
  int32_t n = ArgInt(1);
  // The count is kept as the bits of a signed field; Tg turns it back to unsigned before
  // subtracting.
  if (SlotNumber(n, "TS", "タイマー"))
    Live().timers[n] = static_cast<int32_t>(platform::TickCount());
  return Flow::Next;
}

Flow Tg() {
  int32_t n = ArgInt(1);
  if (Arg(2)[0] != 'R') {
    core::ReportError("TG()命令の第二引数が定数になっています");
    return Flow::Next;
  }
  if (!SlotNumber(n, "TG", "タイマー")) return Flow::Next;
  // The difference is cut to 32 bits, so it stays right when the tick count has run over: a start
  // of 4294967290 and a count of 4 give 10.
  if (int32_t* r = Register(Atoi(Arg(2) + 1), "TG")) {
    *r =
        Wrap(static_cast<int64_t>(platform::TickCount()) - static_cast<uint32_t>(Live().timers[n]));
  }
  return Flow::Next;
}

Flow Ric() {
  int32_t* d = DestinationRegister(
      Arg(1), "RIC", "RC()命令の第一引数が定数になっています\nレジスタナンバーに変換します。");
  int32_t value = 0;
  // The operand is evaluated even when there is no destination, so faults in both arguments get
  // reported. Either one leaves the register alone.
  if (!ValueOf(Arg(3), "RIC", value) || !d) return Flow::Next;
  // Sums and products are made in 64 bits, where they cannot overflow, and then cut: 2147483647 +
  // 1 stores -2147483648.
  int64_t a = *d;
  switch (Arg(2)[0]) {
    case '=': *d = value; break;
    case '+': *d = Wrap(a + value); break;
    case '-': *d = Wrap(a - value); break;
    case '*': *d = Wrap(a * value); break;
    // Both operators share the test for zero. Division drops the fraction toward zero: -7 / 2
    // stores -3, and -7 % 2 stores -1.
    case '/':
    case '%':
      if (value == 0) {
        // Left unchanged: there is no quotient to store.
        core::ReportError("RC()命令で0による除算があります\nレジスタは変更されません。");
        break;
      }
      // INT_MIN / -1 wraps to INT_MIN, and its remainder is 0.
      *d = Arg(2)[0] == '/' ? Wrap(a / value) : Wrap(a % value);
      break;
    default: core::ReportError("RC()命令の第二引数が不正です"); break;
  }
  return Flow::Next;
}

Flow Rir() {
  if (Arg(1)[0] != 'R') {
    core::ReportError("RR()命令の第一引数が不正です");
    return Flow::Next;
  }
  // The number, 0 to 999, comes straight from the clock, so two calls within the same tick get the
  // same one.
  if (int32_t* r = Register(Atoi(Arg(1) + 1), "RIR")) {
    *r = static_cast<int32_t>(platform::TickCount() % 1000u);
  }
  return Flow::Next;
}

// The four comparisons of jumps and loops; 0 when the operator is none of them.
int Compare(char op, int32_t a, int32_t b) {
  // 1 means that the comparison holds and 2 that it does not, so that callers can tell a false
  // comparison from an unknown operator.
  switch (op) {
    case '=': return a == b ? 1 : 2;
    case '!': return a != b ? 1 : 2;
    case '<': return a < b ? 1 : 2;
    case '>': return a > b ? 1 : 2;
    default: return 0;
  }
}

Flow Ricj() {
  int32_t* a = DestinationRegister(
      Arg(1), "RICJ", "RCJ()命令の第一引数が定数になっています\nレジスタナンバーに変換します。");
  int32_t value = 0;
  bool isRegister = false;
  // `isRegister` only selects the wording of the report below.
  if (!ValueOf(Arg(3), "RICJ", value, &isRegister) || !a) return Flow::Next;
  int c = Compare(Arg(2)[0], *a, value);
  if (c == 0) {
    core::ReportError(isRegister ? "RCJ()命令の第二引数が不正です"
                                 : "RICJ()命令の第二引数が不正です");
    return Flow::Next;
  }
  if (c == 1) JumpToLabel(Arg(4));
  return Flow::Next;
}

Flow Rcg() {
  if (Arg(1)[0] != 'C') core::ReportError("RCG()命令の第一引数が不正です");
  return Flow::Next;
}

// Copies a loop text into its 128-byte field, cut at 127 bytes.
void CopyText(char (&field)[128], const char* text) {
  // strncpy writes no terminator when the text fills the field, hence the next line. It pads a
  // shorter text with zeros, which also wipes the old one; SceneHash reads the record byte by byte
  // and would notice leftovers.
  std::strncpy(field, text, sizeof(field) - 1);
  field[sizeof(field) - 1] = 0;
}

Flow Slp() {
  int32_t n = ArgInt(1);
  if (!SlotNumber(n, "SLP", "ループ")) return Flow::Next;
  state::LoopRecord& loop = Live().loops[n];
  loop.position = Live().position;
  // The condition is kept as text and not evaluated here. Slpe evaluates it at each end of the
  // loop, so a register used as operand is read afresh every time.
  CopyText(loop.subject, Arg(2));
  CopyText(loop.op, Arg(3));
  CopyText(loop.operand, Arg(4));
  return Flow::Next;
}

Flow Slpe() {
  // The loop number is the fifth argument; the condition comes from the record that Slp filled.
  int32_t n = ArgInt(5);
  if (!SlotNumber(n, "SLPE", "ループ")) return Flow::Next;
  const state::LoopRecord& loop = Live().loops[n];
  int32_t* r = DestinationRegister(
      loop.subject, "SLP",
      "SLP()命令の第二引数が定数になっています\nレジスタナンバーに変換します。");
  int32_t value = 0;
  if (!ValueOf(loop.operand, "SLP", value) || !r) return Flow::Next;
  int c = Compare(loop.op[0], *r, value);
  if (c == 0) core::ReportError("SLP()命令の第三引数が不正です");
  // The loop repeats until its comparison holds: with R1, '>' and 3, a register value of 3 goes
  // back and 4 goes on. As the test stands at the end, the body runs at least once.
  if (c != 1) Live().position = loop.position;
  return Flow::Next;
}

Flow Ss() {
  TakeCheckpointWithPicture();
  save::WriteSaveFile();
  return Flow::Next;
}

Flow St() {
  const char* text = Arg(1);
  char(&caption)[128] = Live().caption;
  size_t len = std::strlen(text);
  size_t n = 0;
  while (n < len) {  // at most 127 bytes, never half a character
    // A lead byte with nothing after it counts as one byte, so the copy does not reach past the
    // text.
    size_t step = IsLeadByte(static_cast<uint8_t>(text[n])) && n + 1 < len ? 2 : 1;
    // After 126 single bytes a two-byte character would make 128, so the caption stops at 126.
    if (n + step > sizeof(caption) - 1) break;
    n += step;
  }
  if (n < len) {
    core::ReportError("ST()命令の文字列が127バイトを超えています\n127バイトまでを使います。");
  }
  // Clearing the whole field supplies the terminator, as n is at most 127, and leaves nothing of a
  // longer earlier caption.
  std::memset(caption, 0, sizeof(caption));
  std::memcpy(caption, text, n);
  return Flow::Next;
}

Flow Sts() {
  Live().menuMode = ArgInt(1);
  return Flow::Next;
}

}  // namespace

std::span<const CommandRow> ControlCommands() {
  static constexpr CommandRow kRows[] = {
      {30, "SJ", 1, Sj},       {31, "STW", 1, Stw}, {32, "SLP", 4, Slp}, {33, "SLPE", 5, Slpe},
      {34, "SS", 1, Ss},       {35, "ST", 1, St},   {36, "TS", 1, Ts},   {37, "TG", 2, Tg},
      {38, "STS", 1, Sts},     {50, "RIC", 3, Ric}, {51, "RIR", 1, Rir}, {52, "RICJ", 4, Ricj},
      {53, "RCS", 1, nullptr},                       // in the table, but does nothing
      {54, "RCG", 7, Rcg},     {82, "NGW", 1, Stw},  // NGW waits exactly like STW
  };
  return kRows;
}

}  // namespace vok::script
