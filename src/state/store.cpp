/*
 * Creates the store and its mutex on first use and hands out references; nothing here locks, so
 * callers hold SlotsMutex themselves.
 */
#include "state/store.h"

#include <cstddef>
#include <cstring>

namespace vok::state {

SaveStore& Store() {
  static SaveStore* store = new SaveStore{};  // lives to the process end
  return *store;
}

void ResetStore() { std::memset(&Store(), 0, sizeof(SaveStore)); }

platform::AtomicRef<int32_t> Windowed() {
  return platform::AtomicRef<int32_t>(Store().systemData.Windowed);
}

SystemData SystemDataCopy() {
  constexpr size_t kAt = offsetof(SystemData, Windowed), kAfter = kAt + sizeof(int32_t);
  SystemData copy;
  const auto* from = reinterpret_cast<const unsigned char*>(&Store().systemData);
  auto* to = reinterpret_cast<unsigned char*>(&copy);
  // Copies the bytes on either side of Windowed; assigning the whole struct would read that word
  // non-atomically, racing the window procedure's store.
  std::memcpy(to, from, kAt);
  std::memcpy(to + kAfter, from + kAfter, sizeof(SystemData) - kAfter);
  copy.Windowed = Windowed().load();
  return copy;
}

std::mutex& SlotsMutex() {
  static std::mutex* m = new std::mutex;  // threads may still save at exit
  return *m;
}

}  // namespace vok::state
