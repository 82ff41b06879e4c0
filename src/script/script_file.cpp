/*
 * Loads, edits, searches, builds and parses a script file: a fixed-size label table, stored as is,
 * followed by text XORed with a repeating key. Loading descrambles the bytes read and records
 * where they end in plainEnd; beyond that the store stays raw, and the saved tail key is applied
 * on access. SetScriptByte and ScriptTextView both follow that split, so they depend on the
 * plainEnd and tailKeySize that loading leaves. BuildScriptFile and ParseScriptFile convert
 * between the same layout and in-memory labels and text, without a store.
 */
#include "script/script_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "core/report.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "resources/builtin.h"

namespace vok::script {

// Label records are copied between file and memory as raw bytes, with no byte swapping.
static_assert(std::endian::native == std::endian::little, "script.chs is little-endian");

// XOR undoes itself, so the same call scrambles and descrambles. `offset` is the place of text[0]
// in the whole text, which lets a text be handled in pieces: with a 5-byte key and offset 12, the
// first byte uses key[2].
void XorScriptText(uint8_t* text, size_t size, std::string_view key, size_t offset) {
  if (key.empty()) return;
  const size_t n = key.size();
  size_t k = offset % n;
  for (size_t i = 0; i < size; ++i) {
    text[i] ^= static_cast<uint8_t>(key[k]);
    if (++k == n) k = 0;
  }
}

namespace {

// Reads up to `count` bytes into `out`, which holds zero: a page's worth of
// zero bytes read is not written, so that the label table's empty records
// cost no memory. The bytes read, as File::Read counts them.
int64_t ReadIntoZeroed(platform::File& file, uint8_t* out, int64_t count) {
  constexpr int64_t kPiece = 4096;
  std::vector<uint8_t> buffer(64 * 1024);
  int64_t done = 0;
  while (done < count) {
    const int64_t want = std::min<int64_t>(count - done, static_cast<int64_t>(buffer.size()));
    const int64_t got = file.Read(buffer.data(), want);
    // A failure after some bytes have arrived returns the count so far; only a failing first read
    // passes on its own result.
    if (got <= 0) return done > 0 ? done : got;
    for (int64_t at = 0; at < got; at += kPiece) {
      const size_t n = static_cast<size_t>(std::min(kPiece, got - at));
      const uint8_t* piece = buffer.data() + at;
      // A first byte of zero, with each byte equal to the next, means the piece is all zero. A
      // piece of one byte compares nothing and rests on the first test.
      if (piece[0] != 0 || std::memcmp(piece, piece + 1, n - 1) != 0) {
        std::memcpy(out + done + at, piece, n);
      }
    }
    done += got;
    if (got < want) break;
  }
  return done;
}

}  // namespace

int LoadScriptFile(const char* name, ScriptStore& store, std::string_view key) {
  std::unique_ptr<platform::File> file = platform::OpenFile(name, platform::OpenMode::ReadExisting);
  if (!file) {
    core::ReportError("无法打开剧本文件\n请重新安装");
    return 0;
  }
  // Pages handed back read zero: the store costs only what the file fills.
  platform::ClearPages(&store, sizeof store);
  // The counts read are not checked: a short file leaves the rest zero.
  ReadIntoZeroed(*file, reinterpret_cast<uint8_t*>(store.labels),
                 static_cast<int64_t>(kLabelTableSize));
  // Continues from where the label read stopped, so the table has to be read first.
  const int64_t got = file->Read(store.text, static_cast<int64_t>(kScriptTextSize));
  file.reset();
  const size_t plain = got > 0 ? static_cast<size_t>(got) : 0;
  XorScriptText(store.text, plain, key);
  if (key.size() <= sizeof store.tailKey) {
    // The rest reads descrambled through ScriptByte, with the same key.
    store.plainEnd = static_cast<uint32_t>(plain);
    store.tailKeySize = static_cast<uint32_t>(key.size());
    if (!key.empty()) std::memcpy(store.tailKey, key.data(), key.size());
  } else {
    // A key too long for tailKey is applied to the whole rest at once, which writes to all of it.
    // tailKeySize stays 0, so later accesses apply no key.
    XorScriptText(store.text + plain, kScriptTextSize - plain, key, plain);
    store.plainEnd = static_cast<uint32_t>(kScriptTextSize);
  }
  return 1;
}

void SetScriptByte(ScriptStore& s, int32_t position, uint8_t value) {
  if (position < 0 || static_cast<size_t>(position) >= kScriptTextSize) return;
  // Beyond plainEnd the stored byte must be scrambled, so that reading it with the key gives
  // `value` back. With a 3-byte key, position 10 uses tailKey[1].
  if (static_cast<uint32_t>(position) >= s.plainEnd && s.tailKeySize != 0) {
    value ^= s.tailKey[static_cast<size_t>(position) % s.tailKeySize];
  }
  s.text[position] = value;
}

ScriptTextView::ScriptTextView(const ScriptStore& s) {
  const auto* raw = reinterpret_cast<const char*>(s.text);
  const size_t plain = std::min<size_t>(s.plainEnd, kScriptTextSize);
  if (s.tailKeySize == 0) {
    text_ = std::string_view(raw, strnlen(raw, kScriptTextSize));
    return;
  }
  // The text ends inside the descrambled part, or that part fills the store: the view points into
  // the store, which must then outlive it.
  if (const size_t n = strnlen(raw, plain); n < plain || plain == kScriptTextSize) {
    text_ = std::string_view(raw, n);
    return;
  }
  // No zero byte so far, so the text runs on into the raw tail. Its end has to be sought in
  // descrambled bytes, and a contiguous view of it needs a copy.
  size_t end = plain;
  while (end < kScriptTextSize && ScriptByte(s, static_cast<int64_t>(end)) != 0) ++end;
  // Fresh pages, given back whole when the view goes.
  copy_ = platform::AllocPages(end);
  if (!copy_) {
    // Without memory for the copy, the view is cut off at plainEnd.
    text_ = std::string_view(raw, plain);
    return;
  }
  copySize_ = end;
  auto* bytes = static_cast<uint8_t*>(copy_);
  std::memcpy(bytes, s.text, plain);
  for (size_t i = plain; i < end; ++i) bytes[i] = ScriptByte(s, static_cast<int64_t>(i));
  text_ = std::string_view(static_cast<const char*>(copy_), end);
}

ScriptTextView::~ScriptTextView() { platform::FreePages(copy_, copySize_); }

int LoadScriptFile(const char* name, ScriptStore& store) {
  return LoadScriptFile(name, store, resources::Settings().scriptKey);
}

// Returns the index of the first record whose name matches byte for byte, or -1. The first empty
// name ends the table, so an empty `name` is never found.
int FindLabel(const ScriptStore& store, std::string_view name) {
  for (int i = 0; i < kLabelCount; ++i) {
    const LabelRecord& r = store.labels[i];
    if (r.name[0] == '\0') return -1;
    const void* nul = std::memchr(r.name, '\0', sizeof r.name);
    // A name that fills its field without a terminating zero cannot match and is passed over.
    if (!nul) continue;
    size_t len = static_cast<size_t>(static_cast<const char*>(nul) - r.name);
    if (len == name.size() && std::memcmp(r.name, name.data(), len) == 0) return i;
  }
  return -1;
}

bool BuildScriptFile(const std::vector<LabelRecord>& labels, std::string_view plainText,
                     std::string_view key, std::string& out) {
  if (labels.size() > static_cast<size_t>(kLabelCount) || plainText.size() > kScriptTextSize) {
    return false;
  }
  // The zero fill leaves unused records with empty names, which is what ends the table for
  // readers.
  out.assign(kLabelTableSize + plainText.size(), '\0');
  if (!labels.empty()) std::memcpy(out.data(), labels.data(), labels.size() * sizeof(LabelRecord));
  if (!plainText.empty()) {
    std::memcpy(out.data() + kLabelTableSize, plainText.data(), plainText.size());
  }
  XorScriptText(reinterpret_cast<uint8_t*>(out.data()) + kLabelTableSize, plainText.size(), key);
  return true;
}

// Both outputs are cleared even when a file shorter than the table is refused. Text beyond
// kScriptTextSize is dropped.
bool ParseScriptFile(std::string_view file, std::string_view key, std::vector<LabelRecord>& labels,
                     std::string& plainText) {
  labels.clear();
  plainText.clear();
  if (file.size() < kLabelTableSize) return false;
  for (int i = 0; i < kLabelCount; ++i) {
    LabelRecord r;
    std::memcpy(&r, file.data() + static_cast<size_t>(i) * sizeof(LabelRecord), sizeof r);
    if (r.name[0] == '\0') break;
    labels.push_back(r);
  }
  std::string_view text = file.substr(kLabelTableSize, kScriptTextSize);
  plainText.assign(text);
  XorScriptText(reinterpret_cast<uint8_t*>(plainText.data()), plainText.size(), key);
  return true;
}

}  // namespace vok::script
