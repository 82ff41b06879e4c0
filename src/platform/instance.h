// The single-instance lock named by the program's title text.
#pragma once
#include <string>
#include <string_view>

namespace vok::platform {

// False when another running copy holds `name`, after naming the lock file
// on standard error; true otherwise. The lock lives until the process ends.
// It is a lock file in the player's own $XDG_RUNTIME_DIR/vok/, or without
// one in $XDG_STATE_HOME/vok/ (normally ~/.local/state/vok/), made with
// mode 0700. The folder must be the player's, not a symbolic link and not
// writable by others; the file the player's, not a link and closed to
// others; so no other user can take the lock first. When the lock file
// cannot be opened or fails those checks the reason goes to standard error
// and the game runs without the check (true): another user cannot keep
// the player's game from starting.
bool AcquireInstanceLock(std::string_view name);

// The lock file's path for `name` ("" when there is no directory for it).
std::string InstanceLockPath(std::string_view name);

}  // namespace vok::platform
