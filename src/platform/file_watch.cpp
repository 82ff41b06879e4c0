/*
 * Tells whether anything under a folder changed since the last call, through one of two Impl types
 * picked at compile time. With inotify, the constructor registers the folder and its subfolders on
 * one non-blocking descriptor, and Changed() drains the queued events, adding watches for new
 * folders as it goes. Without inotify, Scan() takes a snapshot of the tree and Changed() compares
 * a fresh one with the last. Either way a call uses up what it reports, so the caller must act on
 * a true result at once.
 */
#include "platform/file_watch.h"

#include <filesystem>
#include <map>
#include <system_error>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/inotify.h>
#include <unistd.h>

#define VOK_HAVE_INOTIFY 1
#endif

namespace vok::platform {

namespace fs = std::filesystem;

#ifdef VOK_HAVE_INOTIFY

struct FileWatch::Impl {
  int fd = -1;
  std::map<int, fs::path> dirs;  // watch descriptor to folder

  static constexpr uint32_t kMask = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                    IN_MOVED_TO | IN_MODIFY | IN_DELETE_SELF;

  bool Add(const fs::path& dir) {
    // The watch is set before the folder is listed, so a subfolder made in between shows up as an
    // event, in the listing, or both. Adding it twice does no harm: inotify gives the same
    // descriptor for the same folder.
    const int wd = inotify_add_watch(fd, dir.c_str(), kMask | IN_ONLYDIR);
    if (wd < 0) return false;
    dirs[wd] = dir;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      // Links are not followed, so a link back up the tree cannot make this recurse for ever. A
      // subfolder that cannot be watched does not fail its parent.
      if (e.is_directory(ec) && !e.is_symlink(ec)) Add(e.path());
    }
    return true;
  }
};

FileWatch::FileWatch(const std::string& dir) : impl_(std::make_unique<Impl>()) {
  impl_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (impl_->fd >= 0 && !impl_->Add(dir)) {
    close(impl_->fd);
    impl_->fd = -1;
  }
}

FileWatch::~FileWatch() {
  if (impl_->fd >= 0) close(impl_->fd);
}

bool FileWatch::Ok() const { return impl_->fd >= 0; }

bool FileWatch::Changed() {
  if (impl_->fd < 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(impl_->fd, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: nothing more for now
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      // An overflow event carries no valid watch descriptor, so it must be handled before the
      // lookup below; events were lost, so a change is assumed.
      if (ev->mask & IN_Q_OVERFLOW) {
        changed = true;
        continue;
      }
      const auto dir = impl_->dirs.find(ev->wd);
      if (dir == impl_->dirs.end()) continue;
      if (ev->mask & IN_IGNORED) {
        // The kernel has already dropped this watch; only the map entry is left to remove.
        impl_->dirs.erase(dir);
        continue;
      }
      // A folder made now is watched from now on.
      if ((ev->mask & (IN_CREATE | IN_MOVED_TO)) && (ev->mask & IN_ISDIR) && ev->len > 0) {
        impl_->Add(dir->second / ev->name);
      }
      changed = true;
    }
  }
  return changed;
}

#else

// Without inotify: the names, sizes and times of the files, compared with
// those of the last call.
struct FileWatch::Impl {
  fs::path dir;
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type> > seen;
  bool ok = false;

  std::map<std::string, std::pair<uintmax_t, fs::file_time_type> > Scan() const {
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type> > files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      // Folders count too: one made or removed is a change.
      const bool folder = it->is_directory(ec);
      if (!folder && !it->is_regular_file(ec)) continue;
      files[it->path().string()] = {folder ? 0 : it->file_size(ec), it->last_write_time(ec)};
    }
    return files;
  }
};

FileWatch::FileWatch(const std::string& dir) : impl_(std::make_unique<Impl>()) {
  std::error_code ec;
  impl_->dir = dir;
  impl_->ok = fs::is_directory(dir, ec);
  // This first snapshot is the baseline, so files already there do not count as changes.
  if (impl_->ok) impl_->seen = impl_->Scan();
}

FileWatch::~FileWatch() = default;

bool FileWatch::Ok() const { return impl_->ok; }

bool FileWatch::Changed() {
  if (!impl_->ok) return false;
  auto now = impl_->Scan();
  const bool changed = now != impl_->seen;
  impl_->seen = std::move(now);
  return changed;
}

#endif

}  // namespace vok::platform
