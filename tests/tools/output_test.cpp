// What voktool leaves on the disk when a write fails part way, and where
// it refuses to write at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "e2e/picture_support.h"
#include "kit_support.h"

namespace vok::test {
namespace {

// A script whose every output (script file, source, PO template) is far
// larger than the size limit below.
std::string BigScript() {
  static const char* const kDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  std::string s = "&初期設定&\n";
  for (int i = 0; i < 3000; ++i) {
    s += "CP(第";
    for (char d : std::to_string(i)) s += kDigits[d - '0'];
    s += "页的文字)\n";
  }
  return s + "&Ｈシーントップ&\n%\n";
}

// The names in a directory.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// voktool under a file size limit, as on a disk that fills up: a write past
// the limit fails with EFBIG ("File too large") instead of killing the
// process. The shell counts the limit in blocks of 512 or 1,024 bytes.
constexpr size_t kLimitBytes = 16 * 1024;
ToolRun RunLimited(const fs::path& dir, const std::string& args) {
  RunResult r = RunCommand("trap '' XFSZ; ulimit -f 16; " + Quote(VoktoolPath()) + " " + args,
                           dir / "limited.err");
  return {r.exitCode, "", r.err};
}

TEST(ToolOutput, AWriteThatFailsLeavesTheOldFilesAsTheyWereAndSaysWhy) {
  GameDir game;
  const fs::path in = game / "in";
  fs::create_directories(in / "pictures");
  Pattern(640, 480, 7).Save(in / "pictures" / "big.bmp");
  Pattern(320, 240, 9).Save(in / "pictures" / "fresh.bmp");
  WriteFileText(in / "big.txt", BigScript());
  const std::string q = Quote(in.string()) + "/";
  ASSERT_EQ(RunTool("script compile " + q + "big.txt -o " + q + "script.chs").exitCode, 0);
  ASSERT_EQ(RunTool("text extract " + q + "script.chs -o " + q + "game.pot").exitCode, 0);
  ASSERT_EQ(RunTool("lzss encode " + q + "pictures/big.bmp " + q + "big.gr").exitCode, 0);
  ASSERT_EQ(RunTool("pack build " + q + "pictures -o " + q + "pack").exitCode, 0);

  const fs::path out = game / "out";
  const std::string o = Quote(out.string()) + "/";
  const struct {
    const char* what;
    std::string args;
    std::string written;            // the file whose write fails
    std::vector<std::string> olds;  // files already in out/, which must stay
  } cases[] = {
      {"script compile",
       "script compile " + q + "big.txt -o " + o + "script.chs",
       "script.chs",
       {"script.chs"}},
      {"script decompile",
       "script decompile " + q + "script.chs -o " + o + "big.txt",
       "big.txt",
       {"big.txt"}},
      {"text extract",
       "text extract " + q + "script.chs -o " + o + "game.pot",
       "game.pot",
       {"game.pot"}},
      {"text apply",
       "text apply " + q + "script.chs " + q + "game.pot -o " + o + "script.chs",
       "script.chs",
       {"script.chs"}},
      {"lzss decode", "lzss decode " + q + "big.gr " + o + "big.bmp", "big.bmp", {"big.bmp"}},
      {"lzss encode",
       "lzss encode " + q + "pictures/big.bmp " + o + "big.gr",
       "big.gr",
       {"big.gr"}},
      {"pack extract over an earlier one",
       "pack extract " + q + "pack big -o " + o,
       "big.bmp",
       {"big.bmp"}},
      {"pack extract of a new file", "pack extract " + q + "pack fresh -o " + o, "fresh.bmp", {}},
      {"pack build", "pack build " + q + "pictures -o " + o, "pack.dat", {"index.idx", "pack.dat"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    fs::create_directories(out);
    for (const std::string& name : c.olds) WriteFileText(out / name, "the old " + name);
    const std::set<std::string> before = Names(out);

    ToolRun failed = RunLimited(game.Path(), c.args);
    EXPECT_EQ(failed.exitCode, 1) << failed.err;
    EXPECT_NE(
        failed.err.find("voktool: cannot write " + (out / c.written).string() + ": File too large"),
        std::string::npos)
        << failed.err;
    for (const std::string& name : c.olds) {
      EXPECT_EQ(ReadFileText(out / name), "the old " + name) << name;
    }
    // Neither a fragment nor a temporary file is left.
    EXPECT_EQ(Names(out), before);

    // Without the limit the same command replaces the file: the limit was
    // what stopped it.
    ToolRun good = RunTool(c.args);
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_GT(fs::file_size(out / c.written), kLimitBytes);
  }
}

// Where a game maker points an output at a link, a pipe or a file of their
// own, the file is replaced as it would have been written in place.
TEST(ToolOutput, OutputsFollowLinksKeepPermissionsAndGoStraightIntoPipes) {
  GameDir game;
  WriteFileText(game / "s.txt", "&初期設定&\nCP(你好)\n&Ｈシーントップ&\n%\n");
  const std::string src = Quote((game / "s.txt").string());
  ASSERT_EQ(
      RunTool("script compile " + src + " -o " + Quote((game / "plain.chs").string())).exitCode, 0);
  const std::string compiled = ReadFileText(game / "plain.chs");

  // Through a link: the file it names is replaced, the link stays.
  fs::create_directories(game / "real");
  WriteFileText(game / "real" / "script.chs", "old");
  fs::create_symlink(game / "real" / "script.chs", game / "link.chs");
  ASSERT_EQ(
      RunTool("script compile " + src + " -o " + Quote((game / "link.chs").string())).exitCode, 0);
  EXPECT_TRUE(fs::is_symlink(game / "link.chs"));
  EXPECT_TRUE(ReadFileText(game / "real" / "script.chs") == compiled);
  EXPECT_EQ(Names(game / "real"), std::set<std::string>{"script.chs"});

  // The file's permissions stay those it had.
  WriteFileText(game / "mine.chs", "old");
  fs::permissions(game / "mine.chs", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(
      RunTool("script compile " + src + " -o " + Quote((game / "mine.chs").string())).exitCode, 0);
  EXPECT_EQ(fs::status(game / "mine.chs").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A pipe has nothing to replace: the bytes go into it.
  const std::string fifo = Quote((game / "fifo").string());
  ASSERT_EQ(std::system(("mkfifo " + fifo).c_str()), 0);
  RunResult piped = RunCommand("(cat " + fifo + " > " + Quote((game / "piped").string()) +
                                   " & timeout -s KILL 60 " + Quote(VoktoolPath()) +
                                   " script compile " + src + " -o " + fifo + "; wait)",
                               game / "piped.err");
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_TRUE(ReadFileText(game / "piped") == compiled);
  // So does /dev/stdout, a link to the pipe (the summary line follows).
  RunResult stdoutPipe =
      RunCommand("(" + Quote(VoktoolPath()) + " script compile " + src +
                     " -o /dev/stdout | cat > " + Quote((game / "piped2").string()) + ")",
                 game / "piped2.err");
  EXPECT_EQ(stdoutPipe.exitCode, 0) << stdoutPipe.err;
  EXPECT_TRUE(ReadFileText(game / "piped2").substr(0, compiled.size()) == compiled);

  // A name as long as the file system takes still gets its temporary file.
  const fs::path longName = game / (std::string(250, 'n') + ".chs");
  ToolRun named = RunTool("script compile " + src + " -o " + Quote(longName.string()));
  EXPECT_EQ(named.exitCode, 0) << named.err;
  EXPECT_TRUE(ReadFileText(longName) == compiled);

  // A directory is not a file to write.
  fs::create_directories(game / "dir.chs");
  ToolRun dir = RunTool("script compile " + src + " -o " + Quote((game / "dir.chs").string()));
  EXPECT_EQ(dir.exitCode, 1);
  EXPECT_NE(
      dir.err.find("voktool: cannot write " + (game / "dir.chs").string() + ": Is a directory"),
      std::string::npos)
      << dir.err;
}

// text apply writes script.chs and, when a comment line is translated,
// RUMO.INI into the output folder: never through a link or into a special
// file planted there, and not one of them when the other is refused.
TEST(ToolOutput, TextApplyRefusesLinksAndSpecialFilesInItsOutputFolder) {
  GameDir game;
  const fs::path in = game / "in";
  fs::create_directories(in);
  WriteFileText(in / "script.txt", "&初期設定&\nCP(你好)\n%\n");
  const std::string q = Quote(in.string()) + "/";
  ASSERT_EQ(RunTool("script compile " + q + "script.txt -o " + q + "script.chs").exitCode, 0);
  ASSERT_EQ(RunTool("text extract " + q + "script.chs -o " + q + "game.po").exitCode, 0);
  std::string po = ReadFileText(in / "game.po");
  ASSERT_TRUE(ReplaceOnce(po, "msgid \"你好\"\nmsgstr \"\"", "msgid \"你好\"\nmsgstr \"再见\""));
  // The first comment line, whatever its text.
  const size_t comment = po.find("msgctxt \"COMMENT00\"");
  ASSERT_NE(comment, std::string::npos) << po;
  const size_t str = po.find("msgstr \"\"", comment);
  ASSERT_NE(str, std::string::npos);
  po.replace(str, 9, "msgstr \"好棋\"");
  WriteFileText(in / "game.po", po);

  const fs::path out = game / "out";
  const fs::path victim = game / "victim.txt";
  auto symlink = [&](const fs::path& p) { fs::create_symlink(victim, p); };
  auto dangling = [&](const fs::path& p) { fs::create_symlink(game / "made-by-apply", p); };
  auto hardLink = [&](const fs::path& p) { fs::create_hard_link(victim, p); };
  auto fifo = [&](const fs::path& p) {
    ASSERT_EQ(std::system(("mkfifo " + Quote(p.string())).c_str()), 0);
  };
  auto directory = [&](const fs::path& p) { fs::create_directories(p); };
  auto earlier = [&](const fs::path& p) { WriteFileText(p, "an earlier apply"); };
  const struct {
    const char* what;
    const char* name;  // planted in out/
    std::function<void(const fs::path&)> plant;
    bool refused;
  } cases[] = {
      {"script.chs a symbolic link", "script.chs", symlink, true},
      {"script.chs a dangling link", "script.chs", dangling, true},
      {"script.chs a hard link", "script.chs", hardLink, true},
      {"script.chs a FIFO", "script.chs", fifo, true},
      {"script.chs a directory", "script.chs", directory, true},
      {"RUMO.INI a symbolic link", "RUMO.INI", symlink, true},
      {"RUMO.INI a FIFO", "RUMO.INI", fifo, true},
      {"script.chs of an earlier apply", "script.chs", earlier, false},
      {"RUMO.INI of an earlier apply", "RUMO.INI", earlier, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    fs::create_directories(out);
    fs::remove(game / "made-by-apply");
    WriteFileText(victim, "not yours");
    c.plant(out / c.name);
    // A write into the FIFO would wait for a reader for ever.
    RunResult r =
        RunCommand("timeout -s KILL 60 " + Quote(VoktoolPath()) + " text apply " + q +
                       "script.chs " + q + "game.po -o " + Quote((out / "script.chs").string()),
                   game / "apply.err");
    EXPECT_EQ(ReadFileText(victim), "not yours");
    EXPECT_FALSE(fs::exists(game / "made-by-apply"));
    if (c.refused) {
      EXPECT_EQ(r.exitCode, 1) << r.err;
      EXPECT_NE(r.err.find("voktool: refused " + (out / c.name).string() +
                           ": a link or special file is there"),
                std::string::npos)
          << r.err;
      // Neither file is written when one of them is refused.
      const std::string other = c.name == std::string("RUMO.INI") ? "script.chs" : "RUMO.INI";
      EXPECT_FALSE(fs::exists(fs::symlink_status(out / other))) << other;
    } else {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      ASSERT_EQ(RunTool("script decompile " + Quote((out / "script.chs").string()) + " -o " +
                        Quote((game / "applied.txt").string()))
                    .exitCode,
                0);
      EXPECT_NE(ReadFileText(game / "applied.txt").find("CP(再见)"), std::string::npos);
      EXPECT_NE(ReadFileText(out / "RUMO.INI").find("COMMENT00=好棋"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace vok::test
