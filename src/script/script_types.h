// The script file: a label table of 10,000 records, then the scrambled text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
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

// A record's name up to its NUL; none for a damaged record whose 132 bytes
// hold no NUL, which no jump ever finds.
inline std::optional<std::string_view> LabelNameOf(const LabelRecord& r) {
  const void* nul = std::memchr(r.name, 0, sizeof r.name);
  if (nul == nullptr) return std::nullopt;
  return std::string_view(r.name, static_cast<size_t>(static_cast<const char*>(nul) - r.name));
}

constexpr size_t kLabelTableSize = sizeof(LabelRecord) * kLabelCount;  // 1,360,000
static_assert(kLabelTableSize == 1360000);

}  // namespace vok::script
