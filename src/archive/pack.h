// The pack archive: every picture of the game, one after another in
// pack.dat, found through the fixed-size index index.idx (60-byte records,
// no header). The pack is opened once at start-up, read by name whenever a
// picture loads, and closed at shutdown. Only the script thread reads it.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/files.h"

namespace vok::archive {

static_assert(std::endian::native == std::endian::little, "the pack records are little-endian");

// One record of index.idx.
struct PackEntry {
  char name[52];    // NUL-terminated within the field, e.g. "bg01.bmp" or "bg01.gr"
  uint32_t offset;  // from the start of pack.dat
  uint32_t size;    // bytes
};
static_assert(sizeof(PackEntry) == 60);
static_assert(offsetof(PackEntry, name) == 0);
static_assert(offsetof(PackEntry, offset) == 52);
static_assert(offsetof(PackEntry, size) == 56);

inline constexpr size_t kPackIndexBytes = 600'000;
inline constexpr int kPackIndexRecords = 10'000;
static_assert(kPackIndexRecords * sizeof(PackEntry) == kPackIndexBytes);
inline constexpr char kPackIndexFile[] = "index.idx";
inline constexpr char kPackDataFile[] = "pack.dat";

// The pack's long-lived state: PackIndex (records beyond the end of
// index.idx stay zero) and pack.dat, open from OpenPack to ClosePack.
struct ArchiveState {
  std::unique_ptr<PackEntry[]> packIndex;  // kPackIndexRecords records
  std::unique_ptr<platform::File> packData;
  // The lower-cased record names to the first record of each, built when
  // the index is read (or on the first lookup without one); the views
  // point into packIndex.
  std::unordered_map<std::string_view, int32_t> byName;
  bool named = false;
};
ArchiveState& Archive();
// Test hook: closes pack.dat and forgets the index.
void ResetArchiveForTests();

// Reads up to 600,000 bytes of index.idx (in the current directory) into
// PackIndex and opens pack.dat, kept open for reading. 0 when either file
// cannot be opened, else 1.
int OpenPack();
// Closes pack.dat. Returns 1.
int ClosePack();

// Looks `name` up (case-insensitively: the record names and `name` are
// lower-cased in place, as the system code page lowers them; the first
// match wins; the names are hashed once, so a lookup does not walk them) and reads the entry's data
// into `buffer`. Returns the number of bytes read and stores the record's position through `index`
// (when not null), or -1: not found (no message), or the seek or read failed (both reported). An
// entry larger than `capacity` is not read: it is reported as a failed read.
int64_t ReadPackEntry(std::string& name, uint8_t* buffer, size_t capacity, int32_t* index);

// The name of a record, at most 52 bytes (a record whose name fills the
// field without a NUL ends at the field's end).
std::string_view EntryName(const PackEntry& entry);
// Lower-cases ASCII letters the way the system code page (936) lowers a
// string: the trailing byte of a double-byte character is left alone.
void LowerSystemCodePage(char* text, size_t length);

}  // namespace vok::archive
