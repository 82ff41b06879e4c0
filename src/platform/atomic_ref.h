// std::atomic_ref where the C++ library has it. The browser build's library
// does not yet; it gets the two operations the program uses (load and
// store on a plain word of a record) through the compiler's builtins.
#pragma once
#include <atomic>

namespace vok::platform {

#if defined(__cpp_lib_atomic_ref)
template <typename T>
using AtomicRef = std::atomic_ref<T>;
#else
template <typename T>
class AtomicRef {
 public:
  explicit AtomicRef(T& word) : word_(&word) {}
  T load(std::memory_order order = std::memory_order_seq_cst) const {
    return __atomic_load_n(word_, static_cast<int>(order));
  }
  void store(T value, std::memory_order order = std::memory_order_seq_cst) const {
    __atomic_store_n(word_, value, static_cast<int>(order));
  }

 private:
  T* word_;
};
#endif

}  // namespace vok::platform
