// voktool script compile and decompile, run as the authors run them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "resources/builtin.h"
#include "script/script_file.h"

namespace vok::test {
namespace {

namespace fs = std::filesystem;

// Runs the built voktool binary through a shell and compares the files and messages it leaves
// behind. SetUp gives each test an emptied directory named after it; P makes paths inside it and
// Write puts the sources there. Run then takes a command line and hands back the tool's text and
// exit code, and Read fetches the results as raw bytes, so that scripts can be compared byte for
// byte.
class ScriptTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(VOK_BINARY_DIR) / "scriptfile-tests" / info->name();
    // The directory outlives a run, so what an earlier run left is cleared; an old bad.chs would
    // fail the check that no output was written.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::string P(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void Write(const std::string& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // The 2>&1 folds standard error into the returned text, where the tests look for warnings and
  // errors. rc stays untouched if popen fails, hence the callers' starting value of -1. Arguments
  // go to the shell unquoted, so paths must hold no spaces.
  static std::string Run(const std::string& args, int& rc) {
    std::string cmd = std::string(VOK_BINARY_DIR) + "/tools/voktool " + args + " 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = ::pclose(p);
    rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
  }
  fs::path dir_;
};

TEST_F(ScriptTool, CompileDecompileCompileWithKeys) {
  Write(P("src.txt"), "&初期設定&\nCP(中文)\n&初期設定&\nSJ(初期設定)\n%\n");
  int rc = -1;
  std::string out = Run("script compile " + P("src.txt") + " -o " + P("a.chs"), rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("src.txt:3:1: warning: label '初期設定' is marked again"), std::string::npos)
      << out;
  std::string a = Read(P("a.chs"));
  std::vector<script::LabelRecord> labels;
  std::string text;
  ASSERT_TRUE(script::ParseScriptFile(a, resources::kDefaultScriptKey, labels, text));
  // The source marks the label twice, but the table holds one record for it.
  EXPECT_EQ(labels.size(), 1u);
  // 0x8F is the lead byte of 初 in code page 932, so the label was not stored as UTF-8.
  EXPECT_EQ(text.substr(0, 2), "&\x8f");

  out = Run("script decompile " + P("a.chs"), rc);  // default output: a.txt
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(Read(P("a.txt")), Read(P("src.txt")));
  out = Run("script compile " + P("a.txt") + " -o " + P("b.chs"), rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(Read(P("b.chs")), a);

  // Another key: other bytes, the same text back with that key.
  out = Run("script compile " + P("src.txt") + " -o " + P("k.chs") + " --key abcdef", rc);
  ASSERT_EQ(rc, 0);
  EXPECT_NE(Read(P("k.chs")), a);
  out = Run("script decompile " + P("k.chs") + " -o " + P("k.txt") + " --key abcdef", rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(Read(P("k.txt")), Read(P("src.txt")));
}

TEST_F(ScriptTool, ErrorsStopTheCompileWithLineAndColumn) {
  Write(P("bad.txt"), "CP(ok)\n&ab简&\n%\n");
  int rc = -1;
  std::string out = Run("script compile " + P("bad.txt") + " -o " + P("bad.chs"), rc);
  EXPECT_EQ(rc, 1);
  // The characters &, a and b take columns 1 to 3 of the second line, which puts 简 at 2:4.
  EXPECT_NE(out.find("bad.txt:2:4: error: the character '简' has no encoding in code page 932"),
            std::string::npos)
      << out;
  EXPECT_FALSE(fs::exists(P("bad.chs")));
  out = Run("script compile", rc);
  // Wrong usage gives 2, while a command that was understood but failed gives 1.
  EXPECT_EQ(rc, 2);
  out = Run("script decompile " + P("missing.chs"), rc);
  EXPECT_EQ(rc, 1);
}

}  // namespace
}  // namespace vok::test
