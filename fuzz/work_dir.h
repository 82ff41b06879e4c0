// A directory of the target's own: several fuzzing processes (-jobs,
// -fork) run at once, so the name carries the process id.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

namespace vok::fuzz {

inline std::filesystem::path OwnWorkDir(const std::filesystem::path& base, const char* name) {
  return base / (std::string(name) + "_" + std::to_string(getpid()));
}

}  // namespace vok::fuzz
