#include "platform/backends.h"

#include <cstdint>
#include <mutex>
#include <string>

#if defined(VOK_SDL_MODULE)
#include <dlfcn.h>
#include <unistd.h>
#endif

#include "platform/audio_device.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace vok::platform {
namespace detail {
namespace {

struct BackendTable {
  std::mutex m;
  std::vector<BackendEntry> entries{{"headless", MakeHeadlessBackend, MakeHeadlessAudioBackend}};
  std::string moduleError;  // why the last module asked for did not load
};
BackendTable& Backends() {
  static BackendTable* table = new BackendTable;  // registrations run before main; never torn down
  return *table;
}

// The backends of this build that live in a module of their own, loaded
// when one is chosen: the SDL backend's libraries (SDL2 and the fifty it
// brings, X11, the sound servers' clients) stay out of every other run.
struct ModuleBackend {
  const char* name;
  const char* file;
};
#if defined(VOK_SDL_MODULE)
constexpr ModuleBackend kModuleBackends[] = {{"sdl", VOK_SDL_MODULE}};
#endif

const ModuleBackend* ModuleBackendNamed(std::string_view name) {
#if defined(VOK_SDL_MODULE)
  for (const ModuleBackend& m : kModuleBackends) {
    if (name == m.name) return &m;
  }
#else
  (void)name;
#endif
  return nullptr;
}

const BackendEntry* Registered(std::string_view name) {
  std::lock_guard<std::mutex> lock(Backends().m);
  for (const BackendEntry& e : Backends().entries) {
    if (name == e.name) return &e;
  }
  return nullptr;
}

// Loads the module of `m`, whose registration adds its entry; false with
// the reason in the table when it is not there or does not load.
bool LoadModuleBackend(const ModuleBackend& m) {
#if defined(VOK_SDL_MODULE)
  // Beside the program (the build tree), then PREFIX/lib/vok for
  // PREFIX/bin/vok (the installed tree).
  const std::string dir = ExecutableDir();
  const std::string paths[] = {dir + "/" + m.file, dir + "/../lib/vok/" + m.file};
  std::string why;
  for (const std::string& path : paths) {
    if (::access(path.c_str(), F_OK) != 0) continue;
    // The registration runs inside dlopen and takes the table's lock.
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr) return true;
    const char* error = dlerror();
    why = "the " + std::string(m.name) + " backend " + path +
          " does not load: " + (error ? error : "unknown error");
    break;
  }
  if (why.empty()) {
    why = "the " + std::string(m.name) + " backend is missing: neither " + paths[0] + " nor " +
          paths[1] + " is there; reinstall vok, or play with --headless";
  }
  std::lock_guard<std::mutex> lock(Backends().m);
  Backends().moduleError = why;
#else
  (void)m;
#endif
  return false;
}

}  // namespace

void RegisterBackend(const BackendEntry& entry) {
  std::lock_guard<std::mutex> lock(Backends().m);
  for (BackendEntry& e : Backends().entries) {
    if (std::string_view(e.name) == entry.name) {
      e = entry;
      return;
    }
  }
  Backends().entries.push_back(entry);
}

const BackendEntry* FindBackendEntry(std::string_view name) {
  if (const BackendEntry* e = Registered(name)) return e;
  const ModuleBackend* m = ModuleBackendNamed(name);
  if (m == nullptr || !LoadModuleBackend(*m)) return nullptr;
  return Registered(name);
}

std::string BackendModuleError() {
  std::lock_guard<std::mutex> lock(Backends().m);
  return Backends().moduleError;
}

void Backend::RunLoop(bool (*pass)(void*), void* context, uint32_t pauseMs) {
  // A pass that returns false ends the loop at once, without a last pause.
  while (pass(context)) {
    SleepMs(pauseMs);
    WaitWhileIdle();
  }
}

}  // namespace detail

bool HasBackend(std::string_view name) {
  return detail::Registered(name) != nullptr || detail::ModuleBackendNamed(name) != nullptr;
}

std::vector<std::string> BackendNames() {
  std::vector<std::string> names;
  {
    std::lock_guard<std::mutex> lock(detail::Backends().m);
    for (const detail::BackendEntry& e : detail::Backends().entries) names.emplace_back(e.name);
  }
#if defined(VOK_SDL_MODULE)
  for (const detail::ModuleBackend& m : detail::kModuleBackends) {
    if (detail::Registered(m.name) == nullptr) names.emplace_back(m.name);
  }
#endif
  return names;
}

}  // namespace vok::platform
