// voktool lsp driven over pipes as an editor drives it: Content-Length
// framed JSON-RPC, on a game that voktool new made, with a second chapter
// beside the first so that labels are found across the chapters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit_support.h"
#include "script/commands.h"

namespace vok::test {
namespace {

using Json = nlohmann::json;

// One voktool lsp child process and the two pipes to it, for a single thread. The object owns the
// process and both pipe ends. Messages are read strictly in the order the server wrote them, and a
// message that a method skips is gone for good, so a test must ask for things in the order they
// arrive.
class LspSession {
 public:
  // When a pipe or the spawn fails, pid_ ends up as -1 and Started() says false; each test asserts
  // Started() before it sends anything.
  LspSession() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep the parent's ends. Holding the write end of its own standard input,
    // it would never see the end of input after CloseInput().
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string tool = VoktoolPath();
    char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>("lsp"), nullptr};
    // posix_spawn returns an error number and may leave the pid unspecified on failure, so it is
    // set back to -1 here.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends. With out[1] still open here, a read after the server's
    // exit would find no end of file and would run into the time limit instead.
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    // Writing to a server that has already ended then fails with an error return, where the
    // default action of the signal would kill the whole test program. The setting holds for the
    // process, not just for this session.
    signal(SIGPIPE, SIG_IGN);
  }
  ~LspSession() {
    if (to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
    // A process that Wait() has collected is left alone, since its pid may already belong to
    // another one. Otherwise it is killed and then waited for, so that no zombie stays behind.
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0; }

  void SendRaw(const std::string& bytes) {
    // A pipe may take only part of the bytes in one write, so the rest is sent in further rounds.
    // An error ends the sending silently; the test notices it by the missing answer or the exit
    // code.
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(to_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  void Send(const Json& message) {
    const std::string body = message.dump();
    // The length counts the bytes of the UTF-8 body, not its characters: the body {} goes out with
    // a length of 2, and one kanji within a string adds 3.
    SendRaw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  void Request(int id, const std::string& method, const Json& params) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
  }
  void Notify(const std::string& method, const Json& params) {
    // Without an id the message is a notification, to which the protocol allows no response;
    // waiting with ResponseTo() would be in vain.
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  void CloseInput() {
    close(to_);
    // The destructor checks for -1, so the descriptor is not closed a second time.
    to_ = -1;
  }

  // The next message, framed as the protocol frames it; null when none
  // comes within the time limit or the framing is wrong.
  Json Receive() {
    std::string header;
    // Read one byte at a time up to the blank line, because nothing is buffered between calls: a
    // byte taken beyond the header would be missing from the body.
    while (header.size() < 4 || header.compare(header.size() - 4, 4, "\r\n\r\n") != 0) {
      char c;
      if (!ReadExactly(&c, 1)) return nullptr;
      header += c;
    }
    const std::string name = "Content-Length: ";
    if (header.rfind(name, 0) != 0) return nullptr;
    // stoul stops at the first character that is no digit, so "12\r\n\r\n" gives 12, and header
    // lines after this one do no harm.
    const size_t length = std::stoul(header.substr(name.size()));
    std::string body(length, '\0');
    if (!ReadExactly(body.data(), length)) return nullptr;
    // Parsing without exceptions turns a broken body into a discarded value. That is not null, so
    // the loops below read on past it.
    return Json::parse(body, nullptr, false);
  }
  // The response to request `id`, skipping notifications; null when none.
  Json ResponseTo(int id) {
    // Diagnostics that arrive ahead of the response are dropped here, and a later DiagnosticsOf()
    // cannot find them any more.
    for (Json m = Receive(); !m.is_null(); m = Receive()) {
      if (m.contains("id") && m["id"] == id) return m;
    }
    return nullptr;
  }
  // The next diagnostics published for `uri`.
  Json DiagnosticsOf(const std::string& uri) {
    // Responses and the diagnostics of other documents are dropped on the way. An empty array
    // means that the server found no problems; null means that nothing came.
    for (Json m = Receive(); !m.is_null(); m = Receive()) {
      if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri) {
        return m["params"]["diagnostics"];
      }
    }
    return nullptr;
  }
  // The exit code within 20 s; -1 when the program did not end normally.
  int Wait() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    // The process is polled so that a hanging server cannot hang the test. On timeout the result
    // is -2, and ended_ stays false, which leaves the killing to the destructor.
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(20000);
    }
    return -2;
  }

 private:
  // False on the end of the stream, on an error, or when 20 s pass without a byte. The limit
  // starts anew with each wait, so a long body that keeps arriving is not cut off.
  bool ReadExactly(char* to, size_t n) {
    for (size_t done = 0; done < n;) {
      pollfd p{from_, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0) return false;
      const ssize_t got = read(from_, to + done, n - done);
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    return true;
  }
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  // True once Wait() has collected the exit status, after which pid_ must not be signalled.
  bool ended_ = false;
};

std::string FileUri(const fs::path& p) {
  return "file://" + fs::absolute(p).lexically_normal().string();
}

// The parameters shared by the requests about a position. Line and character count from 0, and
// characters are UTF-16 units, as the protocol has them.
Json At(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}},
          {"position", {{"line", line}, {"character", character}}}};
}

