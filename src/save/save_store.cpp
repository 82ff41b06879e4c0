#include <cstring>

#include "save/save_types.h"

namespace vok::save {

SaveStore& Store() {
  static SaveStore* store = new SaveStore{};  // lives to the process end
  return *store;
}

void ResetStore() { std::memset(&Store(), 0, sizeof(SaveStore)); }

}  // namespace vok::save
