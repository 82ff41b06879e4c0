// Small services of the player's desktop: the pictures folder, and the
// quit signals taken on a thread of their own.
#pragma once
#include <string>

namespace vok::platform {

// The player's pictures folder: $XDG_PICTURES_DIR, else what `xdg-user-dir
// PICTURES` names (when that is not the home folder itself), else
// ~/Pictures. "" without a home.
std::string PicturesDir();
// Creates `dir` and its parents; true when it is a directory afterwards.
bool MakeDirectories(const std::string& dir);
bool PathExists(const std::string& path);

// Blocks SIGTERM, SIGINT and SIGHUP in the calling thread (and so in every
// thread started from it afterwards) and calls `onSignal` on a thread of its
// own for each one that arrives. Blocked signals interrupt no system call,
// so a file being written is never cut short. Programs started later get the
// signals unblocked again.
void StartSignalWatch(void (*onSignal)());

}  // namespace vok::platform
