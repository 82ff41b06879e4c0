// DGS, DGP, DGSS, DGSC, NGS, NGP, NGPS, NGT, NGGC and NGPSF: pictures into
// canvases by GDC number, copies, the scrolling band, tiles, counters and
// translucent overlays; nothing written outside a canvas.
#include <string>

#include "scene_fixture.h"

namespace vok::test {
namespace {

using CanvasCommands = SceneTest;

graphics::Canvas* Gdc(int n) { return graphics::CanvasByGdc(n); }

TEST_F(CanvasCommands, DgsLoadsIntoTheCanvasOfEachGdcNumber) {
  for (int gdc = 1; gdc <= 6; ++gdc) {
    SetUp();
    WritePicture("pic", Pixels(20, 10, {uint8_t(gdc), 2, 3}));
    RunScript("DGS(" + std::to_string(gdc) + ",pic)");
    for (int other = 1; other <= 6; ++other) {
      const Bgr want = other == gdc ? Bgr{uint8_t(gdc), 2, 3} : Bgr{};
      EXPECT_EQ(Pixels(*Gdc(other)).Get(19, 9), want) << gdc << " " << other;
    }
  }
  for (const char* bad : {"DGS(0,pic)", "DGS(7,pic)"}) {
    SetUp();
    WritePicture("pic", Pixels(20, 10, {1, 2, 3}));
    RunScript(bad);
    EXPECT_EQ(Reports()[0], "DGS命令はこのＧＤＣ番号は受け付けません") << bad;
    EXPECT_EQ(Reports().size(), 2u);
  }
}

TEST_F(CanvasCommands, DgpCopiesARectangleOfAnyCanvasToTheScreenAndTheWindow) {
  const Pixels sheet = Pixels::Pattern(3, 1280, 960);
  sheet.Into(Canvases().sheet);
  RunScript("DGP(6,10,20,30,40,1200,900)");
  const Pixels screen(Canvases().screen), window = Pixels::Window();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= 10 && x < 40 && y >= 20 && y < 60;
      const Bgr want = inside ? sheet.Get(1200 + x - 10, 900 + y - 20) : Bgr{};
      ASSERT_EQ(screen.Get(x, y), want) << x << ", " << y;
      ASSERT_EQ(window.Get(x, y), want) << x << ", " << y;
    }
  // Beyond the sheet's edge and the screen's: only the part on both.
  RunScript("DGP(6,630,470,100,100,1275,955)\nDGP(6,-5,-5,20,20,0,0)");
  EXPECT_EQ(Pixels(Canvases().screen).Get(634, 474), sheet.Get(1279, 959));
  EXPECT_EQ(Pixels(Canvases().screen).Get(635, 475), Bgr{});
  EXPECT_EQ(Pixels(Canvases().screen).Get(0, 0), sheet.Get(5, 5));
  Reports().clear();
  RunScript("DGP(0,0,0,10,10,0,0)");
  EXPECT_EQ(Reports()[0], "DGP命令はこのＧＤＣ番号は受け付けません");
}

// The strip picture for DGSS, the screen shown before DGSC, and the screen
// as a band at line 100 from strip column `column` on leaves it.
class DgscScene {
 public:
  DgscScene() { WritePicture("band", strip); }
  void ShowOld() const {
    old.Into(graphics::ProgramCanvases().screen);
    graphics::Present(graphics::kWindowDC, graphics::ProgramCanvases().screen);
  }
  Pixels Band(int column) const {
    Pixels p = old;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 640 && column + x < 1280; ++x)
        p.Set(x, 100 + y, strip.Get(column + x, y));
    return p;
  }
  const Pixels strip = Pixels::Pattern(5, 1280, 240);
  const Pixels old = Pixels::Pattern(6);
};