// The line (from 0) of the first line of `text` that starts with `start`.
int LineOf(const std::string& text, const std::string& start) {
  // In "a\n&b&\n" the search for "&b&" fails at offset 0, goes on at offset 2 and returns 1. An
  // indented line does not match, and -1 means that no line does.
  int line = 0;
  for (size_t at = 0; at < text.size(); ++line) {
    if (text.compare(at, start.size(), start) == 0) return line;
    const size_t next = text.find('\n', at);
    if (next == std::string::npos) break;
    at = next + 1;
  }
  return -1;
}

// Where a location is expected to start, in the counting of At().
struct Place {
  std::string uri;
  int line;
  int character;
};
// The length is in UTF-16 units: 右の道 counts 3, though it takes 9 bytes. The assertion leaves only
// this helper, so the calling test goes on after a failure.
void ExpectLocation(const Json& location, const Place& want, int length) {
  ASSERT_TRUE(location.is_object()) << location;
  EXPECT_EQ(location["uri"], want.uri);
  EXPECT_EQ(location["range"]["start"]["line"], want.line);
  EXPECT_EQ(location["range"]["start"]["character"], want.character);
  EXPECT_EQ(location["range"]["end"]["character"], want.character + length);
}

TEST(LanguageServer, DiagnosesCompletesAndFindsLabelsInAGameAsAnEditorDrivesIt) {
  GameDir game;
  const fs::path dir = game / "mygame";
  ToolRun made = RunTool("new " + Quote(dir.string()));
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const fs::path chapter = dir / "source" / "script" / "00-game.txt";
  const std::string original = ReadFileText(chapter);
  // The positions and labels below rest on the script that voktool new writes, so a change there
  // stops the test here with a clear message.
  ASSERT_NE(LineOf(original, "&右の道&"), -1) << "voktool new's script changed";
  // A later chapter jumps back into the first.
  const fs::path extra = dir / "source" / "script" / "10-extra.txt";
  WriteFileText(extra, "&寄り道&\n  SJ(右の道)\n");
  const std::string uri = FileUri(chapter), extraUri = FileUri(extra);

  LspSession lsp;
  ASSERT_TRUE(lsp.Started());
  lsp.Request(1, "initialize", {{"processId", nullptr}, {"rootUri", FileUri(dir)}});
  const Json init = lsp.ResponseTo(1);
  ASSERT_TRUE(init.contains("result")) << init;
  const Json& caps = init["result"]["capabilities"];
  for (const char* c : {"hoverProvider", "definitionProvider", "referencesProvider",
                        "documentSymbolProvider", "completionProvider"}) {
    EXPECT_TRUE(caps.contains(c)) << c;
  }
  lsp.Notify("initialized", Json::object());

  // Mistakes typed into the first chapter, before the first label: an
  // unknown command after a message on one line (columns count UTF-16
  // units of the line), a picture the game does not have, and one it has.
  const std::string typed = "CP(你好)XYZ(1)\nGS(nothere)\nGS(room)\n" + original;
  // Only the server gets this text; the chapter on disk keeps the original. The findings therefore
  // show that the open document counts, not the file.
  lsp.Notify(
      "textDocument/didOpen",
      {{"textDocument", {{"uri", uri}, {"languageId", "vok"}, {"version", 1}, {"text", typed}}}});
  const Json diags = lsp.DiagnosticsOf(uri);
  ASSERT_TRUE(diags.is_array()) << diags;
  // GS(room) names an existing picture and must add nothing. The size is asserted because the loop
  // below indexes the array.
  ASSERT_EQ(diags.size(), 2u) << diags.dump(1);
  struct Expected {
    int line, character, severity;
    std::string source, words;
  };
  // "CP(" is 3 units, the two characters are 2 and ")" is 1, so XYZ starts at 6; counted in bytes
  // it would be 10. Severity 1 is an error and 2 a warning in the protocol.
  const std::vector<Expected> expected = {
      {0, 6, 2, "voktool script", "unknown command 'XYZ'"},
      {1, 0, 1, "voktool check", "'nothere'"},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    const Json& d = diags[i];
    EXPECT_EQ(d["range"]["start"]["line"], expected[i].line) << d;
    EXPECT_EQ(d["range"]["start"]["character"], expected[i].character) << d;
    EXPECT_EQ(d["severity"], expected[i].severity) << d;
    EXPECT_EQ(d["source"], expected[i].source) << d;
    EXPECT_NE(d["message"].get<std::string>().find(expected[i].words), std::string::npos) << d;
  }

  // Completion offers every command, its arguments named as the manual
  // names them.
  lsp.Request(2, "textDocument/completion", At(uri, 2, 1));
  const Json completion = lsp.ResponseTo(2);
  std::set<std::string> offered;
  std::string geInsert;
  for (const Json& item : completion["result"]["items"]) {
    offered.insert(item["label"].get<std::string>());
    if (item["label"] == "GE") geInsert = item["insertText"].get<std::string>();
  }
  for (const script::CommandRow& row : script::CommandRows()) {
    EXPECT_TRUE(offered.count(row.name)) << row.name;
  }
  EXPECT_EQ(offered.size(), static_cast<size_t>(script::kNamedCommandCount));
  // The argument names are snippet placeholders, which an editor steps through in the order of
  // their numbers.
  EXPECT_EQ(geInsert, "GE(${1:type},${2:pattern},${3:delay})");

  // In a jump's label argument, the labels of every chapter instead.
  struct LabelCompletion {
    // Put in as the first line of the document, with the completion asked for at its end.
    const char* line;
    bool labels;
  };
  // A label is the first argument of SJ, the fourth of RICJ and the fifth of MC. Other arguments,
  // and the place after a closing bracket, get the commands.
  const std::vector<LabelCompletion> jumps = {
      {"SJ(", true},         {"  RICJ(R10,=,1,", true}, {"RICJ(R10,", false},
      {"MC(1,2,3,4,", true}, {"SJ(右の道)", false},     {"CP(", false},
  };
  // Request ids from 100 up stay clear of the ones written out by hand in the rest of the test.
  int id = 100;
  for (const LabelCompletion& j : jumps) {
    // Each case starts again from the same text, so the unfinished lines do not pile up.
    std::string edited = typed;
    edited.insert(0, std::string(j.line) + "\n");
    lsp.Notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", id}}},
                                          {"contentChanges", {{{"text", edited}}}}});
    // The result is not looked at; reading it makes sure that the server has dealt with the edit
    // before the completion is asked for.
    lsp.DiagnosticsOf(uri);
    lsp.Request(id, "textDocument/completion",
                At(uri, 0, static_cast<int>(std::string(j.line).size())));
    std::set<std::string> got;
    // Kept in a variable of its own: a range-for directly over a part of the returned response
    // would go on reading after that temporary is destroyed.
    const Json offered = lsp.ResponseTo(id++)["result"]["items"];
    for (const Json& item : offered) {
      got.insert(item["label"].get<std::string>());
    }
    if (j.labels) {
      // The last of these labels is marked only in the other chapter.
      for (const char* label : {"初期設定", "左の道", "右の道", "Ｈシーントップ", "寄り道"}) {
        EXPECT_TRUE(got.count(label)) << j.line << ": " << label;
      }
      EXPECT_FALSE(got.count("GE")) << j.line;
    } else {
      EXPECT_TRUE(got.count("GE") && !got.count("右の道")) << j.line;
    }
  }
  // Back to the text without a case's line, since the positions below are worked out from it.
  lsp.Notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", id}}},
                                        {"contentChanges", {{{"text", typed}}}}});
  lsp.DiagnosticsOf(uri);

  // Hover over GS, between its letters: the manual's section.
  lsp.Request(3, "textDocument/hover", At(uri, 2, 1));
  const Json hover = lsp.ResponseTo(3);
  const std::string shown = hover["result"]["contents"]["value"].get<std::string>();
  EXPECT_NE(shown.find("GS(name)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Loads the background picture"), std::string::npos) << shown;
  lsp.Request(4, "textDocument/hover", At(uri, 0, 4));  // inside the message text
  EXPECT_TRUE(lsp.ResponseTo(4)["result"].is_null());

  // From the jump of the other chapter to the mark in this one, and from
  // this one's RICJ.
  const int markLine = LineOf(typed, "&右の道&");
  const int ricjLine = LineOf(typed, "RICJ(R10,=,1,右の道)");
  ASSERT_NE(ricjLine, -1);
  // Characters 5 to 7 of that line are the label, so 6 is in its middle. The answer covers the
  // name without its & signs: it starts at 1 and is 3 long.
  lsp.Request(5, "textDocument/definition", At(extraUri, 1, 6));
  ExpectLocation(lsp.ResponseTo(5)["result"], {uri, markLine, 1}, 3);
  // "RICJ(R10,=,1," is 13 characters long, so the label takes 13 to 15 and 14 lies within it.
  lsp.Request(6, "textDocument/definition", At(uri, ricjLine, 14));
  ExpectLocation(lsp.ResponseTo(6)["result"], {uri, markLine, 1}, 3);
  lsp.Request(7, "textDocument/definition", At(uri, ricjLine, 1));  // RICJ itself
  EXPECT_TRUE(lsp.ResponseTo(7)["result"].is_null());

  // The mark's uses: the RICJ here and the SJ of the other chapter.
  Json refParams = At(uri, markLine, 2);
  refParams["context"] = {{"includeDeclaration", false}};
  lsp.Request(8, "textDocument/references", refParams);
  const Json refs = lsp.ResponseTo(8)["result"];
  // The checks below expect the use in this document first and the other chapter's after it.
  ASSERT_EQ(refs.size(), 2u) << refs;
  ExpectLocation(refs[0], {uri, ricjLine, 13}, 3);
  ExpectLocation(refs[1], {extraUri, 1, 5}, 3);
  refParams["context"]["includeDeclaration"] = true;
  lsp.Request(9, "textDocument/references", refParams);
  // The two uses and the mark itself.
  EXPECT_EQ(lsp.ResponseTo(9)["result"].size(), 3u);

  // The labels of this document, not of the other chapter.
  lsp.Request(10, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}});
  std::vector<std::string> symbols;
  const Json symbolList = lsp.ResponseTo(10)["result"];
  for (const Json& s : symbolList) {
    symbols.push_back(s["name"].get<std::string>());
    if (s["name"] == "右の道") {
      EXPECT_EQ(s["range"]["start"]["line"], markLine);
    }
  }
  const std::vector<std::string> marks = {"初期設定", "左の道", "右の道", "Ｈシーントップ"};
  for (const std::string& m : marks) {
    EXPECT_NE(std::find(symbols.begin(), symbols.end(), m), symbols.end()) << m;
  }
  EXPECT_EQ(std::find(symbols.begin(), symbols.end(), "寄り道"), symbols.end());

  // Mended, the diagnostics are cleared; removing the mark makes the other
  // chapter's jump a problem there.
  lsp.Notify("textDocument/didOpen", {{"textDocument",
                                       {{"uri", extraUri},
                                        {"languageId", "vok"},
                                        {"version", 1},
                                        {"text", ReadFileText(extra)}}}});
  // Compared with an empty array and not just tested for being empty, because null would mean that
  // no diagnostics came at all.
  EXPECT_EQ(lsp.DiagnosticsOf(extraUri), Json::array());
  lsp.Notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                        {"contentChanges", {{{"text", original}}}}});
  // One edit brings new diagnostics for both open documents, this one's first. Asking in the other
  // order would drop these while looking for the other chapter's.
  EXPECT_EQ(lsp.DiagnosticsOf(uri), Json::array());
  EXPECT_EQ(lsp.DiagnosticsOf(extraUri), Json::array());
  std::string unmarked = original;
  // The & signs in the search text make sure that the mark is renamed and not a jump, so the jumps
  // to the old name lose their target.
  ASSERT_TRUE(ReplaceOnce(unmarked, "&右の道&", "&別の道&"));
  lsp.Notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 3}}},
                                        {"contentChanges", {{{"text", unmarked}}}}});
  Json extraDiags = lsp.DiagnosticsOf(extraUri);
  ASSERT_EQ(extraDiags.size(), 1u) << extraDiags;
  EXPECT_EQ(extraDiags[0]["range"]["start"]["line"], 1);
  EXPECT_EQ(extraDiags[0]["range"]["start"]["character"], 5);
  EXPECT_NE(extraDiags[0]["message"].get<std::string>().find("右の道"), std::string::npos);

  lsp.Request(11, "shutdown", nullptr);
  const Json down = lsp.ResponseTo(11);
  // The protocol wants a result that is present and null, hence the check for the key before its
  // value.
  EXPECT_TRUE(down.contains("result") && down["result"].is_null()) << down;
  lsp.Notify("exit", nullptr);
  // Exit after a shutdown request gives 0; the next test ends without one and expects 1.
  EXPECT_EQ(lsp.Wait(), 0);
}

