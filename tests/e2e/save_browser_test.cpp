// The save browser and the pictures of the saves in whole runs of vok,
// headless on the simulated clock: a save from the save page and a quick
// save each write a thumbnail with the page's last line; F2 shows the saves
// in the window's overlay; a click and yes loads as the load page does;
// Escape leaves the picture as it was; the player's settings switch both
// off.
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"
#include "picture_support.h"

namespace vok::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Bgr {
  uint8_t b, g, r;
};
constexpr Bgr kFirst{200, 40, 10}, kSecond{10, 90, 220};

// Two scenes, each in a click wait of its own: the first (chapter 第一章,
// two lines of text low on the picture) from about 2 s until the click at
// 9 s, the second from about 13 s on. A load of a save made in the first
// wait shows the first scene for three seconds.
const std::string kScript =
    "&初期設定&\nGSPS(sheet)\nSTW(1500)\n"
    "GS(first)\nGPL()\nGF()\nST(第一章)\nRIC(R5,=,1)\n"
    "CPL(255,255,255,20,420,雨停了。)\nCPL(255,255,255,20,450,站台上只剩下我。)\nCW(0)\nSTW(3000)\n"
    "GS(second)\nGPL()\nGF()\nST(第二章)\nRIC(R5,=,2)\nCW(0)\nSTW(1000000)\n%\n"
    "&Ｈシーントップ&\n";

// The system menu in the first wait, its save button, slot 1, yes, out of
// the page and the menu; the click that ends the first wait.
const std::string kSaveSlot1 =
    "3000 rclick 10 10\n4000 click 190 420\n5000 click 220 150\n6000 click 288 253\n"
    "7000 rclick 10 10\n8000 rclick 10 10\n9000 click 320 240\n";

class SaveBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.WriteIni("INSTMODE=0\n");
    fs::create_directories(game_ / "pictures");
    Picture(640, 480, kFirst.b, kFirst.g, kFirst.r).Save(game_ / "pictures" / "first.bmp");
    Picture(640, 480, kSecond.b, kSecond.g, kSecond.r).Save(game_ / "pictures" / "second.bmp");
    // Any parts sheet will do for where the pages' pieces are.
    Pattern(1280, 960, 7).Save(game_ / "pictures" / "sheet.bmp");
    ASSERT_EQ(game_.BuildPack().exitCode, 0);
    RunResult c = game_.CompileScript(kScript);
    ASSERT_EQ(c.exitCode, 0) << c.err;
  }

  using Played = PlayedRun;
  // A fresh run: no Save.sav, no saves of its own, no thumbnails.
  Played Play(const std::string& events, int stopAt, const std::vector<int>& shots = {},
              const std::string& config = "", bool keep = false) {
    if (!keep) {
      for (const char* f :
           {"Save.sav", "Save.sav.bak", "quick.sav", "auto-1.sav", "auto-2.sav", "auto-3.sav"}) {
        fs::remove(game_ / f);
      }
      fs::remove_all(game_ / "thumbs");
    }
    // No automatic saves unless the case asks for them.
    const bool autosaves = config.find("autosave-minutes") != std::string::npos;
    return PlayAndReadState(game_, events, stopAt, shots,
                            (autosaves ? "" : "autosave-minutes = 0\n") + config);
  }
  std::string ShotPath(int t) const {
    return (game_ / ("s" + std::to_string(t) + ".png")).string();
  }
  Bytes Shot(int t, int& w, int& h) const {
    Bytes px;
    EXPECT_TRUE(formats::ReadPng(ShotPath(t), px, w, h)) << t;
    return px;
  }

  GameDir game_;
};

// A pixel of a bottom-up picture `w` wide, (x, y) from the top-left.
Bgr At(const Bytes& px, int w, int h, int x, int y) {
  const size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 3;
  return {px[i], px[i + 1], px[i + 2]};
}
bool Near(Bgr a, Bgr b) {
  return std::abs(a.b - b.b) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.r - b.r) <= 1;
}

struct Thumb {
  Bytes pixels;
  int w = 0, h = 0;
  std::string date, chapter, line;
};
bool ReadThumb(const fs::path& path, Thumb& t) {
  const std::string bytes = ReadFileText(path);
  std::vector<formats::PngText> texts;
  if (!formats::ReadPngTexts(bytes, texts) || !formats::DecodePng(bytes, t.pixels, t.w, t.h)) {
    return false;
  }
  for (const auto& x : texts) {
    if (x.key == "date") t.date = x.utf8;
    if (x.key == "chapter") t.chapter = x.utf8;
    if (x.key == "line") t.line = x.utf8;
  }
  return true;
}

