// The command rows that the compiler, the interpreter and the tools share.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script/commands.h"
#include "script/interpreter.h"

namespace vok::test {
namespace {

// One expected row, written out here by hand so that a slip in the shared rows is not simply
// compared with itself.
struct Named {
  int number;
  const char* name;
  int args;
};

// The game's command table: every name scripts may use, its number and the
// arguments the statement carries.
constexpr Named kTable[] = {
    {1, "GPL", 1},   {2, "GS", 1},    {3, "GF", 1},     {4, "GT", 2},     {5, "GE", 3},
    {6, "GM", 4},    {7, "GWS", 10},  {8, "GWP", 1},    {9, "GSPS", 1},   {10, "CP", 1},
    {11, "CPS", 2},  {12, "CS", 5},   {13, "CW", 1},    {14, "CPC", 4},   {15, "CWAS", 6},
    {16, "CPL", 6},  {20, "PW", 6},   {21, "PT", 2},    {22, "PWB", 7},   {25, "DGS", 2},
    {26, "DGP", 7},  {27, "DGSC", 3}, {28, "DGSS", 1},  {30, "SJ", 1},    {31, "STW", 1},
    {32, "SLP", 4},  {33, "SLPE", 5}, {34, "SS", 1},    {35, "ST", 1},    {36, "TS", 1},
    {37, "TG", 2},   {38, "STS", 1},  {40, "MW", 1},    {41, "MGP", 2},   {42, "MSP", 2},
    {43, "MI", 2},   {44, "MC", 5},   {50, "RIC", 3},   {51, "RIR", 1},   {52, "RICJ", 4},
    {53, "RCS", 1},  {54, "RCG", 7},  {60, "SEGS", 10}, {61, "SEP", 6},   {70, "EFM", 10},
    {71, "EFMI", 2}, {72, "EMOV", 1}, {73, "EMLV", 1},  {74, "EMCS", 4},  {75, "EMHS", 1},
    {76, "EFPG", 2}, {77, "EFPI", 2}, {80, "NGS", 1},   {81, "NGP", 4},   {82, "NGW", 1},
    {83, "NGPS", 6}, {84, "NGT", 3},  {85, "NGGC", 8},  {86, "NGPSF", 7}, {90, "ZTIT", 1},
    {91, "ZOTH", 3}, {92, "ZCGF", 2}, {93, "ZHSF", 1},  {94, "ZCPG", 1},  {95, "ZMEG", 1},
    {96, "ZHSS", 1}, {97, "ZHSR", 1}, {98, "ZGRF", 1},
};
// A command added to or removed from one side only stops the build, before any test runs.
static_assert(std::size(kTable) == script::kNamedCommandCount);

// The names that are in the table but do nothing.
const std::set<std::string> kNoAction = {"RCS"};

// The sizes are asserted first because the loop uses one index for both tables. A row out of
// number order fails here even if its contents are right.
TEST(CommandRows, AreTheGamesTableInNumberOrder) {
  const auto rows = script::CommandRows();
  ASSERT_EQ(rows.size(), std::size(kTable));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].number, kTable[i].number) << i;
    EXPECT_STREQ(rows[i].name, kTable[i].name) << kTable[i].number;
    EXPECT_EQ(rows[i].args, kTable[i].args) << kTable[i].name;
  }
}

TEST(CommandRows, NumbersAndNamesAreUniqueAndInsideTheTable) {
  std::set<int> numbers;
  std::set<std::string> names;
  for (const script::CommandRow& row : script::CommandRows()) {
    EXPECT_GT(row.number, 0) << row.name;  // 0 is the empty entry
    EXPECT_LT(row.number, script::kCommandTableSize) << row.name;
    // insert().second is false when the value was already in the set, so the second row to use a
    // number or name is the one reported.
    EXPECT_TRUE(numbers.insert(row.number).second) << "number twice: " << row.number;
    EXPECT_TRUE(names.insert(row.name).second) << "name twice: " << row.name;
    EXPECT_GE(row.args, 1) << row.name;   // every statement has at least its ')'
    // GWS, SEGS and EFM carry ten arguments, exactly the limit. A command with eleven would need
    // larger buffers first.
    EXPECT_LE(row.args, 10) << row.name;  // the argument buffers hold ten
  }
}

// The equality works both ways: a command that loses its handler fails, and so does RCS if it is
// given one. In that case its name must leave kNoAction.
TEST(CommandRows, EveryNameHasAHandlerUnlessItDoesNothing) {
  for (const script::CommandRow& row : script::CommandRows()) {
    EXPECT_EQ(row.handler == nullptr, kNoAction.count(row.name) == 1) << row.name;
  }
}

TEST(CommandRows, LookupsAgreeWithTheRows) {
  for (const script::CommandRow& row : script::CommandRows()) {
    EXPECT_EQ(script::FindCommand(row.name), row.number) << row.name;
    EXPECT_STREQ(script::CommandName(row.number), row.name);
    // The addresses are compared, so the lookup must return the shared row itself and not a copy
    // of it.
    EXPECT_EQ(script::CommandRowOf(row.number), &row) << row.name;
    EXPECT_EQ(script::CommandArgCount(row.name), row.args) << row.name;
  }
  // 17 falls in the gap between CPL at 16 and PW at 20, and 99 is just past the last command, 98.
  // -1 and the table size are the first indexes outside the table on either side. All must give
  // null and an empty name.
  for (int n : {0, 17, 99, -1, script::kCommandTableSize}) {
    EXPECT_EQ(script::CommandRowOf(n), nullptr) << n;
    EXPECT_STREQ(script::CommandName(n), "") << n;
  }
  // Names are case-sensitive: GS exists, gs does not. -1 cannot be confused with a real count,
  // since those start at 1.
  EXPECT_EQ(script::CommandArgCount("gs"), -1);
  EXPECT_EQ(script::CommandArgCount(""), -1);
}

}  // namespace
}  // namespace vok::test