TEST_F(CanvasCommands, DgscScrollsTheBandAtItsSpeedAndEndsOnTheDistance) {
  const DgscScene scene;
  RunScript("DGSS(band)");
  const Pixels& strip = scene.strip;
  const Pixels& old = scene.old;
  EXPECT_EQ(Pixels(Canvases().strip), strip);
  scene.ShowOld();
  auto band = [&scene](int column) { return scene.Band(column); };
  Pixels at1001;
  ShotAt(1001, at1001);  // the frame of +1000: 100 columns on at 10 ms a column
  EXPECT_EQ(Statement("DGSC(100,320,100)"), 3200u);
  EXPECT_TRUE(at1001 == band(100)) << at1001.FirstDifference(band(100));
  EXPECT_EQ(Pixels::Window(), band(320));
  EXPECT_EQ(Pixels(Canvases().screen), band(320));

  // The steps copy only the band once the screen is shown; something else
  // drawn on the window meanwhile makes the next step show the whole
  // screen again.
  old.Into(Canvases().screen);
  const Pixels other = Pixels::Pattern(9);
  At(1000,
     [&other] { platform::BlitToWindow(other.bytes.data(), 1920, 480, 0, 0, 640, 480, 0, 0); });
  Pixels at1200;
  ShotAt(1200, at1200);
  Statement("DGSC(100,320,100)");
  for (int y : {0, 99, 340, 479}) {
    for (int x : {0, 320, 639}) EXPECT_EQ(at1200.Get(x, y), old.Get(x, y)) << x << ", " << y;
  }
  EXPECT_EQ(Pixels::Window(), band(320));

  struct Case {
    const char* statement;
    uint32_t ms;
    int column;
    const char* report;
  };
  const Case cases[] = {
      {"DGSC(0,320,100)", 0, 320,
       "DGSC()命令の速度 0 は範囲外です (1～1000)\n最後の位置を表示します。"},
      {"DGSC(-7,50,100)", 0, 50,
       "DGSC()命令の速度 -7 は範囲外です (1～1000)\n最後の位置を表示します。"},
      {"DGSC(5000,320,100)", 320, 320,
       "DGSC()命令の速度 5000 は範囲外です (1～1000)\n1000で動かします。"},
      {"DGSC(1000,640,100)", 640, 640, ""},
      {"DGSC(400,10,100)", 10 * 2, 10, ""},
  };
  for (const Case& c : cases) {
    Reports().clear();
    old.Into(Canvases().screen);
    EXPECT_EQ(Statement(c.statement), c.ms) << c.statement;
    EXPECT_EQ(Pixels(Canvases().screen), band(c.column)) << c.statement;
    if (*c.report) {
      ASSERT_FALSE(Reports().empty());
      EXPECT_EQ(Reports()[0], c.report);
    } else {
      EXPECT_TRUE(Reports().empty()) << c.statement;
    }
  }
  // A band partly below the screen.
  old.Into(Canvases().screen);
  Statement("DGSC(1000,5,400)");
  EXPECT_EQ(Pixels(Canvases().screen).Get(0, 479), strip.Get(5, 79));
  EXPECT_EQ(Pixels(Canvases().screen).Get(0, 399), old.Get(0, 399));
}

// At speed 200 the band moves every 5 ms, and only then is it copied to the
// screen and the window; a picture drawn on the window between two moves is
// covered again on the next step all the same.
TEST_F(CanvasCommands, DgscCopiesTheBandOnlyWhenItMoves) {
  const DgscScene scene;
  RunScript("DGSS(band)");
  scene.ShowOld();
  auto band = [&scene](int column) { return scene.Band(column); };
  const Pixels other = Pixels::Pattern(9);
  At(101,
     [&other] { platform::BlitToWindow(other.bytes.data(), 1920, 480, 0, 0, 640, 480, 0, 0); });
  Pixels at104;
  ShotAt(104, at104);
  const uint64_t before = platform::WindowSurfaceWrites();
  EXPECT_EQ(Statement("DGSC(200,40,100)"), 200u);
  // 40 columns, the first whole-screen present, the final frame, and the
  // step that covers the other picture (its band and present).
  EXPECT_LE(platform::WindowSurfaceWrites() - before, 40u + 2 + 1 + 2);
  EXPECT_TRUE(at104 == band(20)) << at104.FirstDifference(band(20));
  EXPECT_EQ(Pixels::Window(), band(40));
  EXPECT_EQ(Pixels(Canvases().screen), band(40));
}

TEST_F(CanvasCommands, NgpPutsAKeyedTileOnTheRestoredSceneAndShowsIt) {
  Pixels overlay(640, 480, {9, 9, 9});
  overlay.Rect(200, 100, 80, 80, {100, 110, 120});
  overlay.Set(200, 179, {0, 0, 255});  // the key
  overlay.Set(210, 150, {0, 0, 255});
  WritePicture("tiles", overlay);
  const Pixels bg = Pixels::Pattern(8);
  bg.Into(Canvases().background);
  Pixels work(640, 480, {1, 1, 1});
  work.Into(Canvases().work);
  RunScript("NGS(tiles)\nNGP(40,30,200,100)");
  EXPECT_EQ(Pixels(Canvases().overlay), overlay);
  Pixels want = work;
  for (int y = 30; y < 110; ++y)
    for (int x = 40; x < 120; ++x) want.Set(x, y, overlay.Get(x + 160, y + 70));
  want.Set(40, 109, bg.Get(40, 109));
  want.Set(50, 80, bg.Get(50, 80));
  EXPECT_TRUE(Pixels(Canvases().work) == want) << Pixels(Canvases().work).FirstDifference(want);
  EXPECT_EQ(Pixels::Window().Get(50, 80), bg.Get(50, 80));
  EXPECT_EQ(Pixels::Window().Get(41, 30), (Bgr{100, 110, 120}));
  EXPECT_EQ(Pixels::Window().Get(39, 30), Bgr{});  // only the square is shown
  // A tile at the corner: the visible part only.
  RunScript("NGP(600,440,200,100)");
  EXPECT_EQ(Pixels(Canvases().work).Get(639, 440), (Bgr{100, 110, 120}));
}

