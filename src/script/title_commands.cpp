/*
 * Carries out script commands that set progress flags, item and map words, or copy a value into a
 * register. The interpreter finds the handlers through the table at the end; those written here
 * read their arguments, change the shared store and return Flow::Next. A handler that needs a
 * register gets a pointer from DestinationRegister and does nothing with it when it is null.
 * Indexes into the flag, item and slot tables pass InRange before use.
 */
#include "script/title_commands.h"

#include <string>

#include "core/input.h"
#include "core/report.h"
#include "platform/clock.h"
#include "platform/probe.h"
#include "resources/items.h"
#include "script/text_commands.h"
#include "state/store.h"

namespace vok::script {
namespace {

// The label "Ｈシーントップ" in code page 932.
constexpr char kReplayLabel[] = "\x82\x67\x83\x56\x81\x5B\x83\x93\x83\x67\x83\x62\x83\x76";

state::SceneState& Live() { return state::Store().live; }
state::SystemData& Sd() { return state::Store().systemData; }

// Table indexes come from the script: one outside its table is reported
// and the command stores nothing, so no neighbouring field is overwritten.
bool InRange(long long n, long long count, const char* command, const char* what) {
  if (n >= 0 && n < count) return true;
  core::ReportError(std::string(command) + "()命令の" + what + "番号 " + std::to_string(n) +
                    " は範囲外です (0～" + std::to_string(count - 1) + ")");
  return false;
}

// Does not check `n`; callers must have passed it through InRange.
int32_t* ItemPrice(int n) { return &Live().itemWords[n]; }

Flow Zhsr() {
  if (ReplayActive() == 1) {
    // Cleared before the jump, so another ZHSR met afterwards does nothing until a replay is
    // active again.
    ReplayActive() = 0;
    JumpToLabel(kReplayLabel);
  }
  return Flow::Next;
}

Flow Zcgf() {
  // The first argument counts tens: ZCGF(12, 3) sets flag 123. The sum is made in 64 bits so that
  // a huge argument reaches the range check without overflowing.
  const long long index = static_cast<long long>(ArgInt(1)) * 10 + ArgInt(2);
  if (InRange(index, kCgFlagCount, "ZCGF", "CG")) Sd().CgFlagTable[index] = 1;
  return Flow::Next;
}

Flow Zhsf() {
  const int32_t n = ArgInt(1);
  if (InRange(n, kSceneFlagCount, "ZHSF", "シーン")) Sd().SceneFlagTable[n] = 1;
  return Flow::Next;
}

// ZCPG and ZMEG: the probe runs again (half a second) and one of its
// results goes into the register.
Flow ProbeIntoRegister(const char* command, int32_t (*pick)(const platform::SystemInfo&)) {
  int32_t* r = DestinationRegister(
      Arg(1), command,
      std::string(command) +
          "()命令の第三引数が定数になっています\nレジスタナンバーに変換します。");
  platform::SystemInfo figures;
  // The probe runs even when there is no register to store its result.
  platform::ProbeSystem(figures);
  if (r) *r = pick(figures);
  return Flow::Next;
}

Flow Zcpg() {
  return ProbeIntoRegister(
      "ZCPG", [](const platform::SystemInfo& f) { return static_cast<int32_t>(f.clockMHz); });
}

Flow Zmeg() {
  return ProbeIntoRegister(
      "ZMEG", [](const platform::SystemInfo& f) { return static_cast<int32_t>(f.totalPhys); });
}

Flow Zgrf() {
  int32_t* r = DestinationRegister(
      Arg(1), "ZGRF", "ZGRF()命令の第一引数が定数になっています\nレジスタナンバーに変換します。");
  if (r) *r = Sd().OptionFlag;
  return Flow::Next;
}

// The register is read here, not written: zero takes the item away, any other value gives it.
Flow Efmi() {
  const int32_t n = ArgInt(1);
  int32_t* r = DestinationRegister(
      Arg(2), "EFMI", "EFMI()命令の第一引数が定数になっています\nレジスタナンバーに変換します。");
  if (r && InRange(n, kItemCount, "EFMI", "アイテム")) {
    int32_t& owned = Live().itemOwned[n];
    if (*r == 0) {
      // The price word stays as it is, but giving the item again later resets it to the default,
      // since `owned` is then 0.
      owned = 0;
    } else {
      // An item that is already owned keeps the price it was given; a new
      // one gets the default price of the game's item table.
      if (owned == 0) *ItemPrice(n) = resources::Items()[n].defaultPrice;
      owned = 1;
    }
  }
  platform::SleepMs(1);
  return Flow::Next;
}

Flow Efpg() {
  const int32_t n = ArgInt(1);
  int32_t* r = DestinationRegister(
      Arg(2), "EFPG", "EFPG()命令の第一引数が定数になっています\nレジスタナンバーに変換します。");
  // An index out of range leaves the register unchanged. Ownership is not looked at, so the word
  // is returned for an item not owned too.
  if (r && InRange(n, kItemCount, "EFPG", "アイテム")) *r = *ItemPrice(n);
  return Flow::Next;
}

Flow Efpi() {
  const int32_t n = ArgInt(1);
  int32_t* r = DestinationRegister(
      Arg(2), "EFPI", "EFPI()命令の第一引数が定数になっています\nレジスタナンバーに変換します。");
  if (!r) return Flow::Next;
  *r = 0;
  // `n` is only compared, never used as an index, so it needs no range check; a number that is not
  // among the chosen items leaves 0.
  for (int k = 0; k < kChosenItemCount; ++k)
    if (Live().itemCommandWords[k] == n) *r = 1;
  return Flow::Next;
}

Flow Emlv() {
  Live().mapWord = ArgInt(1);
  return Flow::Next;
}

Flow Emcs() {
  const int32_t slot = ArgInt(1);
  // One check covers the three tables, so a bad slot changes none of them.
  if (InRange(slot, kMapSlotCount, "EMCS", "スロット")) {
    Live().mapTables[0][slot] = ArgInt(2);
    Live().mapTables[1][slot] = ArgInt(3);
    Live().mapTables[2][slot] = ArgInt(4);
  }
  return Flow::Next;
}

Flow Emhs() {
  Sd().MapMode = ArgInt(1);
  return Flow::Next;
}

}  // namespace

std::span<const CommandRow> TitleCommands() {
  // Static, because the returned span points into this array and must outlive the call.
  static constexpr CommandRow kRows[] = {
      {71, "EFMI", 2, Efmi},     {73, "EMLV", 1, Emlv}, {74, "EMCS", 4, Emcs},
      {75, "EMHS", 1, Emhs},     {76, "EFPG", 2, Efpg}, {77, "EFPI", 2, Efpi},
      {90, "ZTIT", 1, NoScreen}, {92, "ZCGF", 2, Zcgf}, {93, "ZHSF", 1, Zhsf},
      {94, "ZCPG", 1, Zcpg},     {95, "ZMEG", 1, Zmeg}, {97, "ZHSR", 1, Zhsr},
      {98, "ZGRF", 1, Zgrf},
  };
  return kRows;
}

}  // namespace vok::script
