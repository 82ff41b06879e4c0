// Script bytes from anywhere: the decompiler's statement split and decoding,
// the compiler on the same bytes taken as source, and the label search.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "script/script_compiler.h"
#include "script/script_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  vok::script::DecompileResult d = vok::script::DecompileScript(bytes, {});
  if (d.Ok()) {
    // What decompiles cleanly compiles again (possibly with errors for
    // tokens the interpreter cannot hold), and never overruns.
    vok::script::CompileScript(d.source);
  }
  vok::script::CompileResult c = vok::script::CompileScript(bytes);
  if (c.Ok()) {
    vok::script::DecompileResult back = vok::script::DecompileScript(c.text, c.labels);
    if (!back.Ok() || !back.warnings.empty()) __builtin_trap();  // the round trip must hold
  }

  // The bytes as the head of a label table.
  static auto* store = new vok::script::ScriptStore{};
  std::memset(store->labels, 0, sizeof store->labels);
  std::memcpy(store->labels, data, std::min(size, sizeof store->labels));
  vok::script::FindLabel(*store, bytes.substr(0, std::min<size_t>(size, 140)));
  vok::script::FindLabel(*store, "x");
  return 0;
}
