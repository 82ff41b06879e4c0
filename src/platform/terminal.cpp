/*
 * Asks isatty whether standard error is connected to a terminal.
 */
#include "platform/terminal.h"

#include <unistd.h>

namespace vok::platform {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace vok::platform
