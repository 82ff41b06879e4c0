// voktool lsp: the language server an editor starts, on standard input
// and output, messages framed by Content-Length headers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lsp_server.h"
#include "platform/files.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

namespace fs = std::filesystem;
using lsp::Json;

// The editor is another program: a message larger than this is read past
// and answered with an error, a header line longer than this ends the
// session (the stream is no longer framed).
constexpr size_t kMaxMessageBytes = 8u << 20;
constexpr size_t kMaxHeaderLine = 1024;

// The manual: installed beside the program, else the source tree's.
std::string ReadManual() {
  std::string text;
  const std::string exeDir = platform::ExecutableDir();
  if (!exeDir.empty() &&
      platform::ReadWholeFile(
          (fs::path(exeDir) / ".." / "share" / "doc" / "vok" / "manual.md").string(), text)) {
    return text;
  }
  // The result is not checked, so a manual that cannot be read is not reported here; the caller
  // goes on with whatever text holds.
  platform::ReadWholeFile(VOK_MANUAL_FILE, text);
  return text;
}

// What ReadMessage found. After Message and TooLarge the input stands at the next header, so the
// session goes on; End finishes it with the server's own exit code, Broken with 1.
enum class Read { Message, TooLarge, End, Broken };

// One header line without its CR LF; false at the end of input or for a
// line too long.
bool ReadHeaderLine(std::string& line, bool& atEnd) {
  line.clear();
  for (int c; (c = std::fgetc(stdin)) != EOF;) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    // Tested before the byte is added, and a CR counts: 1024 bytes before the LF pass, a 1025th
    // ends the reading. atEnd keeps the caller's value, which tells this case from the end of
    // input.
    if (line.size() >= kMaxHeaderLine) return false;
    line += static_cast<char>(c);
  }
  // True only when the input stops at the start of a line; a line cut short leaves it false.
  atEnd = line.empty();
  return false;
}

// Reads header lines up to the empty one, then exactly as many bytes as Content-Length gives. The
// body is valid only when the result is Message.
Read ReadMessage(std::string& body) {
  size_t length = 0;
  bool haveLength = false, atEnd = false, any = false;
  for (std::string line;;) {
    // A clean end is possible only before the first header line; after one, the end of input is
    // Broken.
    if (!ReadHeaderLine(line, atEnd)) return atEnd && !any ? Read::End : Read::Broken;
    any = true;
    if (line.empty()) break;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return Read::Broken;
    std::string name = line.substr(0, colon);
    // Header names are compared without letter case. The cast matters: tolower is undefined for a
    // negative char.
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (name != "content-length") continue;
    // Skips the spaces after the colon: in "Content-Length: 52" the colon is at 14 and the value
    // starts at 16. A value of spaces alone comes out empty and is refused below.
    const std::string value =
        line.substr(line.find_first_not_of(' ', colon + 1) == std::string::npos
                        ? line.size()
                        : line.find_first_not_of(' ', colon + 1));
    // At most 18 digits, which fit in 64 bits, so stoull below cannot throw for a number out of
    // range.
    if (value.empty() || value.size() > 18 ||
        value.find_first_not_of("0123456789") != std::string::npos) {
      return Read::Broken;
    }
    length = std::stoull(value);
    haveLength = true;
  }
  if (!haveLength) return Read::Broken;
  // The body is read and dropped in pieces of up to 65536 bytes, or its bytes would be taken for
  // the next header. A length of 10,000,000, over the limit of 8,388,608, takes 153 reads.
  if (length > kMaxMessageBytes) {
    char skip[65536];
    for (size_t left = length; left > 0;) {
      const size_t n = std::fread(skip, 1, std::min(left, sizeof skip), stdin);
      if (n == 0) return Read::End;
      left -= n;
    }
    return Read::TooLarge;
  }
  body.resize(length);
  if (length > 0 && std::fread(body.data(), 1, length, stdin) != length) return Read::End;
  return Read::Message;
}

void Send(const Json& message) {
  // With the replace handler a string that is not valid UTF-8 gets replacement characters; the
  // default handler would throw.
  const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::fprintf(stdout, "Content-Length: %zu\r\n\r\n", body.size());
  std::fwrite(body.data(), 1, body.size(), stdout);
  // A pipe is buffered, so without the flush the editor could wait for a reply that still lies
  // here.
  std::fflush(stdout);
}

// The id is null because these errors come before any request id could be read.
void SendError(int code, const std::string& text) {
  Send({{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", code}, {"message", text}}}});
}

int Lsp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    // Editors' client libraries add --stdio; standard input is all we speak.
    if (a != "--stdio") {
      std::fprintf(stderr, "usage: voktool lsp\n");
      return 2;
    }
  }
  lsp::Server server(lsp::ReadManualSections(ReadManual()));
  for (std::string body;;) {
    switch (ReadMessage(body)) {
      case Read::End: return server.ExitCode();
      case Read::Broken:
        std::fprintf(stderr, "voktool lsp: a message without a readable Content-Length header\n");
        return 1;
      case Read::TooLarge:
        SendError(-32600, "message larger than " + std::to_string(kMaxMessageBytes) + " bytes");
        continue;
      case Read::Message: break;
    }
    // With exceptions off, a parse error gives a discarded value, and one bad message does not end
    // the session.
    const Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
      SendError(-32700, "not JSON");
      continue;
    }
    // The replies go out before the exit test, so those to the last message are sent too.
    for (const Json& reply : server.Handle(message)) Send(reply);
    if (server.ExitRequested()) return server.ExitCode();
  }
}

constexpr const char* kLspHelp =
    "Speaks the Language Server Protocol on standard input and output, for an editor\n"
    "to start (editors/vscode/ holds an extension that does). While the maker types it\n"
    "sends the compiler's errors and warnings (a jump to a label that is not marked\n"
    "among them) and the checker's problems (pictures and sounds the game lacks or\n"
    "cannot play) for the open document; it completes the command names with their\n"
    "arguments (the labels, in a jump's label argument), shows the manual's text of a\n"
    "command under the pointer, goes to a label's mark and finds its jumps, and lists\n"
    "the document's labels. A chapter in a script/ folder is read together with the\n"
    "other chapters, joined as 'voktool build' joins them; the game is the one whose\n"
    "RUMO.INI lies beside the file or up to two folders above it.\n"
    "\n"
    "  --stdio       accepted and ignored (editors' client libraries add it)\n"
    "\n"
    "Exit codes: 0 after the editor's shutdown and exit, 1 when the input ends before\n"
    "or is not framed by Content-Length headers, 2 bad arguments.\n";
// The verb is empty, so main passes on everything after "lsp" as arguments.
const ToolRegistrar kLsp({"lsp", "", "lsp", Lsp, kLspHelp});

}  // namespace
}  // namespace vok::tool
