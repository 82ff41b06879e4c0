#include "state/store.h"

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

}  // namespace vok::state
