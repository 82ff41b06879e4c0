// The one rule for names from game data: they stay inside the directory
// they are looked up in, whichever separator they use.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"

namespace vok::platform {
namespace {

TEST(GameDataNames, NamesThatStayInsideAndNamesThatLeave) {
  const struct {
    std::string name;
    bool inside;
  } cases[] = {
      {"bg01", true},
      {"sub/bg01", true},
      {"sub\\bg01", true},
      {"..bg", true},  // a name that begins with dots is still a name
      {"bg..", true},
      {"a/./b", true},
      {"", true},  // not found anyway
      {"..", false},
      {"../outside/secret", false},
      {"..\\outside\\secret", false},
      {"sub/../../x", false},
      {"sub\\..", false},
      {"a/..\\b", false},
      {"/etc/passwd", false},
      {"\\etc\\passwd", false},
      {std::string("bg\0../x", 7), false},
      {std::string("bg\0", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsGameDataName(c.name), c.inside) << c.name;
}

}  // namespace
}  // namespace vok::platform
