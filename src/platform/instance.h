// The single-instance lock named by the program's title text.
#pragma once
#include <string_view>

namespace vok::platform {

// True when this is the only running copy holding `name`. The lock lives
// until the process ends. It is a lock file under $XDG_RUNTIME_DIR (or the
// temporary directory), so two sessions of the same user share it.
bool AcquireInstanceLock(std::string_view name);

}  // namespace vok::platform
