// voktool build: a maker's game built again from its sources keeps its own
// settings (title, script key), makes again only what changed, and names
// the chapter files in every message of the compiler and of the checker.
#include <gtest/gtest.h>

#include <string>

#include "e2e/json_lite.h"
#include "kit_support.h"

namespace vok::test {
namespace {

TEST(BuildGame, KeepsTheGamesSettingsAndMakesAgainOnlyWhatChanged) {
  GameDir game;
  const fs::path dir = game / "mygame";
  ASSERT_EQ(RunTool("new " + Quote(dir.string())).exitCode, 0);
  // The maker's own settings: a title (its lock, caption and save
  // directory) and a script key of the game's own.
  const std::string ini =
      "[INST_DAT]\nINSTMODE=0\nEXEFILE=.\nTITLE=" + game.Title() + "\nSCRIPTKEY=zQ3x9p\n";
  WriteFileText(dir / "RUMO.INI", ini);
  const fs::path chapter = dir / "source" / "script" / "00-game.txt";
  std::string script = ReadFileText(chapter);
  ASSERT_TRUE(ReplaceOnce(script, "ZTIT()\n", "RIC(R20,=,7)\nZTIT()\n"));
  WriteFileText(chapter, script);
  const std::string pack = ReadFileText(dir / "pack.dat");
  const auto packTime = fs::last_write_time(dir / "pack.dat");

  ToolRun built = RunTool("build " + Quote(dir.string()));
  ASSERT_EQ(built.exitCode, 0) << built.err;
  EXPECT_NE(built.out.find("the pictures are up to date"), std::string::npos) << built.out;
  EXPECT_NE(built.out.find("the sounds are up to date"), std::string::npos) << built.out;
  EXPECT_EQ(built.out.find("the script is up to date"), std::string::npos) << built.out;
  EXPECT_EQ(ReadFileText(dir / "RUMO.INI"), ini);
  EXPECT_EQ(fs::last_write_time(dir / "pack.dat"), packTime);
  // The game plays the changed script, scrambled with its own key.
  RunResult r = RunVokIn(dir, "--stop-at 1500 --dump-state " + Quote((dir / "s.json").string()));
  ASSERT_EQ(r.exitCode, 1) << r.err;
  EXPECT_TRUE(r.reports.empty()) << r.err;
  EXPECT_EQ(Json::Parse(ReadFileText(dir / "s.json"))["SceneState"]["registers"][20].Int(), 7);

  // A changed picture recipe makes the pack again, and only the pack.
  std::string pictures = ReadFileText(dir / "source" / "pictures.txt");
  ASSERT_TRUE(ReplaceOnce(pictures, "disc 480 180 30 255 220 150", "disc 480 180 30 9 9 9"));
  WriteFileText(dir / "source" / "pictures.txt", pictures);
  built = RunTool("build " + Quote(dir.string()));
  ASSERT_EQ(built.exitCode, 0) << built.err;
  EXPECT_NE(built.out.find("the script is up to date"), std::string::npos) << built.out;
  EXPECT_NE(ReadFileText(dir / "pack.dat"), pack);
  // Nothing changed: nothing made.
  built = RunTool("build " + Quote(dir.string()));
  ASSERT_EQ(built.exitCode, 0) << built.err;
  for (const char* part : {"pictures are", "sounds are", "script is"}) {
    EXPECT_NE(built.out.find(std::string("the ") + part + " up to date"), std::string::npos)
        << built.out;
  }
  // A product with a file gone is made again.
  for (const char* file : {"script.chs", "B01.wav", "nowload.gr"}) {
    SCOPED_TRACE(file);
    fs::remove(dir / file);
    built = RunTool("build " + Quote(dir.string()));
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_TRUE(fs::exists(dir / file));
  }

  // The demo's build never gives the game the demo's title.
  ToolRun demo =
      RunTool("demo build " + Quote(dir.string()) + " --from " + Quote((dir / "source").string()));
  EXPECT_EQ(demo.exitCode, 1);
  EXPECT_NE(demo.err.find("voktool build"), std::string::npos) << demo.err;
  EXPECT_EQ(ReadFileText(dir / "RUMO.INI"), ini);
}

// scripts/play builds the demo before each run: a second build makes
// nothing, and a changed recipe file makes only its own part again.
// A changed recipe draws again only the picture it makes; the pack is the
// one a build from nothing makes of the same sources.
TEST(BuildGame, OnlyThePictureWhoseRecipeChangedIsDrawnAgain) {
  GameDir game;
  const fs::path dir = game / "mygame";
  ASSERT_EQ(RunTool("new " + Quote(dir.string())).exitCode, 0);
  std::string pictures = ReadFileText(dir / "source" / "pictures.txt");
  ASSERT_TRUE(ReplaceOnce(pictures, "disc 480 180 30 255 220 150", "disc 480 180 30 9 9 9"));
  WriteFileText(dir / "source" / "pictures.txt", pictures);
  const ToolRun built = RunTool("build " + Quote(dir.string()));
  ASSERT_EQ(built.exitCode, 0) << built.err;
  EXPECT_NE(built.out.find(": 1 pictures drawn, "), std::string::npos) << built.out;
  EXPECT_EQ(built.out.find(", 0 unchanged"), std::string::npos) << built.out;

  const fs::path fresh = game / "fresh";
  fs::create_directories(fresh);
  fs::copy(dir / "source", fresh / "source", fs::copy_options::recursive);
  fs::copy_file(dir / "RUMO.INI", fresh / "RUMO.INI");
  const ToolRun again = RunTool("build " + Quote(fresh.string()));
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find(", 0 unchanged"), std::string::npos) << again.out;
  for (const char* file : {"pack.dat", "index.idx", "nowload.gr"}) {
    EXPECT_EQ(ReadFileText(dir / file), ReadFileText(fresh / file)) << file;
  }
}

TEST(BuildGame, TheDemoIsMadeAgainOnlyWhenItsSourcesChange) {
  GameDir game;
  const fs::path source = game / "demo-source", out = game / "demo-game";
  fs::copy(fs::path(VOK_SOURCE_DIR) / "demo", source, fs::copy_options::recursive);
  const std::string build =
      "demo build " + Quote(out.string()) + " --from " + Quote(source.string());
  ToolRun first = RunTool(build);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out.find("up to date"), std::string::npos) << first.out;
  const auto packTime = fs::last_write_time(out / "pack.dat");
  const auto scriptTime = fs::last_write_time(out / "script.chs");
  ToolRun again = RunTool(build);
  ASSERT_EQ(again.exitCode, 0) << again.err;
  for (const char* part : {"pictures are", "sounds are", "script is"}) {
    EXPECT_NE(again.out.find(std::string("the ") + part + " up to date"), std::string::npos)
        << again.out;
  }
  WriteFileText(source / "sounds.txt", ReadFileText(source / "sounds.txt") +
                                           "sound SNEW.wav 22050 1 0.1\ntone 440 0.2 0 0.1\nend\n");
  ToolRun sounds = RunTool(build);
  ASSERT_EQ(sounds.exitCode, 0) << sounds.err;
  EXPECT_TRUE(fs::exists(out / "wave" / "SNEW.wav"));
  EXPECT_EQ(fs::last_write_time(out / "pack.dat"), packTime);
  EXPECT_EQ(fs::last_write_time(out / "script.chs"), scriptTime);
  EXPECT_EQ(ReadFileText(out / "RUMO.INI"),
            "[INST_DAT]\nINSTMODE=0\nEXEFILE=.\nTITLE=VOK Demo\nREPLAYLOCKED=1\n");
}

