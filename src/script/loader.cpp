#include "script/loader.h"

#include <cstring>

#include "platform/files.h"
#include "resources/builtin.h"
#include "save/save_types.h"
#include "script/interpreter.h"
#include "script/script_store.h"
#include "shell/report.h"

namespace vok::script {

int LoadScript() {
  auto file = platform::OpenFile("script.chs", platform::OpenMode::ReadExisting);
  if (!file) {
    shell::ReportError("无法打开剧本文件\n请重新安装");
    return 0;
  }
  ScriptStore& s = ScriptData();
  std::memset(&s, 0, sizeof(s));
  // Short reads leave the rest of each area zero.
  file->Read(s.labels, sizeof(s.labels));
  file->Read(s.text, kScriptTextSize);
  file = nullptr;
  const std::string& key = resources::Settings().scriptKey;
  if (!key.empty()) {
    for (size_t i = 0; i < kScriptTextSize; ++i)
      s.text[i] ^= static_cast<uint8_t>(key[i % key.size()]);
  }
  std::memset(save::Store().live.registers, 0, sizeof(save::Store().live.registers));
  StartScriptThread();
  return 1;
}

}  // namespace vok::script
