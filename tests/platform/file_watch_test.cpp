// The watch over a folder of sources: what a game maker's editor does to
// the files is seen once, in the folder and in folders under it, also
// those made after the watch began.
#include "platform/file_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vok::test {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

TEST(FileWatch, SeesEachKindOfChangeOnce) {
  const fs::path dir = fs::temp_directory_path() / ("vok-watch-test-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "script");
  Write(dir / "script" / "00.txt", "old");
  platform::FileWatch watch(dir.string());
  ASSERT_TRUE(watch.Ok());
  EXPECT_FALSE(watch.Changed()) << "nothing happened yet";
  struct Step {
    const char* what;
    void (*act)(const fs::path&);
  };
  const Step steps[] = {
      {"a chapter written", [](const fs::path& d) { Write(d / "script" / "00.txt", "newer"); }},
      {"a file put in place by a rename",
       [](const fs::path& d) {
         Write(d / "tmp", "x");
         fs::rename(d / "tmp", d / "script" / "01.txt");
       }},
      {"a file removed", [](const fs::path& d) { fs::remove(d / "script" / "01.txt"); }},
      {"a folder made", [](const fs::path& d) { fs::create_directories(d / "pictures.d"); }},
      {"a file in the new folder",
       [](const fs::path& d) { Write(d / "pictures.d" / "a.txt", "1"); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(dir);
    EXPECT_TRUE(watch.Changed());
    EXPECT_FALSE(watch.Changed()) << "seen once";
  }
  fs::remove_all(dir);
}

TEST(FileWatch, AFolderThatIsNotThereCannotBeWatched) {
  platform::FileWatch watch("/nonexistent/vok-watch");
  EXPECT_FALSE(watch.Ok());
  EXPECT_FALSE(watch.Changed());
}

}  // namespace
}  // namespace vok::test
