// The script as it lives in memory for the whole run: the label table and
// the descrambled text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/script_types.h"

namespace vok::script {

struct ScriptStore {
  LabelRecord labels[kLabelCount];
  // The 2,000,000-byte text area, followed by a zero guard one token long,
  // so that a token read that starts inside the area never leaves memory.
  uint8_t text[kScriptTextSize + kTokenBufferSize + 2];
  // Loading descrambles only the text the file holds. From `plainEnd` on,
  // the area keeps the file's bytes as they were, scrambled (zero where the
  // file ended), and reads descrambled through ScriptByte: the key's
  // characters, without 2 MB of them kept in memory. With `tailKeySize` 0
  // the whole area is read as it stands.
  uint32_t plainEnd;
  uint32_t tailKeySize;
  uint8_t tailKey[64];
};

// The byte at `position` of the text area as the script reads it; 0
// outside the area.
inline uint8_t ScriptByte(const ScriptStore& s, int64_t position) {
  if (position < 0 || static_cast<size_t>(position) >= kScriptTextSize) return 0;
  const uint8_t b = s.text[position];
  if (position < s.plainEnd || s.tailKeySize == 0) return b;
  return b ^ s.tailKey[static_cast<size_t>(position) % s.tailKeySize];
}
// Writes the byte that ScriptByte reads at `position` inside the area.
void SetScriptByte(ScriptStore& s, int32_t position, uint8_t value);

// The text from its start up to its first NUL (or the end of the area) as
// ScriptByte reads it. Where it runs on past the loaded text, its bytes are
// a copy of their own, given back when the view goes.
class ScriptTextView {
 public:
  explicit ScriptTextView(const ScriptStore& s);
  ~ScriptTextView();
  ScriptTextView(const ScriptTextView&) = delete;
  ScriptTextView& operator=(const ScriptTextView&) = delete;
  std::string_view Text() const { return text_; }

 private:
  void* copy_ = nullptr;
  size_t copySize_ = 0;
  std::string_view text_;
};

ScriptStore& ScriptData();
// Test hook: labels and text back to zero.
void ResetScriptData();
// Hashes the label names up to the first empty record, each to its first
// record, for the jumps. LoadScript calls it; a jump without an index (after
// a reset) builds one. The label table must not change after it.
void IndexLabels();

}  // namespace vok::script