// Input an editor should never send, and a broken one might: each gets
// its error answer, and the server answers the next request as before.
TEST(LanguageServer, AnswersMalformedMessagesAndGoesOn) {
  LspSession lsp;
  ASSERT_TRUE(lsp.Started());
  lsp.Request(1, "textDocument/hover", At("file:///x.txt", 0, 0));
  EXPECT_EQ(lsp.ResponseTo(1)["error"]["code"], -32002);  // before initialize
  lsp.Request(2, "initialize", Json::object());
  ASSERT_TRUE(lsp.ResponseTo(2).contains("result"));

  // The bodies go out as raw bytes with a correct length, so what is wrong lies in the message and
  // never in the framing. That is why the server can find the next message and go on.
  struct Case {
    const char* what;
    std::string body;
    int code;
  };
  // The codes are those of JSON-RPC: -32700 for a parse error, -32600 for an invalid request,
  // -32601 for an unknown method and -32602 for invalid parameters. The didOpen here carries an
  // id, which makes it a request that has to be answered.
  const std::vector<Case> cases = {
      {"not JSON", "{\"jsonrpc\":\"2.0\",\"id\":", -32700},
      {"bytes that are not UTF-8", "{\"id\":3,\"method\":\"x\",\"p\":\"\xff\xfe\"}", -32700},
      {"an array", "[1,2,3]", -32600},
      {"a method that is no string", "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":5}", -32600},
      {"an unknown method", "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"vok/nothing\"}", -32601},
      {"a position that is text",
       "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"textDocument/definition\",\"params\":"
       "{\"textDocument\":{\"uri\":\"file:///x.txt\"},\"position\":\"here\"}}",
       -32602},
      {"no text in didOpen",
       "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"textDocument/didOpen\",\"params\":"
       "{\"textDocument\":{\"uri\":\"file:///x.txt\"}}}",
       -32602},
  };
  for (const Case& c : cases) {
    lsp.SendRaw("Content-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body);
    // Receive() and not ResponseTo(): a body that cannot be parsed yields no id to match, and the
    // error has to be the very next message.
    const Json reply = lsp.Receive();
    EXPECT_EQ(reply["error"]["code"], c.code) << c.what << ": " << reply;
  }
  // A message past the size limit is read past, not kept.
  const std::string big(9u << 20, ' ');
  lsp.SendRaw("Content-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big);
  EXPECT_EQ(lsp.Receive()["error"]["code"], -32600);

  // Positions far outside the document stay inside it.
  lsp.Notify("textDocument/didOpen",
             {{"textDocument", {{"uri", "file:///x.txt"}, {"text", "&a&\nSJ(a)\n%\n"}}}});
  EXPECT_TRUE(lsp.DiagnosticsOf("file:///x.txt").is_array());
  // Both numbers still fit a 32-bit int. What the result holds is left open; it only has to be a
  // result and not an error.
  lsp.Request(4, "textDocument/definition", At("file:///x.txt", 2000000000, 2000000000));
  EXPECT_TRUE(lsp.ResponseTo(4).contains("result"));
  lsp.Request(5, "textDocument/definition", At("file:///x.txt", 1, 3));
  ExpectLocation(lsp.ResponseTo(5)["result"], {"file:///x.txt", 0, 1}, 1);

  // Exit without shutdown: the protocol's exit code 1.
  lsp.Notify("exit", nullptr);
  EXPECT_EQ(lsp.Wait(), 1);
}

// A broken header leaves no way to tell where the next message starts, so here the server ends
// with code 1 where the test above has it go on.
TEST(LanguageServer, EndsOnInputThatIsNotFramed) {
  // The last length is larger than 18446744073709551615, the highest value that 64 bits hold.
  const std::vector<std::string> inputs = {
      "Content-Type: x\r\n\r\n{}",        // no length
      "Content-Length: 12abc\r\n\r\n{}",  // not a number
      std::string(5000, 'x') + "\r\n",    // a header line without end
      "Content-Length: 99999999999999999999\r\n\r\n",
  };
  for (const std::string& input : inputs) {
    // A new server for each input, as each one is expected to end it.
    LspSession lsp;
    ASSERT_TRUE(lsp.Started());
    lsp.SendRaw(input);
    // With the input closed, a server that still waits for the rest of a header meets the end of
    // the stream. A hang would show as -2 and a crash as -1, so neither passes for the expected 1.
    lsp.CloseInput();
    EXPECT_EQ(lsp.Wait(), 1) << input.substr(0, 40);
  }
}

// The editor extension: its package names the grammar and the language
// that the server is started for, and the grammar colours exactly the
// commands the interpreter knows.
TEST(LanguageServer, TheEditorExtensionStartsTheServerAndItsGrammarKnowsEveryCommand) {
  const fs::path ext = fs::path(VOK_SOURCE_DIR) / "editors" / "vscode";
  // A file that is not valid JSON gives a discarded value, which is no object, so the assertion
  // below stops the test.
  const Json package = Json::parse(ReadFileText(ext / "package.json"), nullptr, false);
  ASSERT_TRUE(package.is_object());
  const Json& grammarEntry = package["contributes"]["grammars"][0];
  const Json grammar =
      Json::parse(ReadFileText(ext / grammarEntry["path"].get<std::string>()), nullptr, false);
  ASSERT_TRUE(grammar.is_object());
  EXPECT_EQ(grammar["scopeName"], grammarEntry["scopeName"]);
  EXPECT_EQ(package["contributes"]["languages"][0]["id"], grammarEntry["language"]);

  // The names are taken from the first bracketed group of the pattern: (GS|GE) gives GS and GE.
  // The group has to stay a plain list, since a ?: at its start would become part of the first
  // name and a nested bracket would cut the list short.
  const std::string begin = grammar["repository"]["command"]["begin"].get<std::string>();
  const size_t open = begin.find('('), close = begin.find(')');
  ASSERT_NE(close, std::string::npos) << begin;
  std::set<std::string> coloured;
  std::istringstream names(begin.substr(open + 1, close - open - 1));
  for (std::string name; std::getline(names, name, '|');) coloured.insert(name);
  std::set<std::string> known;
  for (const script::CommandRow& row : script::CommandRows()) known.insert(row.name);
  // Equal sets catch both a command that the grammar lacks and a name in the grammar that is no
  // command.
  EXPECT_EQ(coloured, known);

  const std::string main = ReadFileText(ext / package["main"].get<std::string>());
  // The extension's code is searched as text, so the spacing and the single quotes have to match
  // as well.
  EXPECT_NE(main.find("args: ['lsp']"), std::string::npos);
  EXPECT_NE(main.find("language: '" + grammarEntry["language"].get<std::string>() + "'"),
            std::string::npos);
}

}  // namespace
}  // namespace vok::test
