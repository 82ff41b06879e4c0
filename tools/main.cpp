// voktool: the authoring and inspection kit.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tool_registry.h"

namespace vok::tool {
std::vector<ToolCommand>& Commands() {
  static std::vector<ToolCommand> commands;
  return commands;
}
}  // namespace vok::tool

namespace {
void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: voktool GROUP VERB [ARGS]\n       voktool --help | --version\n\n");
  auto commands = vok::tool::Commands();
  std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) {
    return a.group != b.group ? a.group < b.group : a.verb < b.verb;
  });
  for (const auto& c : commands) std::fprintf(out, "  voktool %s\n", c.usage.c_str());
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (!words.empty() && words[0] == "--version") {
    std::printf("voktool %s\n", VOK_VERSION);
    return 0;
  }
  if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
    PrintUsage(words.empty() ? stderr : stdout);
    return words.empty() ? 2 : 0;
  }
  for (const auto& c : vok::tool::Commands()) {
    if (c.group != words[0]) continue;
    if (c.verb.empty()) return c.run({words.begin() + 1, words.end()});
    if (words.size() >= 2 && c.verb == words[1]) return c.run({words.begin() + 2, words.end()});
  }
  std::fprintf(stderr, "voktool: unknown command");
  for (size_t i = 0; i < words.size() && i < 2; ++i) std::fprintf(stderr, " %s", words[i].c_str());
  std::fprintf(stderr, "\n\n");
  PrintUsage(stderr);
  return 2;
}
