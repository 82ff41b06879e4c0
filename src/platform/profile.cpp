#include "platform/profile.h"

#include <string>

#include "formats/ini.h"
#include "platform/files.h"

namespace vok::platform {

std::string GetProfileString(std::string_view path, std::string_view section,
                             std::string_view key) {
  // Through the file layer: a FIFO or a device in the file's place reads
  // as no file instead of waiting for ever.
  std::string text;
  if (!ReadRegularFile(path, text)) return "";
  return formats::IniValue(text, section, key);
}

}  // namespace vok::platform