// Sources in three chapters, with an unknown command, a command short of
// an argument (it reads on into the next line), a second mark of a label
// and a picture that is not there, each in a chapter after the first.
void WriteChapters(const fs::path& source) {
  WriteFileText(source / "pictures.txt",
                "picture nowload 64 48 loose\nfill 1 2 3\nend\n"
                "picture bg 640 480\nfill 10 20 30\nend\n");
  WriteFileText(source / "sounds.txt", "");
  WriteFileText(source / "script" / "00-start.txt", "&初期設定&\nGS(bg)\nGPL()\nGF()\n");
  WriteFileText(source / "script" / "10-middle.txt",
                "; the middle\nFOO(1)\nGE(1,0)\nCPS(44,350)\n  &初期設定&\n");
  WriteFileText(source / "script" / "20-end.txt", "&Ｈシーントップ&\nGS(gone)\nSJ(初期設定)\n%\n");
}

TEST(BuildGame, CompilerAndCheckerNameTheChapterLineAndColumn) {
  GameDir game;
  WriteChapters(game / "source");
  ToolRun built = RunTool("build " + Quote(game.Path().string()));
  ASSERT_EQ(built.exitCode, 0) << built.err;
  const std::string start = (game / "source" / "script" / "00-start.txt").string();
  const std::string middle = (game / "source" / "script" / "10-middle.txt").string();
  const std::string end = (game / "source" / "script" / "20-end.txt").string();
  for (const std::string& message : {
           middle + ":2:1: warning: unknown command 'FOO'",
           middle + ":3:1: warning: command 'GE' reads 3 arguments; this one gives fewer",
           middle + ":5:3: warning: label '初期設定' is marked again; the first mark, at " + start +
               ":1, keeps",
       }) {
    EXPECT_NE(built.err.find(message), std::string::npos) << message << "\n" << built.err;
  }

  // The checker counts the interpreter's mistakes as problems, at their
  // places in the chapters; the map's names are the game directory's own.
  const std::string chapters = (game / "source" / "script").string();
  ToolRun check = RunTool("check " + Quote(game.Path().string()));
  EXPECT_EQ(check.exitCode, 1);
  for (const std::string& line : {
           chapters + "/10-middle.txt:2:1: unknown command 'FOO'",
           chapters + "/10-middle.txt:3:1: command 'GE' reads 3 arguments",
           chapters + "/20-end.txt:2:1: GS: the picture 'gone'",
       }) {
    EXPECT_NE(check.out.find(line), std::string::npos) << line << "\n" << check.out;
  }
  EXPECT_EQ(check.out.find("script.chs:"), std::string::npos) << check.out;

  // A script.chs compiled since by other means does not match the map: its
  // places are those of its own text.
  WriteFileText(game / "by-hand.txt", "; compiled by hand\n" + ReadFileText(game / "script.txt"));
  RunResult compiled = RunCommand(Quote(VoktoolPath()) + " script compile " +
                                      Quote((game / "by-hand.txt").string()) + " -o " +
                                      Quote((game / "script.chs").string()),
                                  game / "compile.err");
  ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
  check = RunTool("check " + Quote(game.Path().string()));
  EXPECT_EQ(check.exitCode, 1);
  const std::string chs = (game / "script.chs").string();
  for (const std::string& line :
       {chs + ":7: unknown command 'FOO'", chs + ":8: command 'GE' reads 3 arguments",
        chs + ":12: GS: the picture 'gone'"}) {
    EXPECT_NE(check.out.find(line), std::string::npos) << line << "\n" << check.out;
  }
}

}  // namespace
}  // namespace vok::test
