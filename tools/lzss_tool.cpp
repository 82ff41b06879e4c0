// voktool lzss encode|decode IN OUT: the coder of the .gr pictures.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/lzss.h"
#include "archive/lzss_encode.h"
#include "output_file.h"
#include "platform/files.h"
#include "progress.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

// Does the work of both verbs: reads IN whole, codes or expands it in memory and writes OUT in one
// go. Returns the exit code, 2 for a wrong number of arguments and 1 for a file error.
int Code(const std::vector<std::string>& args, bool encode) {
  const char* verb = encode ? "encode" : "decode";
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: voktool lzss %s IN OUT\n", verb);
    return 2;
  }
  std::string in;
  if (!platform::ReadWholeFile(args[0], in)) {
    std::fprintf(stderr, "voktool lzss %s: cannot read %s\n", verb, args[0].c_str());
    return 1;
  }
  // Points into the string's own storage, so the string must stay unchanged until the coder is
  // done.
  const auto* bytes = reinterpret_cast<const uint8_t*>(in.data());
  std::vector<uint8_t> out;
  if (encode) {
    // The total is the input's size, since the coder's callback reports its progress against that.
    Progress progress("lzss encode " + args[0], in.size());
    out = archive::EncodeLzss(bytes, in.size(), [&](size_t done) { progress.Update(done); });
    progress.Finish();
  } else {
    // The room needed is worked out from the coded size before decoding; the second resize cuts
    // the buffer to the count the decoder returns.
    out.resize(archive::LzssMaxDecodedSize(in.size()));
    out.resize(static_cast<size_t>(archive::DecodeLzss(out.data(), out.size(), bytes, in.size())));
  }
  // The input is already in memory and OUT is replaced only when complete, so IN and OUT may name
  // the same file. A failure has been reported by the time this returns false.
  if (!WriteOutputFile(args[1],
                       std::string_view(reinterpret_cast<const char*>(out.data()), out.size()))) {
    return 1;
  }
  std::printf("%s: %zu bytes -> %s: %zu bytes\n", args[0].c_str(), in.size(), args[1].c_str(),
              out.size());
  return 0;
}

// A registered command takes only its arguments, so these two fix the direction.
int Encode(const std::vector<std::string>& args) { return Code(args, true); }
int Decode(const std::vector<std::string>& args) { return Code(args, false); }

constexpr const char* kEncodeHelp =
    "Codes the file IN with the LZSS coder of the .gr pictures into OUT. On a terminal a\n"
    "progress line follows a big file.\n"
    "Exit codes: 0 done, 1 a file error, 2 bad arguments.\n";
const ToolRegistrar kEncode({"lzss", "encode", "lzss encode IN OUT      compress a file (.gr)",
                             Encode, kEncodeHelp});
constexpr const char* kDecodeHelp =
    "Expands the LZSS-coded file IN (a .gr picture) into OUT.\n"
    "Exit codes: 0 done, 1 a file error, 2 bad arguments.\n";
const ToolRegistrar kDecode({"lzss", "decode", "lzss decode IN OUT      expand a .gr file", Decode,
                             kDecodeHelp});

}  // namespace
}  // namespace vok::tool
