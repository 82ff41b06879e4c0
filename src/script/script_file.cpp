/*
 * Moves scripts between the scrambled file format and memory. The game side fills a ScriptStore in
 * place and looks labels up in it, while the tool side builds and parses whole files held in
 * strings. Both directions share one XOR pass, which is its own inverse, and it covers the text
 * only: label records are stored as they are. The first record with an empty name ends the table
 * for lookup and parsing alike.
 */
#include "script/script_file.h"

#include <bit>
#include <cstring>
#include <memory>

#include "core/report.h"
#include "platform/files.h"
#include "resources/builtin.h"

namespace vok::script {

static_assert(std::endian::native == std::endian::little, "script.chs is little-endian");

void XorScriptText(uint8_t* text, size_t size, std::string_view key, size_t offset) {
  // Also keeps the modulo below from dividing by zero.
  if (key.empty()) return;
  const size_t n = key.size();
  // Lets a text be processed in pieces: with a six-byte key, offset 8 starts at key[2].
  size_t k = offset % n;
  for (size_t i = 0; i < size; ++i) {
    text[i] ^= static_cast<uint8_t>(key[k]);
    if (++k == n) k = 0;
  }
}

int LoadScriptFile(const char* name, ScriptStore& store, std::string_view key) {
  std::unique_ptr<platform::File> file = platform::OpenFile(name, platform::OpenMode::ReadExisting);
  if (!file) {
    core::ReportError("无法打开剧本文件\n请重新安装");
    return 0;
  }
  // This clears the guard after the text area too, and the descrambling below stops short of it,
  // so it stays zero.
  std::memset(&store, 0, sizeof store);
  // The counts read are not checked: a short file leaves the rest zero.
  file->Read(store.labels, static_cast<int64_t>(kLabelTableSize));
  file->Read(store.text, static_cast<int64_t>(kScriptTextSize));
  file.reset();
  XorScriptText(store.text, kScriptTextSize, key);
  return 1;
}

int LoadScriptFile(const char* name, ScriptStore& store) {
  return LoadScriptFile(name, store, resources::Settings().scriptKey);
}

int FindLabel(const ScriptStore& store, std::string_view name) {
  for (int i = 0; i < kLabelCount; ++i) {
    const LabelRecord& r = store.labels[i];
    if (r.name[0] == '\0') return -1;
    const void* nul = std::memchr(r.name, '\0', sizeof r.name);
    if (!nul) continue;
    size_t len = static_cast<size_t>(static_cast<const char*>(nul) - r.name);
    // Comparing lengths first rejects mere prefixes and keeps memcmp inside both names.
    if (len == name.size() && std::memcmp(r.name, name.data(), len) == 0) return i;
  }
  return -1;
}

bool BuildScriptFile(const std::vector<LabelRecord>& labels, std::string_view plainText,
                     std::string_view key, std::string& out) {
  if (labels.size() > static_cast<size_t>(kLabelCount) || plainText.size() > kScriptTextSize) {
    return false;
  }
  // The zero fill gives unused records their empty names.
  out.assign(kLabelTableSize + plainText.size(), '\0');
  if (!labels.empty()) std::memcpy(out.data(), labels.data(), labels.size() * sizeof(LabelRecord));
  if (!plainText.empty()) {
    std::memcpy(out.data() + kLabelTableSize, plainText.data(), plainText.size());
  }
  // The key starts afresh at the text's first byte. Counted from the start of the file, a six-byte
  // key would be 4 bytes off (1,360,000 mod 6).
  XorScriptText(reinterpret_cast<uint8_t*>(out.data()) + kLabelTableSize, plainText.size(), key);
  return true;
}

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
  // The size check above keeps substr from throwing; a file that is just a table gives an empty
  // text.
  std::string_view text = file.substr(kLabelTableSize, kScriptTextSize);
  plainText.assign(text);
  XorScriptText(reinterpret_cast<uint8_t*>(plainText.data()), plainText.size(), key);
  return true;
}

}  // namespace vok::script
