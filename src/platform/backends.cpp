#include "platform/backends.h"

#include <cstdint>
#include <mutex>

#include "platform/audio_device.h"
#include "platform/backend.h"
#include "platform/clock.h"

namespace vok::platform {
namespace detail {
namespace {

struct BackendTable {
  std::mutex m;
  std::vector<BackendEntry> entries{{"headless", MakeHeadlessBackend, MakeHeadlessAudioBackend}};
};
BackendTable& Backends() {
  static BackendTable* table = new BackendTable;  // registrations run before main; never torn down
  return *table;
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
  std::lock_guard<std::mutex> lock(Backends().m);
  for (const BackendEntry& e : Backends().entries) {
    if (name == e.name) return &e;
  }
  return nullptr;
}

void Backend::RunLoop(bool (*pass)(void*), void* context, uint32_t pauseMs) {
  while (pass(context)) {
    SleepMs(pauseMs);
    WaitWhileIdle();
  }
}

}  // namespace detail

bool HasBackend(std::string_view name) { return detail::FindBackendEntry(name) != nullptr; }

std::vector<std::string> BackendNames() {
  std::lock_guard<std::mutex> lock(detail::Backends().m);
  std::vector<std::string> names;
  for (const detail::BackendEntry& e : detail::Backends().entries) names.emplace_back(e.name);
  return names;
}

}  // namespace vok::platform
