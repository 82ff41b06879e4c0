// Whole-file steps around the save file: where it may be written, its
// backup, a damaged copy moved out of the way, and the system's words for
// a failure.
#pragma once
#include <string>

namespace vok::platform {

// True when files may be made in `dir`: the system allows it and the
// directory's own write bits grant it to this user. A directory whose write
// bits are off counts as read-only even for the superuser, who would pass
// the system's check.
bool DirectoryWritable(const std::string& dir);

// Copies `from` to `to` through a temporary file beside `to` and a rename,
// so that `to` is never seen half written. False (errno set) on failure.
bool CopyFileReplacing(const std::string& from, const std::string& to);

// Keeps the file `path` as `backup` (replacing an older backup) without
// copying it: a hard link where the file system has them, so that `path`
// stays in place; else a rename. False (errno set) on failure.
bool KeepAsBackup(const std::string& path, const std::string& backup);

// Renames `path` to `path + suffix`, or, when that exists, to the first free
// `path + suffix + ".N"` (N = 1, 2, ...). The new name, or "" (errno set).
std::string MoveAsideNumbered(const std::string& path, const std::string& suffix);

// What `path` itself is (a link is not followed) when it is there but is no
// regular file: "a symbolic link to TARGET", "a directory", "a FIFO",
// "a device", "a socket". "" for a regular file or when nothing is there.
std::string OddFileKind(const std::string& path);

// The system's text for the error number (strerror).
std::string ErrorText(int errorNumber);

// The absolute form of a path relative to the current directory.
std::string AbsolutePath(const std::string& path);

}  // namespace vok::platform
