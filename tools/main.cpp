// voktool: the authoring and inspection kit.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tool_registry.h"

namespace vok::tool {
// The list lives inside the function so that it is built on first use: the registrars in other
// source files run before main, in no fixed order between files, and may come before any global of
// this one.
std::vector<ToolCommand>& Commands() {
  static std::vector<ToolCommand> commands;
  return commands;
}
}  // namespace vok::tool

namespace {
void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: voktool GROUP VERB [ARGS]\n       voktool --help | --version\n\n");
  // A copy, so the sorting leaves the registry alone. Registration order depends on how the
  // program is linked; sorting keeps the listing the same.
  auto commands = vok::tool::Commands();
  std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) {
    return a.group != b.group ? a.group < b.group : a.verb < b.verb;
  });
  for (const auto& c : commands) std::fprintf(out, "  voktool %s\n", c.usage.c_str());
  std::fprintf(out, "\n'voktool GROUP --help' and 'voktool GROUP VERB --help' say more.\n");
}

bool IsHelp(const std::string& w) { return w == "--help" || w == "-h"; }

// The commands of one group, for "voktool GROUP --help" (and a group
// given without a verb it knows).
int PrintGroupHelp(const std::string& group, bool asked) {
  FILE* out = asked ? stdout : stderr;
  std::fprintf(out, "usage:\n");
  for (const auto& c : vok::tool::Commands()) {
    if (c.group == group) std::fprintf(out, "  voktool %s\n", c.usage.c_str());
  }
  return asked ? 0 : 2;
}

int PrintCommandHelp(const vok::tool::ToolCommand& c) {
  std::printf("usage: voktool %s\n", c.usage.c_str());
  // The help text may be null; then the usage line stands alone.
  if (c.help) std::printf("\n%s", c.help);
  return 0;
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
  bool groupKnown = false;
  for (const auto& c : vok::tool::Commands()) {
    if (c.group != words[0]) continue;
    groupKnown = true;
    // The index of the first argument: "lzss encode a b" gives 2 and passes {a, b}, while "lsp
    // --stdio", whose verb is empty, gives 1 and passes {--stdio}.
    const size_t first = c.verb.empty() ? 1 : 2;
    // The size is tested first, as words[1] may not exist.
    if (!c.verb.empty() && (words.size() < 2 || c.verb != words[1])) continue;
    std::vector<std::string> args(words.begin() + static_cast<long>(first), words.end());
    // A help word anywhere among the arguments wins, so "lzss encode a --help" touches no file.
    if (std::any_of(args.begin(), args.end(), IsHelp)) return PrintCommandHelp(c);
    return c.run(args);
  }
  // Reached only when no command matched. "voktool lzss" exits with 2 and "voktool lzss --help"
  // with 0, but "voktool lzss foo" goes on to the unknown-command message.
  if (groupKnown && (words.size() < 2 || IsHelp(words[1]))) {
    return PrintGroupHelp(words[0], words.size() >= 2);
  }
  std::fprintf(stderr, "voktool: unknown command");
  for (size_t i = 0; i < words.size() && i < 2; ++i) std::fprintf(stderr, " %s", words[i].c_str());
  std::fprintf(stderr, "\n\n");
  PrintUsage(stderr);
  return 2;
}
