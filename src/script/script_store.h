// The script as it lives in memory for the whole run: the label table and
// the descrambled text.
#pragma once
#include <cstdint>

#include "script/script_types.h"

namespace vok::script {

struct ScriptStore {
  LabelRecord labels[kLabelCount];
  // The 2,000,000-byte text area, followed by a zero guard one token long,
  // so that a token read that starts inside the area never leaves memory.
  uint8_t text[kScriptTextSize + kTokenBufferSize + 2];
};
ScriptStore& ScriptData();
// Test hook: labels and text back to zero.
void ResetScriptData();
// Hashes the label names up to the first empty record, each to its first
// record, for the jumps. LoadScript calls it; a jump without an index (after
// a reset) builds one. The label table must not change after it.
void IndexLabels();

}  // namespace vok::script
