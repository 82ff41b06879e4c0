/*
 * Holds the one settings object, built with its defaults on first call and shared by later
 * callers.
 */
#include "resources/builtin.h"

namespace vok::resources {

GameSettings& Settings() {
  static GameSettings settings;
  return settings;
}

}  // namespace vok::resources
