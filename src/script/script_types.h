// The script file: a label table of 10,000 records, then the scrambled text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace vok::script {

constexpr int kLabelCount = 10000;
constexpr size_t kScriptTextSize = 2000000;
constexpr size_t kTokenBufferSize = 4096;

struct LabelRecord {
  char name[132];    // NUL-terminated
  int32_t position;  // byte offset into the script text
};
static_assert(sizeof(LabelRecord) == 136);
static_assert(offsetof(LabelRecord, position) == 132);
static_assert(std::is_trivially_copyable_v<LabelRecord>);

constexpr size_t kLabelTableSize = sizeof(LabelRecord) * kLabelCount;  // 1,360,000
static_assert(kLabelTableSize == 1360000);

// The command names by number (the CommandTable); "" for unused numbers.
struct CommandInfo {
  int number;
  const char* name;
  int args;
};
// All 68 named commands, in number order.
extern const CommandInfo kCommands[68];
// The argument count of a command name, or -1 when the name is none.
int CommandArgCount(const char* name);

}  // namespace vok::script
