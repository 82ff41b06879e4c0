// voktool pack extract and list against what an archive or its output
// directory may hold: links planted where a file is written, and names
// that carry terminal escape sequences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "archive_fixture.h"

namespace vok::archive {
namespace {

namespace fs = std::filesystem;
using testing::WriteFile;

// Each test writes a pack into the test directory, puts an obstacle in the output directory where
// it needs one, and runs voktool through the shell. Tool() saves the run's two output streams in
// out_ and err_ and returns the exit code, so a test must check both strings before its next run
// replaces them. The files on disk are then compared with what was there before.
class ToolOutputTest : public testing::ArchiveTest {
 protected:
  int Tool(const std::string& args) {
    // Opening a FIFO can block until its other end is opened, so the time limit turns a hang into
    // a nonzero exit code instead of stalling the suite.
    const std::string command = std::string("timeout -s KILL 60 '") + VOK_BINARY_DIR +
                                "/tools/voktool' " + args + " >'" + (dir_ / "out.txt").string() +
                                "' 2>'" + (dir_ / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    platform::ReadWholeFile((dir_ / "out.txt").string(), out_);
    platform::ReadWholeFile((dir_ / "err.txt").string(), err_);
    // The exit code sits in bits 8 to 15 of the wait status: 256 gives 1.
    return status == -1 ? -1 : (status >> 8) & 0xFF;
  }
  std::string Read(const fs::path& p) {
    std::string s;
    platform::ReadWholeFile(p.string(), s);
    return s;
  }
  std::string out_, err_;
};

TEST_F(ToolOutputTest, ExtractNeverWritesThroughWhatIsAlreadyThere) {
  testing::WritePack(dir_, {{"ok.bmp", "from the pack"}});
  const fs::path victim = dir_ / "victim.txt";
  const struct {
    const char* what;
    std::function<void(const fs::path&)> plant;  // at out/ok.bmp
    // False only for a plain earlier file, which must be overwritten; refusing whatever exists
    // would fail that case.
    bool refused;
  } cases[] = {
      {"symbolic link", [&](const fs::path& p) { fs::create_symlink(victim, p); }, true},
      {"dangling link", [&](const fs::path& p) { fs::create_symlink(dir_ / "made-by-extract", p); },
       true},
      {"hard link", [&](const fs::path& p) { fs::create_hard_link(victim, p); }, true},
      {"FIFO", [&](const fs::path& p) { std::system(("mkfifo '" + p.string() + "'").c_str()); },
       true},
      {"earlier extract", [&](const fs::path& p) { WriteFile(p, "old bytes"); }, false},
  };
  for (const auto& c : cases) {
    // Starting afresh frees the name ok.bmp, since creating a link fails where a file already
    // exists.
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    fs::remove(dir_ / "made-by-extract");
    WriteFile(victim, "not yours");
    c.plant(dir_ / "out" / "ok.bmp");
    const int rc = Tool("pack extract . -o out");
    EXPECT_EQ(Read(victim), "not yours") << c.what;
    // A write through the dangling link would leave the victim intact but create this target.
    EXPECT_FALSE(fs::exists(dir_ / "made-by-extract")) << c.what;
    if (c.refused) {
      EXPECT_EQ(rc, 1) << c.what;
      EXPECT_NE(err_.find("refused " + (fs::path("out") / "ok.bmp").string()), std::string::npos)
          << c.what << ": " << err_;
    } else {
      EXPECT_EQ(rc, 0) << c.what << ": " << err_;
      EXPECT_EQ(Read(dir_ / "out" / "ok.bmp"), "from the pack") << c.what;
    }
  }
}

TEST_F(ToolOutputTest, ListAndExtractEscapeControlCharactersInNames) {
  testing::WritePack(dir_, {{"\x1b]0;owned\x07.bmp", "a"}, {"red\x1b[31m\x7f.bmp", "b"}});
  ASSERT_EQ(Tool("pack list ."), 0) << err_;
  EXPECT_NE(out_.find("\\x1B]0;owned\\x07.bmp"), std::string::npos) << out_;
  EXPECT_NE(out_.find("red\\x1B[31m\\x7F.bmp"), std::string::npos) << out_;
  for (char c : out_) {
    // The cast keeps bytes from 0x80 up from comparing as negative where char is signed. DEL,
    // 0x7F, passes this test, hence the next one.
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << static_cast<int>(c);
    EXPECT_NE(c, '\x7f');
  }
  // Refused names are written escaped too.
  fs::create_directories(dir_ / "out");
  fs::create_symlink(dir_ / "nowhere", dir_ / "out" / "red\x1b[31m\x7f.bmp");
  EXPECT_EQ(Tool("pack extract . -o out"), 1);
  EXPECT_NE(err_.find("red\\x1B[31m\\x7F.bmp"), std::string::npos) << err_;
  EXPECT_EQ(err_.find('\x1b'), std::string::npos) << err_;
}

}  // namespace
}  // namespace vok::archive
