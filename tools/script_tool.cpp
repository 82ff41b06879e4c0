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

// Two subcommands turn UTF-8 source into a script file and a script file back into source. Both
// run the same way: ParseOptions fills an Options, the input is read whole, converted in memory,
// its messages are printed, and the result is written last. Since writing waits for a conversion
// without errors, a failed one leaves an earlier output file as it was. Messages go to standard
// error and the closing summary to standard output; bad options return 2, other failures 1.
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
    // The value is taken as it stands, even with a leading dash, and a repeated option overwrites
    // the earlier value. Without a following argument the test fails and the option is reported as
    // unknown below. The reference a still names the option after ++i, because it was bound before
    // the step.
    if ((a == "-o" || a == "--key") && i + 1 < args.size()) {
      (a == "-o" ? o.output : o.key) = args[++i];
    } else if (a == "--fullwidth" && std::string(verb) == "compile") {
      o.fullwidth = true;
    } else if (!a.empty() && a[0] == '-') {
      // A lone "-" is refused here too, so it cannot stand for standard input.
      std::fprintf(stderr, "voktool script %s: unknown option %s\n", verb, a.c_str());
      return false;
    } else if (o.input.empty()) {
      // An empty argument also lands here and leaves input empty, so a later name is still
      // accepted; if none comes, the check after the loop reports it.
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
  // The key starts as the built-in default, and an empty one given with --key is refused before
  // any file is read.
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
  // The default is a fixed name in the current directory, wherever the input lies: src/a.txt also
  // gives script.chs.
  if (o.output.empty()) o.output = "script.chs";
  std::string source;
  if (!platform::ReadWholeFile(o.input, source)) {
    std::fprintf(stderr, "voktool script compile: cannot read %s\n", o.input.c_str());
    return 1;
  }
  script::CompileResult r = script::CompileScript(source, {o.fullwidth});
  // Warnings are printed even when errors follow, and alone they do not change the exit code.
  for (const auto& w : r.warnings) Print(o.input, "warning", w);
  for (const auto& e : r.errors) Print(o.input, "error", e);
  if (!r.Ok()) return 1;
  std::string file;
  // Source that compiles without errors can still exceed the limits of the file format, so this is
  // a failure of its own, found before anything is written.
  if (!script::BuildScriptFile(r.labels, r.text, o.key, file)) {
    std::fprintf(stderr,
                 "voktool script compile: more than 2,000,000 bytes of text or 10,000 labels "
                 "for %s\n",
                 o.output.c_str());
    return 1;
  }
  if (!WriteOutputFile(o.output, file)) return 1;
  // The byte count is that of the script text alone, without the label table, so it differs from
  // the size of the file.
  std::printf("%s: %zu labels, %zu bytes of script text\n", o.output.c_str(), r.labels.size(),
              r.text.size());
  return 0;
}

int Decompile(const std::vector<std::string>& args) {
  Options o;
  if (!ParseOptions(args, "decompile", o)) return 2;
  if (o.output.empty()) {
    // The last dot starts an extension only when it comes after the last slash. data/script.chs
    // becomes data/script.txt, while data.v1/script has its dot in the directory and becomes
    // data.v1/script.txt, not data.txt.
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

// The default name and the exit codes are repeated from Compile as plain text, so a change there
// must be made here as well.
constexpr const char* kCompileHelp =
    "Compiles UTF-8 script source into the script file the program reads: CR LF line\n"
    "ends, label marks and label arguments in code page 932, all other text in code page\n"
    "936, one label-table record per label mark.\n"
    "\n"
    "  -o FILE       the script file to write (default script.chs)\n"
    "  --key KEY     the six-character key the text is scrambled with\n"
    "  --fullwidth   write the ASCII letters, digits, punctuation and spaces of CP, CPC\n"
    "                and CPL text as their full-width forms (R12 stays a register display)\n"
    "\n"
    "Warnings (FILE:LINE:COLUMN): single-byte characters in message text (read two bytes\n"
    "a character), a command with the wrong number of arguments, a missing label mark of\n"
    "the labels the program jumps to itself, unknown commands, no end mark '%'.\n"
    "Exit codes: 0 compiled, 1 errors in the source or a file that cannot be read or\n"
    "written, 2 bad options.\n";
const ToolRegistrar kCompile({"script", "compile",
                              "script compile SRC.txt [-o script.chs] [--key KEY] [--fullwidth]",
                              Compile, kCompileHelp});
// --fullwidth is missing from this list because ParseOptions accepts it for compile only.
constexpr const char* kDecompileHelp =
    "Turns a script file back into UTF-8 source; compiling the result gives the same bytes\n"
    "(a warning says when it would not).\n"
    "\n"
    "  -o FILE       the source to write (default: the input's name with .txt)\n"
    "  --key KEY     the key the text is scrambled with\n"
    "\n"
    "Exit codes: 0 done, 1 bytes that do not decode or a file error, 2 bad options.\n";
const ToolRegistrar kDecompile({"script", "decompile",
                                "script decompile script.chs [-o SRC.txt] [--key KEY]", Decompile,
                                kDecompileHelp});

}  // namespace
}  // namespace vok::tool
