/*
 * Resolves, opens, reads and writes files over POSIX calls. Names given to OpenFile and the
 * game-data openers meet in Open(), where ResolvePath matches the letter case on disk, OpenRegular
 * keeps only regular files, and the file is entered in gOpen and, if switched on, locked with
 * flock. The PosixFile that comes back owns the descriptor and that entry until it is destroyed.
 * Game-data names also need the opened file to lie in the current directory or one of gDataDirs.
 * The whole-file helpers take their path exactly as given and use neither gOpen nor flock.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

#include "formats/ascii.h"

namespace vok::platform {
namespace {

// Files open in this process, by device and inode: "no sharing" also holds
// between the program's own threads, which flock alone would not give.
std::mutex gOpenMutex;
std::set<std::pair<dev_t, ino_t>> gOpen;
std::atomic<bool> gLockAcrossProcesses{true};

using formats::SameNoCase;

bool Exists(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

// Owns the descriptor and the gOpen entry that Open() made for it. Reads, writes and seeks share
// the descriptor's one position.
class PosixFile final : public File {
 public:
  PosixFile(int fd, std::pair<dev_t, ino_t> id) : fd_(fd), id_(id) {}
  ~PosixFile() override {
    ::close(fd_);
    // The entry goes after the close, which releases the flock. The other way round, a thread
    // could find the entry gone and still be refused by this object's own lock.
    std::lock_guard<std::mutex> lock(gOpenMutex);
    gOpen.erase(id_);
  }
  int64_t Size() override {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  }
  bool Seek(int64_t offset) override { return ::lseek(fd_, offset, SEEK_SET) >= 0; }
  bool SeekBy(int64_t delta) override { return ::lseek(fd_, delta, SEEK_CUR) >= 0; }
  int64_t Tell() override { return ::lseek(fd_, 0, SEEK_CUR); }
  int64_t Read(void* out, int64_t count) override {
    int64_t done = 0;
    auto* p = static_cast<char*>(out);
    while (done < count) {
      ssize_t r = ::read(fd_, p + done, static_cast<size_t>(count - done));
      // An error after some bytes gives the short count; -1 means that nothing was read. The end
      // of the file gives a short count too, or 0.
      if (r < 0) return done > 0 ? done : -1;
      if (r == 0) break;
      done += r;
    }
    return done;
  }
  int64_t Write(const void* data, int64_t count) override {
    int64_t done = 0;
    const auto* p = static_cast<const char*>(data);
    while (done < count) {
      ssize_t r = ::write(fd_, p + done, static_cast<size_t>(count - done));
      // Unlike Read, a failure part way gives -1, although the bytes written before it are in the
      // file and the position has moved past them.
      if (r <= 0) return -1;
      done += r;
    }
    return done;
  }
  bool Flush() override { return ::fsync(fd_) == 0; }

 private:
  int fd_;
  std::pair<dev_t, ino_t> id_;
};

// Opens without blocking (a FIFO or a device would wait for ever for its
// other end) and keeps only regular files; anything else is "no file".
int OpenRegular(const std::string& path, int flags, struct stat& st) {
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  // The caller's st is filled from the descriptor, not the path, so the device and inode that
  // Open() registers belong to the file really opened.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // Regular files never block; reads and writes go on as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The directories besides the data directory that a file of the game's
// data may lie in, as absolute paths (links not yet followed).
std::mutex gDataDirMutex;
// Indexed by GameDataDirectory; an empty entry is skipped in InsideGameData.
std::string gDataDirs[2];

// The real path of the file open on `fd` (links followed), "" when it
// cannot be had.
std::string RealPathOf(int fd, const std::string& path) {
  char proc[32];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  char buf[PATH_MAX];
  const ssize_t n = ::readlink(proc, buf, sizeof buf - 1);
  if (n > 0 && buf[0] == '/') return std::string(buf, static_cast<size_t>(n));
  // Without /proc: the name's own real path, which names the same file
  // unless it was swapped meanwhile.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return "";
  std::string out(real);
  ::free(real);
  return out;
}

// `real` must already have its links followed, as only `dir` is resolved here.
bool Within(const std::string& real, const std::string& dir) {
  char* root = ::realpath(dir.c_str(), nullptr);
  if (root == nullptr) return false;
  const std::string r(root);
  ::free(root);
  if (r == "/") return true;
  // The separator must follow the prefix. With r = "/game/wave" (10 characters), "/game/wave2/a"
  // matches the prefix but has '2' at index 10 and is outside, while "/game/wave/a" has '/' there
  // and is inside. The directory itself does not count as inside. The root is handled above
  // because its own slash is already the separator.
  return real.size() > r.size() && real.compare(0, r.size(), r) == 0 && real[r.size()] == '/';
}

// Whether the file open on `fd` lies inside the data directory (the
// current one) or one of the others, each with its links followed.
bool InsideGameData(int fd, const std::string& path) {
  const std::string real = RealPathOf(fd, path);
  if (real.empty()) return false;
  // "." is resolved anew on each call, so the data directory moves with SetCurrentDir.
  if (Within(real, ".")) return true;
  std::lock_guard<std::mutex> lock(gDataDirMutex);
  for (const std::string& dir : gDataDirs) {
    if (!dir.empty() && Within(real, dir)) return true;
  }
  return false;
}

std::unique_ptr<File> Open(std::string_view name, OpenMode mode, bool gameData) {
  std::string path = ResolvePath(name);
  if (path.empty()) return nullptr;
  int flags = 0;
  // None of these modes truncates: writing 10 bytes at the start of a 100-byte file with
  // WriteAlways leaves the other 90 in place.
  switch (mode) {
    case OpenMode::ReadExisting: flags = O_RDONLY; break;
    case OpenMode::WriteExisting: flags = O_RDWR; break;
    // A file we create is never written through a link planted in its place.
    case OpenMode::WriteAlways: flags = O_RDWR | O_CREAT | O_NOFOLLOW; break;
  }
  struct stat st {};
  int fd = OpenRegular(path, flags, st);
  if (fd < 0) return nullptr;
  // Checked on what was opened, so a link changed meanwhile cannot slip by.
  if (gameData && !InsideGameData(fd, path)) {
    ::close(fd);
    return nullptr;
  }
  std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
  {
    std::lock_guard<std::mutex> lock(gOpenMutex);
    // The key is device and inode, so a second name for the same file (a hard link, say) also
    // counts as already open. Closing this new descriptor leaves the first one's flock alone,
    // since flock belongs to each separate open.
    if (!gOpen.insert(id).second) {
      ::close(fd);
      return nullptr;
    }
  }
  // LOCK_NB gives up at once instead of waiting for the other holder. The entry made above must
  // then be taken back, or this process could not open the file again.
  if (gLockAcrossProcesses.load() && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    std::lock_guard<std::mutex> lock(gOpenMutex);
    gOpen.erase(id);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd, id);
}

}  // namespace

void LockAcrossProcesses(bool on) { gLockAcrossProcesses.store(on); }

// Builds the path one component at a time, each looked up in the directory resolved so far. With
// "wave/bgm.ogg" on disk, "Wave\BGM.OGG" becomes "Wave/BGM.OGG"; "Wave" is missing, so "." is
// listed and "wave" found, then "wave" is listed and "bgm.ogg" found. A component without a match
// stays as written, which lets a new file be named. Repeated and trailing slashes drop out, and an
// empty name gives "".
std::string ResolvePath(std::string_view name) {
  std::string p(name);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p.empty()) return p;
  std::string out = p[0] == '/' ? "/" : "";
  size_t i = p[0] == '/' ? 1 : 0;
  while (i <= p.size()) {
    size_t slash = p.find('/', i);
    if (slash == std::string::npos) slash = p.size();
    std::string comp = p.substr(i, slash - i);
    i = slash + 1;
    if (comp.empty()) {
      if (slash == p.size()) break;
      continue;
    }
    std::string dir = out.empty() ? "." : out;
    std::string exact = (out.empty() || out.back() == '/' ? out : out + "/") + comp;
    if (!Exists(exact) && comp != "." && comp != "..") {
      if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
          // Reached only when the exact spelling is absent, so an exact match wins. Among several
          // names that differ only in case, the first that readdir returns is taken.
          if (SameNoCase(e->d_name, comp)) {
            comp = e->d_name;
            break;
          }
        }
        ::closedir(d);
      }
    }
    out = (out.empty() || out.back() == '/' ? out : out + "/") + comp;
  }
  return out;
}

std::string ResolveExisting(std::string_view name) {
  std::string p = ResolvePath(name);
  // Exists uses lstat, so a link that leads nowhere still counts as existing.
  return Exists(p) ? p : std::string();
}

std::unique_ptr<File> OpenFile(std::string_view name, OpenMode mode) {
  return Open(name, mode, false);
}

// Judges the text alone and touches no file; links are checked later, in InsideGameData. Only a
// whole ".." component is refused: "save\..\x" fails, "a..b" passes. A NUL is refused because the
// system calls would end the name there. An empty name passes here, but Open() gives null for it.
bool IsGameDataName(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return false;
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

void SetGameDataDirectory(GameDataDirectory which, std::string_view dir) {
  std::string path = ResolvePath(dir);
  // Made absolute now, so that a later SetCurrentDir does not shift where it points.
  if (!path.empty() && path[0] != '/') path = CurrentDir() + "/" + path;
  std::lock_guard<std::mutex> lock(gDataDirMutex);
  gDataDirs[static_cast<size_t>(which)] = path;
}

std::unique_ptr<File> OpenGameDataPath(std::string_view path) {
  return Open(path, OpenMode::ReadExisting, true);
}

std::unique_ptr<File> OpenGameDataFile(std::string_view name) {
  if (!IsGameDataName(name)) return nullptr;
  return OpenGameDataPath(name);
}

bool SetCurrentDir(std::string_view dir) {
  std::string p = ResolvePath(dir);
  return !p.empty() && ::chdir(p.c_str()) == 0;
}

std::string CurrentDir() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

bool FileExists(std::string_view name) { return !ResolveExisting(name).empty(); }

bool IsRegularFile(std::string_view path) {
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReplaceFile(std::string_view from, std::string_view to) {
  // Resolving `to` by letter case means that an existing "Save.dat" is replaced by a move to
  // "SAVE.DAT" instead of gaining a twin.
  return ::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

bool RemoveFile(std::string_view name) { return ::unlink(ResolvePath(name).c_str()) == 0; }

bool FlushDirectoryOf(std::string_view name) {
  std::string path = ResolvePath(name);
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink adds no terminating NUL, so the length has to come from n.
  return n <= 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
}

std::string ExecutableDir() {
  const std::string p = ExecutablePath();
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

std::string UserConfigDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A variable that is set but empty counts as unset, here and for HOME; without either, the path
  // starts at the current directory.
  if (xdg && *xdg) return std::string(xdg) + "/vok";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/vok";
}

bool ReadWholeFile(std::string_view path, std::string& out) {
  std::ifstream in(std::string(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  // For an empty file the insertion above sets the fail bit on ss, but str() is still "" and the
  // result is true.
  out = ss.str();
  return true;
}

bool ReadRegularFile(std::string_view path, std::string& out, size_t limit) {
  struct stat st {};
  int fd = OpenRegular(std::string(path), O_RDONLY, st);
  if (fd < 0) return false;
  std::string data;
  char buf[65536];
  bool ok = true;
  while (data.size() < limit) {
    // Never asks for more than is left: with a limit of 100,000 the first request is for 65,536
    // bytes and, if that is filled, the next for 34,464.
    ssize_t r = ::read(fd, buf, std::min(sizeof buf, limit - data.size()));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    data.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  // `out` is changed only on success; after a read error the caller keeps what it had.
  if (ok) out = std::move(data);
  return ok;
}

bool WriteWholeFile(std::string_view path, std::string_view data) {
  std::ofstream out(std::string(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

}  // namespace vok::platform

namespace vok::platform {

// Tries first to create the file. O_EXCL fails with EEXIST on whatever is there, a link included,
// and only then is the existing entry examined, removed and the creation tried once more. Empty
// data leaves an empty file and counts as Written.
OwnFileResult WriteOwnFile(std::string_view path, std::string_view data) {
  const std::string p(path);
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(p.c_str(), kFlags, 0644);
  if (fd < 0 && errno == EEXIST) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return OwnFileResult::Failed;
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return OwnFileResult::Refused;
    // Removing the name instead of truncating gives the data a new inode, so a program that has
    // the old file open keeps its old contents.
    if (::unlink(p.c_str()) != 0) return OwnFileResult::Failed;
    // Whatever appears in its place meanwhile is refused by O_EXCL.
    fd = ::open(p.c_str(), kFlags, 0644);
    if (fd < 0 && (errno == EEXIST || errno == ELOOP)) return OwnFileResult::Refused;
  }
  if (fd < 0) return OwnFileResult::Failed;
  size_t done = 0;
  bool ok = true;
  while (done < data.size()) {
    ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(w);
  }
  // Some file systems report a failed write only at close, so its result counts as well.
  if (::close(fd) != 0) ok = false;
  return ok ? OwnFileResult::Written : OwnFileResult::Failed;
}

}  // namespace vok::platform
