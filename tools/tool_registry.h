// voktool's subcommands. Each source file of tools/ registers its own
// commands with a static ToolRegistrar; main.cpp dispatches on the first
// two words ("script compile", "pack list", ...).
#pragma once
#include <string>
#include <vector>

namespace vok::tool {

struct ToolCommand {
  std::string group;  // "script", "pack", "lzss", "save", "demo"
  std::string verb;   // "compile", "list", ... ("" when the group has a single command)
  std::string usage;  // one line, printed by "voktool --help"
  // args: the words after group and verb. Returns the process exit code.
  int (*run)(const std::vector<std::string>& args);
  // What the command does, its options and exit codes, for "--help"
  // (written beside the command); nullptr when the usage line says it all.
  const char* help = nullptr;
};

std::vector<ToolCommand>& Commands();

// The demo game's sources: installed beside the program
// (PREFIX/share/vok/demo-source), else the source tree voktool was built from.
std::string DemoSourceDir();

struct ToolRegistrar {
  explicit ToolRegistrar(ToolCommand command) { Commands().push_back(std::move(command)); }
};

}  // namespace vok::tool