TEST_F(SaveBrowser, EachSaveWritesAPictureOfItsSceneWithTheDateChapterAndLastLine) {
  // Slot 1 from the save page in the first scene, a quick save in the
  // second.
  const Played r = Play(kSaveSlot1 + "15000 key f5\n", 16000);
  ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
  struct Case {
    const char* file;
    Bgr scene;
    const char* date;
    const char* chapter;
  };
  const Case cases[] = {
      {"slot-1.png", kFirst, "2000-01-01 00:00:06", "第一章"},
      {"quick.png", kSecond, "2000-01-01 00:00:15", "第二章"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    Thumb t;
    ASSERT_TRUE(ReadThumb(game_ / "thumbs" / k.file, t));
    ASSERT_EQ(t.w, 160);
    ASSERT_EQ(t.h, 120);
    // Above the text the picture is the scene's, the 4x4 means exact.
    EXPECT_TRUE(Near(At(t.pixels, 160, 120, 5, 5), k.scene));
    EXPECT_TRUE(Near(At(t.pixels, 160, 120, 150, 90), k.scene));
    EXPECT_EQ(t.date, k.date);
    EXPECT_EQ(t.chapter, k.chapter);
    // The second scene's wait is on the same page: its last line too.
    EXPECT_EQ(t.line, "站台上只剩下我。");
  }
  // The text shows in the first picture's lower part (white over blue).
  Thumb t;
  ASSERT_TRUE(ReadThumb(game_ / "thumbs" / "slot-1.png", t));
  int bright = 0;
  for (int x = 0; x < 80; ++x) bright += At(t.pixels, 160, 120, x, 114).r > 60;
  EXPECT_GT(bright, 0);
  // Nothing else is in thumbs/, and no temporary file is left.
  int files = 0;
  for (const auto& f : fs::directory_iterator(game_ / "thumbs")) {
    (void)f;
    ++files;
  }
  EXPECT_EQ(files, 2);
}

TEST_F(SaveBrowser, ThePicturesChangeNothingTheGameWrites) {
  const Played on = Play(kSaveSlot1 + "15000 key f5\n", 16000, {1900, 15500});
  const std::string saveOn = ReadFileText(game_ / "Save.sav");
  const std::string quickOn = ReadFileText(game_ / "quick.sav");
  const std::string shotsOn = ReadFileText(ShotPath(1900)) + ReadFileText(ShotPath(15500));
  const Played off = Play(kSaveSlot1 + "15000 key f5\n", 16000, {1900, 15500}, "thumbs = off\n");
  ASSERT_EQ(off.result.exitCode, 1) << off.result.err;
  EXPECT_FALSE(fs::exists(game_ / "thumbs"));
  EXPECT_EQ(off.stateText, on.stateText);
  // The seed byte follows the clock, which runs alike in both.
  EXPECT_EQ(ReadFileText(game_ / "Save.sav"), saveOn);
  EXPECT_EQ(ReadFileText(game_ / "quick.sav"), quickOn);
  EXPECT_TRUE(ReadFileText(ShotPath(1900)) + ReadFileText(ShotPath(15500)) == shotsOn);
  EXPECT_EQ(off.result.err.find("unknown key"), std::string::npos) << off.result.err;
}

// The browser's cells: where a cell's picture and its first text line lie.
struct Cell {
  int x, y;
};
Cell CellOf(int k) {
  // Two columns of seven 312x62 cells, 4 pixels apart, centred.
  return {6 + (k / 7) * 316, 9 + (k % 7) * 66};
}
Bgr PictureMiddle(const Bytes& px, int k) {
  const Cell c = CellOf(k);
  return At(px, 640, 480, c.x + 6 + 40, c.y + 1 + 30);
}
// Light text pixels in the first line of a cell's text.
int LabelInk(const Bytes& px, int k) {
  const Cell c = CellOf(k);
  int n = 0;
  for (int y = c.y + 4; y < c.y + 20; ++y) {
    for (int x = c.x + 94; x < c.x + 300; ++x) n += At(px, 640, 480, x, y).r > 160;
  }
  return n;
}

TEST_F(SaveBrowser, F2ShowsTheSavesWithTheirPicturesAndEscapeLeavesThePictureAsItWas) {
  const std::string events = kSaveSlot1 + "15000 key f5\n16000 key f2\n17000 key escape\n";
  const Played r = Play(events, 18000, {15900, 16500, 17500});
  ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
  int w = 0, h = 0;
  const Bytes shown = Shot(16500, w, h);
  ASSERT_EQ(w, 640);
  // Slot 1 and the quick save with their scenes' pictures; slot 2 and the
  // automatic saves empty, with no picture.
  struct Case {
    int cell;
    bool picture;
    Bgr colour;
  };
  const Bgr none{0x40, 0x40, 0x40};
  const Case cases[] = {
      {0, true, kFirst}, {1, false, none}, {9, false, none}, {10, true, kSecond}, {11, false, none},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cell);
    EXPECT_TRUE(Near(PictureMiddle(shown, k.cell), k.colour));
    EXPECT_GT(LabelInk(shown, k.cell), 20);
  }
  // Escape closed it: the window shows what it showed before, and the
  // story was not touched.
  EXPECT_TRUE(ReadFileText(ShotPath(17500)) == ReadFileText(ShotPath(15900)));
  EXPECT_EQ(r.state["SceneState"]["registers"][5].Int(), 2);
  const Played plain = Play(kSaveSlot1 + "15000 key f5\n", 18000);
  EXPECT_EQ(r.stateText, plain.stateText);
}

