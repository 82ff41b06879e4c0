// The item table: the thirty curios of the story, each with the stamp shown
// beside its description, its name, two description lines and its default
// price. The table is a setting with a default built into the program;
// the text is code page 936, each field padded with full-width spaces.
#pragma once
#include <array>
#include <cstdint>

namespace vok::resources {

inline constexpr int kItemCount = 30;

struct ItemRecord {
  int32_t stampType;  // 1 to 15
  char name[22];
  char line1[46];
  char line2[48];
  int32_t defaultPrice;  // in units of 100 yen
};
static_assert(sizeof(ItemRecord) == 124);

using ItemTable = std::array<ItemRecord, kItemCount>;

// The table in force: the built-in default until a game replaces it.
ItemTable& Items();
// The built-in table, made afresh.
ItemTable DefaultItemTable();
// Fills one record from UTF-8 texts: each text is converted to code page
// 936 and padded with full-width spaces to `nameChars`, 22 and 23
// characters (name, first and second line); a longer text is cut at a
// character boundary so that the field keeps its terminator. False when a
// text has a character without an encoding there (that field stays blank).
bool MakeItemRecord(ItemRecord& out, int stampType, const char* nameUtf8, const char* line1Utf8,
                    const char* line2Utf8, int32_t price);

// The name of item `index` (code page 936, NUL-terminated), or null outside
// 0 to 29. Suits the system menu's item list.
const char* ItemName(int index);

}  // namespace vok::resources
