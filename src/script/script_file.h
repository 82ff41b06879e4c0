// script.chs: the label table (10,000 records of 136 bytes, 1,360,000
// bytes) followed by the script text, XORed byte by byte with the
// six-character script key. Loaded once at start-up into two fixed areas
// that live for the whole run; the authoring tool writes the same format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_store.h"
#include "script/script_types.h"

namespace vok::script {

// Reads the script file `name` (relative to the current directory) into
// `store`: 1,360,000 bytes into the label table, up to 2,000,000 bytes into
// the text, the rest of each area zero; then descrambles the whole
// 2,000,000-byte text with `key`, so that bytes past the end of the file's
// text hold the key's characters. When the file cannot be opened it reports
// "无法打开剧本文件\n请重新安装" and returns 0; otherwise 1. A short or foreign
// file is not detected (the script then stops at its first NUL).
int LoadScriptFile(const char* name, ScriptStore& store, std::string_view key);
// The same with the script key of the game's settings.
int LoadScriptFile(const char* name, ScriptStore& store);

// text[i] ^= key[(i + offset) mod key length] for every byte. An empty key
// changes nothing.
void XorScriptText(uint8_t* text, size_t size, std::string_view key, size_t offset = 0);

// The index of the first record named `name` (byte for byte, up to and
// including the NUL), searching from record 0; a record whose name starts
// with NUL ends the search, as does the end of the table. A record whose
// 132 name bytes hold no NUL never matches. -1 when there is none.
int FindLabel(const ScriptStore& store, std::string_view name);

// A whole script file in memory: `labels` as the label table (the records
// after them zero) followed by `plainText` scrambled with `key`. False when
// the text exceeds 2,000,000 bytes or there are more than 10,000 records.
bool BuildScriptFile(const std::vector<LabelRecord>& labels, std::string_view plainText,
                     std::string_view key, std::string& out);
// The inverse, for the tools: the records in use (up to the first one with
// an empty name) and the descrambled text as far as the file holds it (at
// most 2,000,000 bytes, what the program loads). False when the file is
// shorter than its label table.
bool ParseScriptFile(std::string_view file, std::string_view key, std::vector<LabelRecord>& labels,
                     std::string& plainText);

}  // namespace vok::script
