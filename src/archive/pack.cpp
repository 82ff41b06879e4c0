#include "archive/pack.h"

#include <cstring>

#include "archive/layer_state.h"
#include "archive/messages.h"
#include "core/report.h"

namespace vok::archive {

ArchiveState& Archive() { return ArchiveLayer().pack; }

void ResetArchiveForTests() {
  Archive().packData.reset();
  Archive().packIndex.reset();
  Archive().byName.clear();
  Archive().named = false;
}

namespace {

PackEntry* Index() {
  ArchiveState& a = Archive();
  if (!a.packIndex) a.packIndex = std::make_unique<PackEntry[]>(kPackIndexRecords);  // zeroed
  return a.packIndex.get();
}

// Lowers every record name in place and maps each name to its first
// record, as a walk from the first record would find it.
void NameRecords(ArchiveState& a, PackEntry* records) {
  a.byName.clear();
  a.byName.reserve(kPackIndexRecords);
  for (int i = 0; i < kPackIndexRecords; ++i) {
    PackEntry& record = records[i];
    LowerSystemCodePage(record.name, EntryName(record).size());
    a.byName.emplace(EntryName(record), i);  // an earlier record of the name stays
  }
  a.named = true;
}

}  // namespace

std::string_view EntryName(const PackEntry& entry) {
  return std::string_view(entry.name, strnlen(entry.name, sizeof entry.name));
}

void LowerSystemCodePage(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81 && c <= 0xFE) {
      ++i;  // a double-byte character: its second byte may look like a letter
    } else if (c >= 'A' && c <= 'Z') {
      text[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
}

int OpenPack() {
  ArchiveState& a = Archive();
  a.packData.reset();
  PackEntry* index = Index();
  a.byName.clear();
  a.named = false;
  std::memset(static_cast<void*>(index), 0, kPackIndexBytes);
  {
    auto file = platform::OpenFile(kPackIndexFile, platform::OpenMode::ReadExisting);
    if (!file) return 0;
    // A short or failed read leaves the remaining records empty.
    file->Read(index, static_cast<int64_t>(kPackIndexBytes));
  }
  NameRecords(a, index);
  a.packData = platform::OpenFile(kPackDataFile, platform::OpenMode::ReadExisting);
  return a.packData ? 1 : 0;
}

int ClosePack() {
  Archive().packData.reset();
  return 1;
}

int64_t ReadPackEntry(std::string& name, uint8_t* buffer, size_t capacity, int32_t* index) {
  PackEntry* records = Index();
  LowerSystemCodePage(name.data(), name.size());
  // Compared like C strings: the caller's name ends at its first NUL.
  const std::string_view wanted(name.c_str());
  ArchiveState& a = Archive();
  if (!a.named) NameRecords(a, records);
  const auto it = a.byName.find(wanted);
  if (it == a.byName.end()) return -1;
  const int found = it->second;
  if (index) *index = found;
  const PackEntry& record = records[found];
  platform::File* data = Archive().packData.get();
  if (!data || !data->Seek(record.offset)) {
    core::ReportError(FormatMessage(kMsgPackSeekFailed, wanted));
    return -1;
  }
  // An entry that does not fit the caller's buffer is refused rather than
  // written past its end.
  const int64_t read = record.size > capacity ? -1 : data->Read(buffer, record.size);
  if (read < 0) {
    core::ReportError(FormatMessage(kMsgPackReadFailed, wanted));
    return -1;
  }
  return read;
}

}  // namespace vok::archive
