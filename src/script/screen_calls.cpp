/*
 * Hands out one shared, mutable hook table, built all null on first call.
 */
#include "script/screen_calls.h"

namespace vok::script {

ScreenCalls& Screens() {
  static ScreenCalls calls;
  return calls;
}

}  // namespace vok::script
