// Whether the tools' standard error is a terminal, where a progress line
// helps; in a pipe or a log file it would only be noise.
#pragma once

namespace vok::platform {

bool StandardErrorIsTerminal();

}  // namespace vok::platform
