/*
 * Joins the command rows of all families into one list sorted by number and answers lookups by
 * number or by name. The list is built on the first call to CommandRows and never changed
 * afterwards, which keeps the pointers in CommandRowOf's index valid.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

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
  // The sort does not keep the order of equal numbers, so each number should be used once.
  std::sort(rows.begin(), rows.end(),
            [](const CommandRow& a, const CommandRow& b) { return a.number < b.number; });
  return rows;
}

}  // namespace

std::span<const CommandRow> CommandRows() {
  static const std::vector<CommandRow> rows = GatherRows();
  return rows;
}

const CommandRow* CommandRowOf(int number) {
  static const std::array<const CommandRow*, kCommandTableSize> byNumber = [] {
    std::array<const CommandRow*, kCommandTableSize> table{};
    for (const CommandRow& row : CommandRows()) {
      // A row outside 1 to 99 stays in the list and can be found by name, but not by number.
      if (row.number > 0 && row.number < kCommandTableSize) table[row.number] = &row;
    }
    return table;
  }();
  if (number < 0 || number >= kCommandTableSize) return nullptr;
  return byNumber[number];
}

int CommandArgCount(const char* name) {
  // Compares the whole name, including case.
  for (const CommandRow& row : CommandRows()) {
    if (std::strcmp(row.name, name) == 0) return row.args;
  }
  return -1;
}

}  // namespace vok::script
