/*
 * Keeps the set of pages already read, as 64-bit keys, in a small binary file. ReadKey turns a
 * page into its key, EncodeReadRecord and DecodeReadRecord convert the set to and from the file's
 * bytes, and LoadReadRecord and WriteReadRecord move those bytes to and from the save directory. A
 * damaged file is moved aside on loading, so that a later write does not destroy it.
 */
#include "save/read_record.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/user_files.h"
#include "save/save_file.h"

namespace vok::save {
namespace {

constexpr char kMagic[8] = {'V', 'O', 'K', '-', 'R', 'E', 'A', 'D'};
constexpr uint32_t kVersion = 1;
// Eight bytes of magic, four of version, four of key count.
constexpr size_t kHeaderSize = 16;

// Lowest byte first whatever the machine's own order: 258 in 4 bytes becomes 2, 1, 0, 0.
void PutLittle(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint64_t GetLittle(std::string_view in, size_t at, int bytes) {
  uint64_t v = 0;
  // The cast to uint8_t keeps bytes of 128 and more from being sign-extended. The caller must have
  // checked that the bytes exist.
  for (int i = 0; i < bytes; ++i) v |= uint64_t{static_cast<uint8_t>(in[at + i])} << (8 * i);
  return v;
}

}  // namespace

// Keys are stored in players' files, so any change to this mixing makes the pages already recorded
// count as unread.
uint64_t ReadKey(std::string_view label, int32_t statement, std::string_view text) {
  // FNV-1a over the three parts, each closed by a NUL byte (whose mix is
  // the multiplication alone) so that no two splits of the same bytes meet.
  constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](std::string_view bytes) {
    for (char c : bytes) {
      h ^= static_cast<uint8_t>(c);
      h *= kPrime;
    }
    h *= kPrime;
  };
  mix(label);
  mix(std::to_string(statement));
  mix(text);
  return h;
}

std::string EncodeReadRecord(const std::set<uint64_t>& keys) {
  std::string out(kMagic, sizeof kMagic);
  PutLittle(out, kVersion, 4);
  PutLittle(out, keys.size(), 4);
  out.reserve(kHeaderSize + 8 * keys.size());
  // A set runs in ascending order, which the decoder demands. Three keys make 16 + 24 = 40 bytes.
  for (uint64_t k : keys) PutLittle(out, k, 8);
  return out;
}

bool DecodeReadRecord(std::string_view image, std::set<uint64_t>& keys, std::string& why) {
  keys.clear();
  // The size is tested first, since the comparison and the header reads below need all 16 bytes.
  if (image.size() < kHeaderSize || std::memcmp(image.data(), kMagic, sizeof kMagic) != 0) {
    why = "no read record header";
    return false;
  }
  if (const uint64_t version = GetLittle(image, 8, 4); version != kVersion) {
    why = "version " + std::to_string(version) + ", not " + std::to_string(kVersion);
    return false;
  }
  const uint64_t count = GetLittle(image, 12, 4);
  // The size must fit the count exactly, so both cut-off files and trailing bytes are refused. The
  // count has 32 bits, so the 64-bit product cannot overflow.
  if (count > kReadRecordMostKeys || image.size() != kHeaderSize + 8 * count) {
    why = std::to_string(count) + " keys in " + std::to_string(image.size()) + " bytes";
    return false;
  }
  uint64_t last = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t k = GetLittle(image, kHeaderSize + 8 * i, 8);
    // Refuses duplicates as well as disorder. The test on i lets the first key be 0.
    if (i > 0 && k <= last) {
      keys.clear();
      why = "keys out of order at key " + std::to_string(i + 1);
      return false;
    }
    // Keys arrive in order, so the hint at the end spares a search for each.
    keys.insert(keys.end(), k);
    last = k;
  }
  return true;
}

ReadRecordLoad LoadReadRecord(std::set<uint64_t>& keys) {
  keys.clear();
  const std::string path = platform::ResolvePath(SavePath(kReadRecordName));
  if (const std::string odd = platform::OddFileKind(path); !odd.empty()) {
    std::fprintf(stderr, "vok: %s is %s; pages read are not kept this run\n",
                 ShownPath(path).c_str(), odd.c_str());
    return ReadRecordLoad::Kept;
  }
  // No file yet is the normal first run: an empty set, loaded.
  if (!platform::FileExists(path)) return ReadRecordLoad::Loaded;
  std::string image;
  // One byte past the largest sound file tells a damaged one.
  if (!platform::ReadRegularFile(path, image, kHeaderSize + 8 * size_t{kReadRecordMostKeys} + 1)) {
    std::fprintf(stderr, "vok: cannot read %s; pages read are not kept this run\n",
                 ShownPath(path).c_str());
    return ReadRecordLoad::Kept;
  }
  std::string why;
  if (DecodeReadRecord(image, keys, why)) return ReadRecordLoad::Loaded;
  const std::string moved = platform::MoveAsideNumbered(path, ".damaged");
  if (moved.empty()) {
    // errno is saved before the calls below can change it.
    const int error = errno;
    std::fprintf(stderr,
                 "vok: %s is damaged (%s) and cannot be moved aside: %s; pages read are not kept "
                 "this run\n",
                 ShownPath(path).c_str(), why.c_str(), platform::ErrorText(error).c_str());
    return ReadRecordLoad::Kept;
  }
  std::fprintf(stderr, "vok: %s is damaged (%s); kept as %s, and no page counts as read\n",
               ShownPath(path).c_str(), why.c_str(), ShownPath(moved).c_str());
  return ReadRecordLoad::SetAside;
}

// Replaces the whole file with the given set, so keys must also hold the pages loaded earlier.
int WriteReadRecord(const std::set<uint64_t>& keys) {
  const std::string path = platform::ResolvePath(SavePath(kReadRecordName));
  return ReplaceOwnFile(path, EncodeReadRecord(keys), "the pages read were not kept");
}

}  // namespace vok::save