TEST_F(CanvasCommands, NgpsPutsAKeyedSheetPictureAtARegisterPosition) {
  // A 50 x 20 picture: a border of the key colour around its art.
  const Bgr key{5, 5, 5}, art{70, 80, 90};
  Pixels sheet(1280, 960, {3, 3, 3});
  sheet.Rect(1000, 900, 50, 20, key);
  sheet.Rect(1002, 900, 46, 18, art);
  sheet.Into(Canvases().sheet);
  const Pixels bg = Pixels::Pattern(9);
  bg.Into(Canvases().background);
  R(3) = 100;
  RunScript("NGPS(R3,200,50,20,1000,900)");
  const Pixels work(Canvases().work);
  EXPECT_EQ(work.Get(102, 200), art);
  EXPECT_EQ(work.Get(101, 200), bg.Get(101, 200));
  EXPECT_EQ(work.Get(147, 219), bg.Get(147, 219));
  EXPECT_EQ(work.Get(99, 200), Bgr{});
  EXPECT_EQ(Pixels::Window().Get(102, 200), art);
  // Leaving the work canvas or the sheet draws the part on both, keyed by
  // that part's bottom-left pixel.
  RunScript("NGPS(620,470,50,20,1000,900)\nNGPS(-10,-5,50,20,1000,900)\nNGPS(0,0,50,20,1270,950)");
  EXPECT_EQ(Pixels(Canvases().work).Get(622, 470), art);
  EXPECT_EQ(Pixels(Canvases().work).Get(621, 470), bg.Get(621, 470));
}

class Ngt : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Pixels sheet(1280, 960);
    for (int d = 0; d < 10; ++d) sheet.Rect(516 + 15 * d, 704, 13, 18, Digit(d));
    sheet.Rect(666, 704, 13, 18, Blank());
    sheet.Into(Canvases().sheet);
    bg = Pixels::Pattern(10);
    bg.Into(Canvases().background);
  }
  static Bgr Digit(int d) { return {uint8_t(10 + 20 * d), uint8_t(d), 1}; }
  static Bgr Blank() { return {250, 250, 250}; }
  // The three cells at (x, y) on the work canvas, the screen and the window.
  std::vector<Bgr> Cells(int x, int y) {
    std::vector<Bgr> out;
    for (const Pixels& p : {Pixels(Canvases().work), Pixels(Canvases().screen), Pixels::Window()}) {
      for (int cell = 0; cell < 3; ++cell) {
        const Bgr c = p.Get(x + 13 * cell, y);
        // Every pixel of the cell is the same colour.
        EXPECT_EQ(p.Get(x + 13 * cell + 12, y + 17), c);
        out.push_back(c);
      }
    }
    return out;
  }
  static std::vector<Bgr> Thrice(std::vector<Bgr> three) {
    std::vector<Bgr> out;
    for (int i = 0; i < 3; ++i) out.insert(out.end(), three.begin(), three.end());
    return out;
  }
  Pixels bg;
};

TEST_F(Ngt, SequencesOfValues) {
  RunScript("NGT(25,100,50)");
  EXPECT_EQ(Cells(100, 50), Thrice({Blank(), Digit(2), Digit(5)}));
  RunScript("NGT(7,100,50)");
  EXPECT_EQ(Cells(100, 50), Thrice({Blank(), Digit(2), Digit(7)})) << "the old 2 stays";
  RunScript("NGT(250,100,50)");
  EXPECT_EQ(Cells(100, 50), Thrice({Digit(1), Digit(0), Digit(0)}));
  RunScript("NGT(100,100,50)\nNGT(99,100,50)");
  EXPECT_EQ(Cells(100, 50), Thrice({Blank(), Digit(9), Digit(9)}));
  R(12) = 40;
  RunScript("NGT(R12,100,50)");
  EXPECT_EQ(Cells(100, 50), Thrice({Blank(), Digit(4), Digit(0)}));
  EXPECT_EQ(std::count(Reports().begin(), Reports().end(), "剧本结束"), long(Reports().size()));
  // A negative value is reported and shown as 0.
  Reports().clear();
  RunScript("NGT(-25,100,50)");
  EXPECT_EQ(Cells(100, 50), Thrice({Blank(), Digit(4), Digit(0)}));
  EXPECT_EQ(Reports()[0], "NGT()命令の値 -25 が負の数です\n0として表示します。");
  RunScript("NGT(-2147483648,100,50)");
  EXPECT_EQ(Cells(100, 50), Thrice({Blank(), Digit(4), Digit(0)}));
}

