// voktool run as a process in the archive tests' scratch directory.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive_fixture.h"
#include "platform/files.h"

namespace vok::archive::testing {

class ToolTest : public ArchiveTest {
 protected:
  // Runs voktool with the arguments (in the test directory); its exit code.
  int Tool(const std::string& args) {
    const std::string command = std::string("'") + VOK_BINARY_DIR + "/tools/voktool' " + args +
                                " >'" + (dir_ / "out.txt").string() + "' 2>'" +
                                (dir_ / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    platform::ReadWholeFile((dir_ / "out.txt").string(), out_);
    platform::ReadWholeFile((dir_ / "err.txt").string(), err_);
    return status == -1 ? -1 : (status >> 8) & 0xFF;  // the shell's wait status
  }
  std::string Read(const fs::path& p) {
    std::string s;
    EXPECT_TRUE(platform::ReadWholeFile(p.string(), s)) << p;
    return s;
  }
  void Pictures() {
    fs::create_directories(dir_ / "art");
    Picture a(30, 20, {10, 20, 30});
    a.Set(29, 19, {1, 2, 3});
    WriteFile(dir_ / "art" / "Alpha.bmp", Str(a.Bmp()));
    WriteFile(dir_ / "art" / "beta.BMP", Str(Picture(640, 480, {40, 50, 60}).Bmp()));
    WriteFile(dir_ / "art" / "notes.txt", "not a picture");
  }
  std::string out_, err_;
};

}  // namespace vok::archive::testing
