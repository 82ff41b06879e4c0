/*
 * Does its file work through direct POSIX calls and reports failure by the return value, with
 * errno giving the cause. Copies and backups are first made under a ".tmp" name beside the
 * destination and then renamed over it, because a rename within one directory swaps the name in a
 * single step. Clean-up after a failure saves and restores errno, so that the caller can still
 * turn the first cause into words with ErrorText.
 */
#include "platform/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vok::platform {
namespace {

// Uses lstat so that a symbolic link with a missing target still counts as a taken name.
bool Exists(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

// Closes a descriptor, keeping the errno of an earlier failure.
void CloseKeepingErrno(int fd) {
  int saved = errno;
  ::close(fd);
  errno = saved;
}

}  // namespace

bool DirectoryWritable(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return false;
  // One class of bits decides, as in the kernel: owner first, then group, then others. For the
  // superuser's own directory of mode 0555, access succeeds but S_IWUSR is off, so the answer is
  // false.
  mode_t bit = st.st_uid == ::geteuid() ? S_IWUSR : st.st_gid == ::getegid() ? S_IWGRP : S_IWOTH;
  return (st.st_mode & bit) != 0;
}

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return false;
  const std::string tmp = to + ".tmp";
  ::unlink(tmp.c_str());
  // O_EXCL refuses a file that appeared since the unlink instead of writing into it. The copy gets
  // mode 0644 less the umask, not the mode of the source.
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (out < 0) {
    CloseKeepingErrno(in);
    return false;
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    // A write may take less than asked: if 4096 of 65536 bytes go out, the next one starts at buf
    // + 4096 with 61440 left.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  ok = ok && ::fsync(out) == 0;
  CloseKeepingErrno(in);
  CloseKeepingErrno(out);
  ok = ok && ::rename(tmp.c_str(), to.c_str()) == 0;
  if (!ok) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
  }
  return ok;
}

bool KeepAsBackup(const std::string& path, const std::string& backup) {
  const std::string tmp = backup + ".tmp";
  ::unlink(tmp.c_str());
  // link cannot replace an existing name, so the link is made under the temporary name and renamed
  // over the old backup.
  if (::link(path.c_str(), tmp.c_str()) == 0) {
    if (::rename(tmp.c_str(), backup.c_str()) == 0) return true;
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return false;
  }
  return ::rename(path.c_str(), backup.c_str()) == 0;
}

std::string MoveAsideNumbered(const std::string& path, const std::string& suffix) {
  std::string target = path + suffix;
  // With suffix ".bad" this tries "x.bad", "x.bad.1" and so on; once "x.bad.9999" is taken too, it
  // gives up with EEXIST.
  for (int n = 1; Exists(target); ++n) {
    if (n > 9999) {
      errno = EEXIST;
      return "";
    }
    target = path + suffix + "." + std::to_string(n);
  }
  // link + unlink never replaces a file that appeared meanwhile.
  if (::link(path.c_str(), target.c_str()) == 0) {
    ::unlink(path.c_str());
    return target;
  }
  // The name was taken after the check, and a rename would overwrite it. Other link failures, such
  // as a file system without hard links, fall through to the rename.
  if (errno == EEXIST) return "";
  return ::rename(path.c_str(), target.c_str()) == 0 ? target : "";
}

std::string OddFileKind(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    // readlink adds no terminating null, so the string is built from the returned length.
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    return "a symbolic link to " + (n > 0 ? std::string(target, static_cast<size_t>(n)) : "?");
  }
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "no regular file";
}

std::string ErrorText(int errorNumber) { return std::strerror(errorNumber); }

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buf[4096];
  if (::getcwd(buf, sizeof buf) == nullptr) return path;
  std::string dir = buf;
  if (path.empty() || path == ".") return dir;
  // In "/" the path "a" becomes "/a", not "//a". Parts such as ".." are kept as they are.
  return dir == "/" ? "/" + path : dir + "/" + path;
}

}  // namespace vok::platform