TEST_F(Ngt, CountersAtTheEdgesDrawTheirVisibleCells) {
  RunScript("NGT(123,620,470)\nNGT(5,-20,-10)\nNGT(5,2147483647,0)");
  const Pixels work(Canvases().work);
  EXPECT_EQ(work.Get(620, 470), Digit(1));
  EXPECT_EQ(work.Get(633, 479), Digit(0));
  EXPECT_EQ(work.Get(6, 7), Digit(5));  // the third cell starts at column 6
}

TEST_F(CanvasCommands, NggcCopiesBetweenAnyTwoCanvases) {
  const Pixels sheet = Pixels::Pattern(4, 1280, 960);
  sheet.Into(Canvases().sheet);
  RunScript("NGGC(2,10,10,100,50,6,1100,900)");
  EXPECT_EQ(Pixels(Canvases().background).Get(10, 10), sheet.Get(1100, 900));
  EXPECT_EQ(Pixels(Canvases().background).Get(109, 59), sheet.Get(1199, 949));
  EXPECT_EQ(Pixels(Canvases().background).Get(110, 10), Bgr{});
  // Onto the sheet beyond 640 columns, and within one canvas overlapping.
  RunScript("NGGC(6,1200,900,100,100,2,10,10)");
  EXPECT_EQ(Pixels(Canvases().sheet).Get(1279, 900), Pixels(Canvases().background).Get(89, 10));
  const Pixels before = Pixels::Pattern(7);
  before.Into(Canvases().mask);
  RunScript("NGGC(5,5,0,100,10,5,0,0)");
  EXPECT_EQ(Pixels(Canvases().mask).Get(5, 0), before.Get(0, 0));
  EXPECT_EQ(Pixels(Canvases().mask).Get(104, 9), before.Get(99, 9));
  for (const char* bad :
       {"NGGC(0,0,0,1,1,1,0,0)", "NGGC(1,0,0,1,1,7,0,0)", "NGGC(-1,0,0,1,1,9,0,0)"}) {
    Reports().clear();
    RunScript(bad);
    EXPECT_EQ(Reports()[0], "NGGC命令はこのＧＤＣ番号は受け付けません") << bad;
  }
}

TEST_F(CanvasCommands, NgpsfBlendsFromNothingToOpaqueAndLeavesTheSceneAlone) {
  const Pixels scene = Pixels::Pattern(12);
  scene.Into(Canvases().work);
  Pixels mask(640, 480, {200, 100, 50});
  mask.Set(300, 319, {0, 0, 0});  // the key
  mask.Set(310, 310, {0, 0, 0});
  mask.Into(Canvases().mask);
  Pixels(640, 480, {7, 7, 7}).Into(Canvases().screen);
  struct Case {
    const char* alpha;
    int value;
  };
  R(9) = 128;
  for (const Case& c : {Case{"0", 0}, Case{"256", 256}, Case{"R9", 128}, Case{"64", 64}}) {
    RunScript(std::string("NGPSF(20,30,40,20,300,300,") + c.alpha + ")");
    const Pixels screen(Canvases().screen), window = Pixels::Window();
    for (int y = 30; y < 50; ++y)
      for (int x = 20; x < 60; ++x) {
        const Bgr s = scene.Get(x, y), m = mask.Get(x + 280, y + 270);
        Bgr want = s;
        if (!(m == Bgr{0, 0, 0})) {
          auto mix = [&](int b, int p) {
            return uint8_t(((b * (256 - c.value)) >> 8) + ((p * c.value) >> 8));
          };
          want = {mix(s.b, m.b), mix(s.g, m.g), mix(s.r, m.r)};
        }
        ASSERT_EQ(screen.Get(x, y), want) << c.alpha << " at " << x << ", " << y;
        ASSERT_EQ(window.Get(x, y), want) << c.alpha << " at " << x << ", " << y;
      }
    EXPECT_EQ(screen.Get(19, 30), (Bgr{7, 7, 7})) << "the rest of the screen stays";
    EXPECT_EQ(Pixels(Canvases().work), scene) << "the scene is not changed";
  }
  // Left of and above the canvases only the part inside is drawn, keyed by
  // that part's bottom-left pixel (310, 319): the black pixel at (310, 310)
  // is now the one that is not the key.
  RunScript("NGPSF(-10,-10,40,20,300,300,256)\nNGPSF(630,470,40,20,630,470,256)");
  EXPECT_EQ(Pixels(Canvases().screen).Get(0, 0), Bgr{});
  EXPECT_EQ(Pixels(Canvases().screen).Get(1, 0), scene.Get(1, 0));
}

}  // namespace
}  // namespace vok::test
