// voktool script compile|decompile: the script file from UTF-8 source text
// and back.
#include <cstdio>
#include <string>
#include <vector>

#include "output_file.h"
#include "platform/files.h"
#include "printable.h"
#include "resources/builtin.h"
#include "script/script_compiler.h"
#include "script/script_file.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

struct Options {
  std::string input;
  std::string output;
  std::string key{resources::kDefaultScriptKey};
  bool fullwidth = false;  // compile only
};

// SRC [-o OUT] [--key KEY]; false (with a message) on anything else.
bool ParseOptions(const std::vector<std::string>& args, const char* verb, Options& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "-o" || a == "--key") && i + 1 < args.size()) {
      (a == "-o" ? o.output : o.key) = args[++i];
    } else if (a == "--fullwidth" && std::string(verb) == "compile") {
      o.fullwidth = true;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "voktool script %s: unknown option %s\n", verb, a.c_str());
      return false;
    } else if (o.input.empty()) {
      o.input = a;
    } else {
      std::fprintf(stderr, "voktool script %s: more than one input file\n", verb);
      return false;
    }
  }
  if (o.input.empty()) {
    std::fprintf(stderr, "voktool script %s: no input file\n", verb);
    return false;
  }
  if (o.key.empty()) {
    std::fprintf(stderr, "voktool script %s: the key is empty\n", verb);
    return false;
  }
  return true;
}

void Print(const std::string& file, const char* kind, const script::CompileMessage& m) {
  if (m.line > 0) {
    std::fprintf(stderr, "%s:%d:%d: %s: %s\n", file.c_str(), m.line, m.column, kind,
                 Printable(m.text).c_str());
  } else {
    std::fprintf(stderr, "%s: %s: %s\n", file.c_str(), kind, Printable(m.text).c_str());
  }
}

int Compile(const std::vector<std::string>& args) {
  Options o;
  if (!ParseOptions(args, "compile", o)) return 2;
  if (o.output.empty()) o.output = "script.chs";
  std::string source;
  if (!platform::ReadWholeFile(o.input, source)) {
    std::fprintf(stderr, "voktool script compile: cannot read %s\n", o.input.c_str());
    return 1;
  }
  script::CompileResult r = script::CompileScript(source, {o.fullwidth});
  for (const auto& w : r.warnings) Print(o.input, "warning", w);
  for (const auto& e : r.errors) Print(o.input, "error", e);
  if (!r.Ok()) return 1;
  std::string file;
  if (!script::BuildScriptFile(r.labels, r.text, o.key, file)) {
    std::fprintf(stderr,
                 "voktool script compile: more than 2,000,000 bytes of text or 10,000 labels "
                 "for %s\n",
                 o.output.c_str());
    return 1;
  }
  if (!WriteOutputFile(o.output, file)) return 1;
  std::printf("%s: %zu labels, %zu bytes of script text\n", o.output.c_str(), r.labels.size(),
              r.text.size());
  return 0;
}

int Decompile(const std::vector<std::string>& args) {
  Options o;
  if (!ParseOptions(args, "decompile", o)) return 2;
  if (o.output.empty()) {
    size_t slash = o.input.find_last_of('/');
    size_t dot = o.input.find_last_of('.');
    o.output = (dot != std::string::npos && (slash == std::string::npos || dot > slash)
                    ? o.input.substr(0, dot)
                    : o.input) +
               ".txt";
  }
  std::string file;
  if (!platform::ReadWholeFile(o.input, file)) {
    std::fprintf(stderr, "voktool script decompile: cannot read %s\n", o.input.c_str());
    return 1;
  }
  std::vector<script::LabelRecord> labels;
  std::string text;
  if (!script::ParseScriptFile(file, o.key, labels, text)) {
    std::fprintf(stderr, "voktool script decompile: %s is shorter than a label table\n",
                 o.input.c_str());
    return 1;
  }
  if (file.size() > script::kLabelTableSize + script::kScriptTextSize) {
    std::fprintf(stderr,
                 "%s: warning: the bytes after the first 2,000,000 of text are never "
                 "loaded and are left out\n",
                 o.input.c_str());
  }
  script::DecompileResult r = script::DecompileScript(text, labels);
  for (const auto& w : r.warnings) Print(o.output, "warning", w);
  for (const auto& e : r.errors) Print(o.output, "error", e);
  if (!r.Ok()) return 1;
  if (!WriteOutputFile(o.output, r.source)) return 1;
  std::printf("%s: %zu labels, %zu bytes of source\n", o.output.c_str(), labels.size(),
              r.source.size());
  return 0;
}

const ToolRegistrar kCompile({"script", "compile",
                              "script compile SRC.txt [-o script.chs] [--key KEY] [--fullwidth]",
                              Compile});
const ToolRegistrar kDecompile({"script", "decompile",
                                "script decompile script.chs [-o SRC.txt] [--key KEY]", Decompile});

}  // namespace
}  // namespace vok::tool