std::string ClickCell(int at, int k) {
  const Cell c = CellOf(k);
  return std::to_string(at) + " click " + std::to_string(c.x + 150) + " " +
         std::to_string(c.y + 30) + "\n";
}

TEST_F(SaveBrowser, AClickAndYesLoadsTheSaveAsTheLoadPageDoes) {
  // The same slot loaded from the load page: the system menu, its load
  // button, slot 1, yes.
  const Played page = Play(kSaveSlot1 +
                               "15000 rclick 10 10\n16000 click 290 420\n17000 click 220 150\n"
                               "18000 click 288 253\n",
                           20000);
  ASSERT_EQ(page.result.exitCode, 1) << page.result.err;
  ASSERT_EQ(page.state["SceneState"]["registers"][5].Int(), 1);
  struct Case {
    const char* what;
    std::string events;
    int64_t r5;              // where the story is at the end
    bool browserShownAfter;  // the browser still up at 19 s
    bool asLoadPage;         // the state dump is the load page's
  };
  const Case cases[] = {
      {"slot 1, yes", "16000 key f2\n17990 answer yes\n" + ClickCell(18000, 0), 1, false, true},
      {"slot 1, no", "16000 key f2\n17990 answer no\n" + ClickCell(18000, 0), 2, true, false},
      {"an empty slot", "16000 key f2\n17990 answer yes\n" + ClickCell(18000, 1), 2, true, false},
      // Saved in the first scene's wait, loaded in the second's.
      {"the quick save, yes",
       "5500 key f5\n16000 key f2\n17990 answer yes\n" + ClickCell(18000, 10), 1, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Played r = Play(kSaveSlot1 + k.events, 20000, {19000});
    ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
    EXPECT_EQ(r.state["SceneState"]["registers"][5].Int(), k.r5);
    int w = 0, h = 0;
    // Slot 2's cell, empty and grey, tells the browser from the game.
    EXPECT_EQ(Near(PictureMiddle(Shot(19000, w, h), 1), Bgr{0x40, 0x40, 0x40}),
              k.browserShownAfter);
    if (k.asLoadPage) {
      EXPECT_EQ(r.stateText, page.stateText);
    }
  }
}

TEST_F(SaveBrowser, F2DoesNothingSwitchedOffOrInsideTheSystemMenu) {
  struct Case {
    const char* what;
    std::string config, events;
  };
  const Case cases[] = {
      {"save-browser off", "save-browser = off\n", "16000 key f2\n"},
      {"pressed in the menu", "", "16000 rclick 10 10\n16500 key f2\n17000 rclick 10 10\n"},
      {"pressed over the text log", "", "16000 key l\n16500 key f2\n17000 key escape\n"},
      {"pressed on the way in", "", "500 key f2\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Played r = Play(kSaveSlot1 + k.events, 18500, {15900, 18000}, k.config);
    ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
    EXPECT_TRUE(ReadFileText(ShotPath(18000)) == ReadFileText(ShotPath(15900)));
    EXPECT_EQ(r.result.err.find("unknown key"), std::string::npos) << r.result.err;
  }
}

TEST_F(SaveBrowser, APictureOfAnotherSaveIsNotShown) {
  // thumbs/quick.png of a quick save at 15 s; with thumbs off, a second
  // quick save at 12 s leaves it there, from a save that no longer is.
  ASSERT_EQ(Play(kSaveSlot1 + "15000 key f5\n", 15500).result.exitCode, 1);
  ASSERT_TRUE(fs::exists(game_ / "thumbs" / "quick.png"));
  const std::string old = ReadFileText(game_ / "thumbs" / "quick.png");
  const Played r =
      Play("12000 key f5\n13000 key f2\n", 14000, {13500}, "thumbs = off\n", /*keep=*/true);
  ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
  EXPECT_EQ(ReadFileText(game_ / "thumbs" / "quick.png"), old);
  int w = 0, h = 0;
  const Bytes shown = Shot(13500, w, h);
  EXPECT_TRUE(Near(PictureMiddle(shown, 10), Bgr{0x40, 0x40, 0x40}));
  EXPECT_GT(LabelInk(shown, 10), 20);
  // Slot 1's own picture is still its save's.
  EXPECT_TRUE(Near(PictureMiddle(shown, 0), kFirst));
}

TEST_F(SaveBrowser, ALinkInPlaceOfTheThumbnailsIsRefusedAndTheSaveStillMade) {
  fs::create_directories(game_ / "elsewhere");
  struct Case {
    const char* what;
    fs::path link;  // made a link to elsewhere/ before the run
  };
  const Case cases[] = {
      {"thumbs/ itself", game_ / "thumbs"},
      {"quick.png", game_ / "thumbs" / "quick.png"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove_all(game_ / "thumbs");
    for (const char* f : {"Save.sav", "Save.sav.bak", "quick.sav"}) fs::remove(game_ / f);
    fs::create_directories(k.link.parent_path());
    fs::create_directory_symlink(game_ / "elsewhere", k.link);
    const Played r = Play("11000 key f5\n", 11500, {}, "", /*keep=*/true);
    ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
    EXPECT_TRUE(fs::is_symlink(k.link));
    EXPECT_TRUE(fs::is_empty(game_ / "elsewhere"));
    EXPECT_EQ(ReadFileText(game_ / "quick.sav").size(), 264749u);
    EXPECT_NE(r.result.err.find("thumbs"), std::string::npos) << r.result.err;
  }
}

TEST_F(SaveBrowser, InAChoiceTheBrowserShowsTheAutomaticSaveMadeBeforeIt) {
  // The first scene's wait, then a choice, saved automatically as it is
  // shown.
  RunResult c = game_.CompileScript(
      "&初期設定&\nGSPS(sheet)\nSTW(1500)\nGS(first)\nGPL()\nGF()\nST(第一章)\nRIC(R5,=,3)\n"
      "CPL(255,255,255,20,450,站台上只剩下我。)\nCW(0)\nRIC(R5,=,4)\nSEP(2,はい,いいえ,,,R6)\n"
      "STW(1000000)\n%\n&Ｈシーントップ&\n");
  ASSERT_EQ(c.exitCode, 0) << c.err;
  struct Case {
    const char* what;
    std::string events;
    int64_t r5;
  };
  const Case cases[] = {
      {"closed", "5000 key f2\n6000 key escape\n", 4},
      {"auto-1 loaded", "5000 key f2\n5990 answer yes\n" + ClickCell(6000, 11), 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Played r =
        Play("3500 click 320 240\n" + k.events, 7000, {4900, 5500, 6800}, "autosave-minutes = 5\n");
    ASSERT_EQ(r.result.exitCode, 1) << r.result.err;
    EXPECT_EQ(r.state["SceneState"]["registers"][5].Int(), k.r5);
    Thumb t;
    ASSERT_TRUE(ReadThumb(game_ / "thumbs" / "auto-1.png", t));
    EXPECT_EQ(t.line, "站台上只剩下我。");
    int w = 0, h = 0;
    const Bytes shown = Shot(5500, w, h);
    EXPECT_TRUE(Near(PictureMiddle(shown, 11), kFirst));
    EXPECT_GT(LabelInk(shown, 11), 20);
    if (k.r5 == 4) {
      EXPECT_TRUE(ReadFileText(ShotPath(6800)) == ReadFileText(ShotPath(4900)));
    }
  }
}

}  // namespace
}  // namespace vok::test
