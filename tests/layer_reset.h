// ExpectLayerReset: each module of a layer is dirtied through what it
// offers, must then look changed, and after one call of the layer's reset
// must show its fresh-run value again. A module whose state the reset
// leaves out fails under its own name.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <span>

namespace vok::test {

struct ModuleReset {
  const char* module;
  std::function<void()> dirty;
  std::function<bool()> fresh;  // the module shows what a fresh run starts with
};

inline void ExpectLayerReset(std::span<const ModuleReset> modules, void (*reset)()) {
  for (const ModuleReset& m : modules) m.dirty();
  for (const ModuleReset& m : modules) EXPECT_FALSE(m.fresh()) << m.module << " was not dirtied";
  reset();
  for (const ModuleReset& m : modules) EXPECT_TRUE(m.fresh()) << m.module << " was not reset";
}

}  // namespace vok::test
