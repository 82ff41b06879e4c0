// read.dat: the pages the player has read, kept beside Save.sav (whose
// layout is fixed) so that skipping can stop at the first page not yet
// read. Each key is a 64-bit hash of where a text statement stands (the
// label mark it follows and its number after that mark, counted as
// `voktool text extract` counts contexts) and of its text, so that an edit
// elsewhere in the script leaves it standing.
//
// The file, all numbers little-endian:
//   bytes 0-7   "VOK-READ"
//   bytes 8-11  the version, 1
//   bytes 12-15 the number of keys, n
//   then n keys of 8 bytes, in increasing order (no key twice)
// 16 + 8n bytes in all. Anything else is a damaged file: it is moved aside
// (read.dat.damaged[.N]) and the run starts with no page read.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace vok::save {

constexpr const char* kReadRecordName = "read.dat";
// A bound for damaged counts: 4,194,304 keys (32 MiB), far beyond any
// script's text statements (the script area holds 2,000,000 bytes).
constexpr uint32_t kReadRecordMostKeys = 1u << 22;

// The key of a text statement: label (the script's bytes), its number
// after the label mark, and its text as the script holds it.
uint64_t ReadKey(std::string_view label, int32_t statement, std::string_view text);

// The file image of `keys`.
std::string EncodeReadRecord(const std::set<uint64_t>& keys);
// The keys of a file image; false with `why` when it is not a sound one
// (`keys` then holds nothing).
bool DecodeReadRecord(std::string_view image, std::set<uint64_t>& keys, std::string& why);

enum class ReadRecordLoad {
  Loaded,    // the file's keys (none when it was missing)
  SetAside,  // damaged: moved aside, no keys
  Kept,      // there but not usable and not moved (no regular file, unreadable): never written
};
// read.dat of the save directory into `keys`; what happened goes to standard
// error when it was not simply read.
ReadRecordLoad LoadReadRecord(std::set<uint64_t>& keys);
// read.dat written whole: a temporary file, flushed and renamed, never
// through a link. 1 on success; 0 with a line on standard error.
int WriteReadRecord(const std::set<uint64_t>& keys);

}  // namespace vok::save
