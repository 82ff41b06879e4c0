// Files opened by relative name with the habits of the system's original
// platform: '\' as separator, case-insensitive lookup of every path
// component, and exclusive opening (no sharing): a second open of a file
// that is already open, by this process or another, fails.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vok::platform {

enum class OpenMode {
  ReadExisting,   // read; the file must exist
  WriteExisting,  // read and write; the file must exist
  WriteAlways,    // read and write; created when absent
};

class File {
 public:
  virtual ~File() = default;
  virtual int64_t Size() = 0;
  virtual bool Seek(int64_t offset) = 0;   // from the start
  virtual bool SeekBy(int64_t delta) = 0;  // from the current position
  virtual int64_t Tell() = 0;
  virtual int64_t Read(void* out, int64_t count) = 0;          // bytes read, -1 on error
  virtual int64_t Write(const void* data, int64_t count) = 0;  // bytes written, -1 on error
  virtual bool Flush() = 0;                                    // to the disk (fsync)
};

// Opens `name` (relative to the current directory unless absolute).
// Null on failure (missing, not accessible, or already open elsewhere).
std::unique_ptr<File> OpenFile(std::string_view name, OpenMode mode);

// The explorer's runs play one game side by side, each with a save folder
// of its own: with `on` false a file open in another process no longer
// keeps this one from opening it (within the process, no sharing holds).
void LockAcrossProcesses(bool on);

// The one rule for names that come from game data (a script, a save file):
// taken with '\' as '/', such a name stays inside the directory it is
// looked up in: it is not absolute, has no ".." component and no NUL.
bool IsGameDataName(std::string_view name);
// OpenFile for reading a name from game data; null, as for a missing file,
// when the name breaks that rule or the file it reaches lies outside the
// game's data (below).
std::unique_ptr<File> OpenGameDataFile(std::string_view name);

// The game's data lies in the data directory (the current directory) and
// in the wave and save directories, which start-up names here ("" for
// none; a relative one is taken from the current directory now). A file
// read for the game's data must lie inside one of them once links are
// followed: a link from one of them to a file in one of them is fine, one
// that leads elsewhere counts as a missing file.
enum class GameDataDirectory { Wave, Save };
void SetGameDataDirectory(GameDataDirectory which, std::string_view dir);
// OpenFile for reading at `path` (resolved as OpenFile does, for a path
// built from a game-data name); null, as for a missing file, when the
// file lies outside the game's data.
std::unique_ptr<File> OpenGameDataPath(std::string_view path);

// Resolves a name the way OpenFile does (separators and letter case),
// giving the path of the existing file, or "" when there is none.
std::string ResolveExisting(std::string_view name);
// Converts '\' to '/' and resolves every existing component by letter case;
// the result may name a file that does not exist yet.
std::string ResolvePath(std::string_view name);

bool SetCurrentDir(std::string_view dir);
std::string CurrentDir();
bool FileExists(std::string_view name);
// True when `path` (exactly, links followed) is a regular file.
bool IsRegularFile(std::string_view path);
// Moves `from` over `to` atomically (both resolved like OpenFile).
bool ReplaceFile(std::string_view from, std::string_view to);
bool RemoveFile(std::string_view name);
// Flushes the directory that holds `name` to the disk, so that a file just
// renamed into it is found there after a crash.
bool FlushDirectoryOf(std::string_view name);

// The running executable ("" when the system cannot say), and its
// directory (for the bundled demo).
std::string ExecutablePath();
std::string ExecutableDir();
// The user's configuration directory for this program ($XDG_CONFIG_HOME/vok).
std::string UserConfigDir();

// A whole file into memory; false when it cannot be read.
bool ReadWholeFile(std::string_view path, std::string& out);
// A whole regular file at exactly `path`, opened without blocking; false when it is missing,
// unreadable or not a regular file (a FIFO, a device, a directory). What the program reads of a
// game goes through here or OpenFile. At most `limit` bytes are read (a header, say).
bool ReadRegularFile(std::string_view path, std::string& out, size_t limit = SIZE_MAX);
bool WriteWholeFile(std::string_view path, std::string_view data);

// Writes `data` as a file of its own at `path`, never through what is
// already there: a regular file with no other names is replaced; a
// symbolic link, a file with other hard links, a FIFO or a device is left
// alone and refused.
enum class OwnFileResult { Written, Refused, Failed };
OwnFileResult WriteOwnFile(std::string_view path, std::string_view data);

}  // namespace vok::platform
