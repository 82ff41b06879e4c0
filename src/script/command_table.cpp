/*
 * Gathers the rows of ten command families into one table sorted by number, which serves lookups
 * by number and by name. It is built on first use; from then on only the handlers change, when
 * other rows are registered over them or the reset puts the families' own back. Lookups by number
 * go through an array of pointers into this same table, so they see a changed handler at once.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/input.h"
#include "script/commands.h"

namespace vok::script {
namespace {

std::vector<CommandRow> GatherRows() {
  std::vector<CommandRow> rows;
  for (auto family :
       {SceneCommands, TextCommands, SoundCommands, CanvasCommands, ControlCommands, ChoiceCommands,
        TitleCommands, ItemMapCommands, MinigameCommands, ReplayCommands}) {
    std::span<const CommandRow> some = family();
    rows.insert(rows.end(), some.begin(), some.end());
  }
  std::sort(rows.begin(), rows.end(),
            [](const CommandRow& a, const CommandRow& b) { return a.number < b.number; });
  return rows;
}

// Made once; registering changes handlers in place, so that a row's
// address stays what CommandRowOf gives.
std::vector<CommandRow>& Table() {
  static std::vector<CommandRow> rows = GatherRows();
  return rows;
}

}  // namespace

Flow NoScreen() {
  core::Input().autoSkip = 0;
  return Flow::Next;
}

void RegisterCommandRows(std::span<const CommandRow> rows) {
  for (const CommandRow& given : rows) {
    for (CommandRow& row : Table()) {
      if (row.number == given.number && row.args == given.args &&
          std::strcmp(row.name, given.name) == 0) {
        row.handler = given.handler;
      }
    }
  }
}

void ResetCommandRows() {
  const std::vector<CommandRow> own = GatherRows();
  std::vector<CommandRow>& rows = Table();
  // Gathering again gives the same rows in the same order, so index i is the same command in both
  // lists.
  for (size_t i = 0; i < rows.size(); ++i) rows[i].handler = own[i].handler;
}

std::span<const CommandRow> CommandRows() { return Table(); }

const CommandRow* CommandRowOf(int number) {
  static const std::array<const CommandRow*, kCommandTableSize> byNumber = [] {
    std::array<const CommandRow*, kCommandTableSize> table{};
    for (const CommandRow& row : CommandRows()) {
      // Numbers without a row keep the null that the array starts with.
      if (row.number > 0 && row.number < kCommandTableSize) table[row.number] = &row;
    }
    return table;
  }();
  if (number < 0 || number >= kCommandTableSize) return nullptr;
  return byNumber[number];
}

int CommandArgCount(const char* name) {
  for (const CommandRow& row : CommandRows()) {
    if (std::strcmp(row.name, name) == 0) return row.args;
  }
  return -1;
}

}  // namespace vok::script
