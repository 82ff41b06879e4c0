// --help on every voktool command: the list of "voktool --help" is the
// list of commands, and each one answers with its usage and what it does.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kit_support.h"

namespace vok::test {
namespace {

TEST(ToolHelp, EveryCommandAndGroupAnswersHelp) {
  ToolRun all = RunTool("--help");
  ASSERT_EQ(all.exitCode, 0);
  std::istringstream lines(all.out);
  int commands = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  voktool ", 0) != 0) continue;
    ++commands;
    std::istringstream words(line.substr(10));
    std::string group, verb;
    words >> group >> verb;
    const bool hasVerb =
        !verb.empty() && verb.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    const std::string name = hasVerb ? group + " " + verb : group;
    for (const char* flag : {"--help", "-h"}) {
      ToolRun one = RunTool(name + " " + flag);
      EXPECT_EQ(one.exitCode, 0) << name;
      EXPECT_EQ(one.out.rfind("usage: voktool " + name, 0), 0u) << name << ": " << one.out;
      EXPECT_NE(one.out.find("Exit codes"), std::string::npos) << name << ": " << one.out;
    }
    // Help comes before the arguments are looked at.
    EXPECT_EQ(RunTool(name + " /no/such/file --help").exitCode, 0) << name;
    if (hasVerb) {
      ToolRun group = RunTool(name.substr(0, name.find(' ')) + " --help");
      EXPECT_EQ(group.exitCode, 0) << name;
      EXPECT_NE(group.out.find("voktool " + name), std::string::npos) << group.out;
    }
  }
  EXPECT_GT(commands, 0) << all.out;
  // A group without a verb, and an unknown verb, still fail with the list.
  ToolRun bare = RunTool("script");
  EXPECT_EQ(bare.exitCode, 2);
  EXPECT_NE(bare.err.find("voktool script compile"), std::string::npos) << bare.err;
  EXPECT_EQ(RunTool("script frobnicate").exitCode, 2);
  EXPECT_EQ(RunTool("script compile --no-such-option x.txt").exitCode, 2);
}

}  // namespace
}  // namespace vok::test
