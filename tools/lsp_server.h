// The editor's language server behind "voktool lsp": the script language's
// diagnostics, completion, hover, labels' definitions and uses, and the
// document's labels, over JSON-RPC messages.
#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vok::tool::lsp {

using Json = nlohmann::json;

// One command as the manual describes it: "GE(type, pattern, delay)" and
// its section's text.
struct CommandDoc {
  std::string signature;
  std::vector<std::string> argNames;
  std::string text;
};
// The "#### `NAME(...)`" sections of the manual, by command name.
std::map<std::string, CommandDoc> ReadManualSections(const std::string& manual);

class Server {
 public:
  explicit Server(std::map<std::string, CommandDoc> manual) : manual_(std::move(manual)) {}
  // Handles one message from the editor; returns the messages to send
  // back (a response, notifications).
  std::vector<Json> Handle(const Json& message);
  bool ExitRequested() const { return exit_; }
  // The exit code once "exit" came: 0 after a "shutdown", else 1.
  int ExitCode() const { return shutdown_ ? 0 : 1; }

 private:
  Json Dispatch(const std::string& method, const Json& params, std::vector<Json>& out);
  void PublishDiagnostics(const std::string& uri, std::vector<Json>& out);
  Json Completion(const Json& params) const;
  Json Hover(const Json& params) const;
  Json Definition(const Json& params) const;
  Json References(const Json& params) const;
  Json DocumentSymbols(const Json& params) const;

  std::map<std::string, CommandDoc> manual_;
  std::map<std::string, std::string> documents_;  // uri -> text
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exit_ = false;
};

}  // namespace vok::tool::lsp
