// GS, GM, GPL, GF, GT, GE, GWS, GWP and GSPS: the canvases they build, the
// frames of every transition at their times, and the scene record.
#include "script/scene_commands.h"

#include <cstring>
#include <string>

#include "graphics/transitions.h"
#include "scene_fixture.h"

namespace vok::test {
namespace {

using SceneCommands = SceneTest;

// Follows the command's name in the report, so "GS" plus this text is the whole message; a mask
// name that is too long has a wording of its own, spelled out where it is tested.
const char kLongNameReport[] = "()命令の画像名が19バイトを超えています\n19バイトまでを使います。";

// A character picture w columns wide and its mask, blue byte `opacity`
// (the mask's other bytes differ, to show that only blue counts).
void WriteCharacter(const std::string& name, int w, Bgr colour, uint8_t opacity) {
  WritePicture(name, Pixels(w, 480, colour));
  // The command takes this picture by its own argument, so the "_m" ending is a habit of these
  // tests and not a rule of GM.
  WritePicture(name + "_m", Pixels(w, 480, {opacity, 17, 230}));
}

// The three masks cover the blend and both its ends. c1 spans columns 50 to 149, c2 500 to 539 and
// c3 0 to 39, so the columns read below lie inside a picture or one pixel beside it.
TEST_F(SceneCommands, GsAndGmBuildTheBackgroundAndRecordTheLayers) {
  const Pixels bg = Pixels::Pattern(1);
  WritePicture("bg", bg);
  WriteCharacter("c1", 100, {200, 100, 50}, 128);
  WriteCharacter("c2", 40, {9, 9, 9}, 255);
  WriteCharacter("c3", 40, {9, 9, 9}, 0);
  RunScript("GS(bg)\nGM(c1,c1_m,50,100)\nGM(c2,c2_m,500,40)\nGM(c3,c3_m,0,40)");
  EXPECT_EQ(Reports(), std::vector<std::string>{"剧本结束"});
  const Pixels got(Canvases().background);
  for (int y : {0, 200, 479}) {
    // Mask 128: ((s * 128) >> 8) + ((d * 127) >> 8) per byte.
    const Bgr d = bg.Get(60, y), s{200, 100, 50};
    // At (60, 0) the background's blue is 60 * 7 + 1 = 421, kept as 165. The result is (200 * 128
    // >> 8) + (165 * 127 >> 8) = 100 + 81 = 181. Each product is shifted before the sum, so adding
    // first and shifting once could give a value one higher.
    EXPECT_EQ(got.Get(60, y), (Bgr{uint8_t((s.b * 128 >> 8) + (d.b * 127 >> 8)),
                                   uint8_t((s.g * 128 >> 8) + (d.g * 127 >> 8)),
                                   uint8_t((s.r * 128 >> 8) + (d.r * 127 >> 8))}));
    EXPECT_EQ(got.Get(49, y), bg.Get(49, y));
    EXPECT_EQ(got.Get(150, y), bg.Get(150, y));
    // Mask 255 has to copy the byte: the formula would give 9 * 255 >> 8 = 8. In the same way mask
    // 0 must leave the background alone, since d * 255 >> 8 takes one from every nonzero byte.
    EXPECT_EQ(got.Get(520, y), (Bgr{9, 9, 9}));  // opaque
    EXPECT_EQ(got.Get(20, y), bg.Get(20, y));    // transparent
  }
  const state::SceneState& s = Live();
  EXPECT_STREQ(s.backgroundName, "bg");
  EXPECT_STREQ(s.layerName[0], "bg");
  EXPECT_STREQ(s.layerName[1], "c1");
  EXPECT_STREQ(s.layerMask[1], "c1_m");
  EXPECT_STREQ(s.layerName[3], "c3");
  EXPECT_EQ(s.layerX[1], 50);
  EXPECT_EQ(s.layerWidth[1], 100);
  EXPECT_EQ(s.layerX[2], 500);
  // Entry 0 is the background itself, so three characters make four.
  EXPECT_EQ(s.layerCount, 4);
  EXPECT_EQ(s.tone, 255);
  // The first byte in memory is the blue of the bottom-left pixel. The pattern has 224 there and
  // the fixture clears the canvases to 0, so a copied background would show.
  EXPECT_EQ(Canvases().work.pixels[0], 0) << "nothing reaches the work canvas";

  // A new GS starts a new list; the tone comes back to 255.
  Live().tone = 7;
  RunScript("GS(bg)");
  EXPECT_EQ(Live().layerCount, 1);
  EXPECT_EQ(Live().tone, 255);
  EXPECT_EQ(Pixels(Canvases().background), bg);
}

// The record has room for the background and four characters. A fifth must change neither the
// canvas nor the record, or the two would no longer describe the same scene.
TEST_F(SceneCommands, AFifthCharacterIsRefusedSoThatTheRestoreCanRebuildTheScene) {
  WritePicture("bg", Pixels::Pattern(2));
  WriteCharacter("c", 10, {1, 2, 3}, 255);
  RunScript("GS(bg)\nGM(c,c_m,0,10)\nGM(c,c_m,10,10)\nGM(c,c_m,20,10)\nGM(c,c_m,30,10)");
  EXPECT_EQ(Live().layerCount, 5);
  const Pixels before(Canvases().background);
  // Taken after the fourth character, so the comparison below covers the full list and not an
  // empty one.
  state::SceneState record = Live();
  Reports().clear();
  RunScript("GM(c,c_m,40,10)");
  EXPECT_EQ(Reports(),
            (std::vector<std::string>{"GM()命令の立ち絵は4枚までです\nこの立ち絵は表示しません。",
                                      "剧本结束"}));
  EXPECT_EQ(Pixels(Canvases().background), before);
  // The script position moves on with each run whatever GM does, so it is evened out before the
  // records are compared byte by byte.
  record.position = Live().position;
  EXPECT_EQ(std::memcmp(&record, &Live(), sizeof record), 0);
  // A record brought back with a damaged count draws nothing either.
  Live().layerCount = -3;
  // The count is used to pick the entry to write. With -3 that entry would lie before the arrays,
  // so the lower bound matters as much as the upper one.
  RunScript("GM(c,c_m,40,10)");
  EXPECT_EQ(Pixels(Canvases().background), before);
}

// The record follows the script's words and not the outcome of the load: a later restore will look
// for the same names again.
TEST_F(SceneCommands, MissingPicturesAreReportedAndTheNamesRecordedAnyway) {
  WritePicture("bg", Pixels::Pattern(2));
  RunScript("GS(bg)\nGM(nobody,nomask,0,10)");
  EXPECT_EQ(Live().layerCount, 2);
  EXPECT_STREQ(Live().layerName[1], "nobody");
  EXPECT_STREQ(Live().layerMask[1], "nomask");
  // A lower bound, because the loader may say more than one thing about a missing file; the
  // end-of-script message is among them.
  EXPECT_GE(Reports().size(), 4u);
  RunScript("GS(gone)");
  EXPECT_STREQ(Live().backgroundName, "gone");
  const Pixels black(640, 480);
  // The picture from the first script must not stay behind when its successor fails to load, so
  // the canvas goes black.
  EXPECT_EQ(Pixels(Canvases().background), black);
}

// The letters a to s are 19 bytes, the longest name that is kept whole. The limit counts bytes,
// while the cut must not split a character of two bytes.
TEST_F(SceneCommands, NamesOverNineteenBytesAreCutWhereACharacterEnds) {
  // The file carries the cut name, so finding its colour on the canvas proves that the cut comes
  // before the load and not just before the recording.
  WritePicture("abcdefghijklmnopqrs", Pixels(640, 480, {5, 6, 7}));
  RunScript("GS(abcdefghijklmnopqrstuvwxyz)");
  EXPECT_STREQ(Live().backgroundName, "abcdefghijklmnopqrs");
  EXPECT_STREQ(Live().layerName[0], "abcdefghijklmnopqrs");
  EXPECT_EQ(Pixels(Canvases().background).Get(0, 0), (Bgr{5, 6, 7}))
      << "the cut name is the one loaded";
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports()[0], std::string("GS") + kLongNameReport);

  // A double-byte character across byte 19 goes whole: 18 bytes are kept.
  Reports().clear();
  // Seventeen letters and one double-byte character fill the 19 bytes exactly, so just the x is
  // lost.
  RunScript("GSPS(abcdefghijklmnopq\xB1\xB3x)");
  EXPECT_STREQ(Live().sheetName, "abcdefghijklmnopq\xB1\xB3");
  Reports().clear();
  // Here 18 letters put the first half of the character on byte 19 and the second on byte 20.
  // Keeping 19 bytes would leave a lone lead byte at the end.
  RunScript("GSPS(abcdefghijklmnopqr\xB1\xB3)");
  EXPECT_STREQ(Live().sheetName, "abcdefghijklmnopqr");
  EXPECT_EQ(Reports()[0], std::string("GSPS") + kLongNameReport);
  // Exactly 19 bytes is no cut.
  Reports().clear();
  RunScript("GS(abcdefghijklmnopqrs)");
  EXPECT_EQ(Reports(), std::vector<std::string>{"剧本结束"});
  Reports().clear();
  // The picture name is exactly 19 bytes and passes without a report, so the first report is about
  // the mask, which has 21.
  RunScript("GM(abcdefghijklmnopqrs,abcdefghijklmnopqrstu,0,10)");
  EXPECT_STREQ(Live().layerMask[1], "abcdefghijklmnopqrs");
  EXPECT_EQ(Reports()[0], "GM()命令のマスク名が19バイトを超えています\n19バイトまでを使います。");
}

// Follows one picture through the work canvas. GPL copies the background there, GT multiplies each
// byte by tone / 256, and GF brings the result to the screen canvas and the window.
TEST_F(SceneCommands, GplGfAndGtDarkenTheSceneByTheirArithmetic) {
  const Pixels bg = Pixels::Pattern(3);
  WritePicture("bg", bg);
  // Set beforehand so that the 0 expected after GPL is a change and not the value the record
  // started with.
  Live().windowShown = 1;
  RunScript("GS(bg)\nGPL()");
  EXPECT_EQ(Pixels(Canvases().work), bg);
  EXPECT_EQ(Live().windowShown, 0);
  const Pixels black(640, 480);
  EXPECT_EQ(Pixels::Window(), black) << "GPL shows nothing";

  RunScript("GT(128,0)");
  EXPECT_EQ(Pixels::Window(), black) << "mode 0 shows nothing";
  EXPECT_EQ(Live().tone, 128);
  RunScript("GF()");
  Pixels half = bg;
  // tone 128 is b * 128 >> 8, the same as one shift to the right: 201 becomes 100.
  for (uint8_t& b : half.bytes) b = static_cast<uint8_t>(b >> 1);
  EXPECT_EQ(Pixels::Window(), half);
  EXPECT_EQ(Pixels(Canvases().screen), half);

  RunScript("GT(256,0)");
  EXPECT_EQ(Pixels(Canvases().work), half) << "256 keeps the picture";
  // The record holds the last argument and not the product of all of them: it says 256 while the
  // canvas is still at half brightness.
  EXPECT_EQ(Live().tone, 256);
  RunScript("GT(255,0)\nGT(0,1)");  // each darkens what is there
  EXPECT_EQ(Pixels(Canvases().work), black);
  EXPECT_EQ(Live().tone, 0);
}

// Mode 2 changes the work canvas first and then fades to it in eight frames, each mixed from the
// finished work canvas and the old screen.
TEST_F(SceneCommands, GtModeTwoFadesTheScreenToTheDarkenedScene) {
  const Pixels bg = Pixels::Pattern(4), old = Pixels::Pattern(9);
  WritePicture("bg", bg);
  RunScript("GS(bg)\nGPL()");
  // Placed after GPL has filled the work canvas, so the fade starts from a picture unlike both the
  // background and its darkened form.
  old.Into(Canvases().screen);
  Pixels work = bg;
  for (uint8_t& b : work.bytes) b = static_cast<uint8_t>((b * 200) >> 8);
  std::vector<Pixels> shots(8);
  // Frame i is drawn at +i and followed by a 1 ms wait.
  for (int i = 0; i < 8; ++i) ShotAt(i + 1, shots[i]);
  EXPECT_EQ(Statement("GT(200,2)"), 8u);
  for (int i = 0; i < 8; ++i) {
    Pixels want(640, 480);
    Pixels w = work, o = old;
    graphics::Canvas dv = want.View(), wv = w.View(), ov = o.View();
    // The weights run 16, 48, 80 up to 240 and stop short of 256. The last frame is therefore
    // still a mixture.
    graphics::CrossFadeRows(0, dv, wv, ov, 0, 480, 16 + 32 * i);
    EXPECT_TRUE(shots[i] == want) << "frame " << i << ": " << shots[i].FirstDifference(want);
  }
  // Since no frame holds the pure new picture, the window and the screen canvas get it from a copy
  // after the loop.
  EXPECT_EQ(Pixels::Window(), work);
  EXPECT_EQ(Pixels(Canvases().screen), work);
  EXPECT_EQ(Live().tone, 200);
}

// The old picture on the screen and the window, the new one in the work canvas.
struct Stage {
  Pixels old = Pixels::Pattern(11), next = Pixels::Pattern(12);
  // Build it after SetUp(), which clears the canvases. The window is given the old picture too, so
  // that a shot taken too early shows old pixels and not black.
  explicit Stage(SceneTest&) {
    old.Into(graphics::ProgramCanvases().screen);
    graphics::Present(graphics::kWindowDC, graphics::ProgramCanvases().screen);
    next.Into(graphics::ProgramCanvases().work);
  }
};

// The expected frames are computed with 0 as the first argument in both rounds, so either value of
// the MMX setting must give the same bytes.
TEST_F(SceneCommands, CrossFadeShowsSixteenFramesElevenMillisecondsApart) {
  for (int mmx : {0, 1}) {
    // Starting over also makes hooks of the round before inactive; they refer to a vector that is
    // gone by then. The setting follows because SetUp() puts it back to 1.
    SetUp();
    state::Store().systemData.MmxEnabled = mmx;
    Stage st(*this);
    std::vector<Pixels> shots(16);
    for (int k = 0; k < 16; ++k) ShotAt(11 * k + 1, shots[k]);
    EXPECT_EQ(Statement("GE(1,,0)"), 176u);
    for (int k = 0; k < 16; ++k) {
      Pixels want(640, 480);
      graphics::Canvas dv = want.View(), a = st.next.View(), b = st.old.View();
      // The weight is 16 in the first frame and 256 in the sixteenth, in steps of 16.
      graphics::CrossFadeRows(0, dv, a, b, 0, 480, 16 * (k + 1));
      EXPECT_TRUE(shots[k] == want) << "mode " << mmx << " frame " << k;
    }
    EXPECT_EQ(Pixels::Window(), st.next);
    EXPECT_EQ(Pixels(Canvases().screen), st.next);
  }
  // The script's delay comes after each frame's 11 ms.
  SetUp();
  Stage st(*this);
  // 11 ms and the script's 4 ms make 15 ms a frame, 240 ms in all.
  EXPECT_EQ(Statement("GE(1,,4)"), 16u * 15u);
}

// Frame k puts the wipe at -32 + 16 * k, from -32 to 256. Pixels pass through a mixture, so each
// rule has a last wholly old frame and a first wholly new one. Rule 0 is already mixed at -32 and
// new at 0 (frame 2); rule 255 is old up to 192 (frame 14) and new at 256 (frame 18).
TEST_F(SceneCommands, RuleWipeSwitchesEarlyOnAZeroRuleAndLateOnAFullOne) {
  WritePicture("rule0", Pixels(640, 480, {0, 0, 0}));
  WritePicture("rule255", Pixels(640, 480, {255, 99, 3}));
  struct Case {
    const char* rule;
    int firstNew;  // first frame that is wholly the new picture
    int lastOld;   // last frame that is wholly the old picture (-1: none)
  };
  for (const Case& c : {Case{"rule0", 2, -1}, Case{"rule255", 18, 14}}) {
    SetUp();
    // Needed in each round, because SetUp() moves to a fresh, empty directory. The green and red
    // bytes of the full rule differ from 255 and must not count.
    WritePicture("rule0", Pixels(640, 480, {0, 0, 0}));
    WritePicture("rule255", Pixels(640, 480, {255, 99, 3}));
    Stage st(*this);
    std::vector<Pixels> shots(19);
    // Loading the rule takes the loader's 1 ms; then a frame every 11 ms.
    for (int k = 0; k < 19; ++k) ShotAt(1 + 11 * k + 1, shots[k]);
    EXPECT_EQ(Statement(std::string("GE(2,") + c.rule + ",0)"), 1u + 19u * 11u);
    for (int k = 0; k < 19; ++k) {
      Pixels want(640, 480);
      // The command leaves the loaded rule in the overlay canvas; reading it back there makes the
      // expected frame use the very bytes the command used.
      Pixels rule = Pixels(Canvases().overlay);
      graphics::Canvas dv = want.View(), a = st.next.View(), b = st.old.View(), r = rule.View();
      graphics::RuleWipe(0, dv, a, b, r, 0, 480, -32 + 16 * k);
      EXPECT_TRUE(shots[k] == want) << c.rule << " frame " << k;
      if (k >= c.firstNew) {
        EXPECT_EQ(shots[k], st.next) << c.rule << " frame " << k;
      }
      // The frame before must still hold something old, which pins the switch to one frame; the
      // check after the last old frame does the same at the other end.
      if (k == c.firstNew - 1) {
        EXPECT_FALSE(shots[k] == st.next) << c.rule << " frame " << k;
      }
      if (k <= c.lastOld) {
        EXPECT_EQ(shots[k], st.old) << c.rule << " frame " << k;
      }
      if (k == c.lastOld + 1) {
        EXPECT_FALSE(shots[k] == st.old) << c.rule << " frame " << k;
      }
    }
    EXPECT_EQ(Pixels::Window(), st.next);
  }
}

// Levels 0 to 7 coarsen the old picture in frames 0 to 7, then 7 down to 0 refine the new one. The
// pictures change places between frames 7 and 8, where both are at their coarsest.
TEST_F(SceneCommands, MosaicCoarsensTheOldPictureAndSharpensTheNewOne) {
  Stage st(*this);
  std::vector<Pixels> shots(16);
  for (int k = 0; k < 16; ++k) ShotAt(51 * k + 1, shots[k]);
  EXPECT_EQ(Statement("GE(3,,0)"), 16u * 51u);
  for (int k = 0; k < 16; ++k) {
    Pixels want(640, 480);
    Pixels src = k < 8 ? st.old : st.next;
    graphics::Canvas dv = want.View(), sv = src.View();
    graphics::Mosaic(dv, sv, k < 8 ? k : 15 - k);
    EXPECT_TRUE(shots[k] == want) << "frame " << k;
  }
  EXPECT_EQ(Pixels::Window(), st.next);
}

TEST_F(SceneCommands, CellDissolveShowsExactlyThePixelsOfTheCellTable) {
  Stage st(*this);
  std::vector<Pixels> shots(8);
  for (int s = 0; s < 8; ++s) ShotAt(51 * s + 1, shots[s]);
  EXPECT_EQ(Statement("GE(4,,0)"), 8u * 51u);
  // The step (position / 2) at which each pixel of a 4x4 cell is copied,
  // as order[column][line].
  const int kCell[16][2] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 1}, {3, 3}, {3, 1}, {1, 3},
                            {2, 1}, {0, 3}, {2, 3}, {0, 1}, {3, 0}, {1, 2}, {1, 0}, {3, 2}};
  int order[4][4];
  for (int i = 0; i < 16; ++i) order[kCell[i][0]][kCell[i][1]] = i;
  for (int s = 0; s < 8; ++s) {
    // Starts from the old picture at each step, since the condition below takes in all positions
    // copied so far: 2 * s + 1 is 1 at first and 15 at the end, the whole cell.
    Pixels want = st.old;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (order[x % 4][y % 4] <= 2 * s + 1) want.Set(x, y, st.next.Get(x, y));
    EXPECT_TRUE(shots[s] == want) << "step " << s << ": " << shots[s].FirstDifference(want);
  }
  EXPECT_EQ(Pixels::Window(), st.next);
}

// Strips are 20 pixels wide, 32 across or 24 down. Strip k starts at step k and gains two pixels a
// step, so it is open at step k + 9. The last upright strip is done at step 40, and both
// directions take the same 43 steps.
TEST_F(SceneCommands, BlindsOpenStripByStripTwoPixelsAStep) {
  for (bool vertical : {true, false}) {
    SetUp();
    Stage st(*this);
    const int steps[] = {0, 5, 20, 31, 42};
    std::vector<Pixels> shots(5);
    for (int i = 0; i < 5; ++i) ShotAt(2 * steps[i] + 1, shots[i]);
    EXPECT_EQ(Statement(vertical ? "GE(5,,0)" : "GE(6,,0)"), 43u * 2u);
    const int strips = vertical ? 32 : 24;
    for (int i = 0; i < 5; ++i) {
      const int n = steps[i];
      Pixels want = st.old;
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
          const int along = vertical ? x : y;
          // Strips after n have not started. At step 5 strip 0 shows 12 pixels and strip 5 just
          // columns 100 and 101.
          for (int k = 0; k <= std::min(n, strips - 1); ++k)
            if (along >= 20 * k && along < 20 * k + 2 * (n - k + 1))
              want.Set(x, y, st.next.Get(x, y));
        }
      EXPECT_TRUE(shots[i] == want) << (vertical ? "vertical" : "horizontal") << " step " << n
                                    << ": " << shots[i].FirstDifference(want);
    }
    EXPECT_TRUE(shots[4] == st.next) << "every strip is open after the last step";
    EXPECT_EQ(Pixels(Canvases().screen), st.next);
  }
}

TEST_F(SceneCommands, TitleBlurSharpensTheTitleBandOfTheBackground) {
  CreateFonts();
  const Pixels bg = Pixels::Pattern(6);
  // This effect takes its picture from the background canvas. What Stage puts into the work canvas
  // is overwritten, hence the comparison with the background below and not with the new picture.
  bg.Into(Canvases().background);
  Stage st(*this);
  std::vector<Pixels> shots(10);
  for (int k = 0; k < 10; ++k) ShotAt(7 * k + 1, shots[k]);
  // Ten frames at the script's 7 ms: unlike the cross-fade, this type adds no time of its own to
  // the delay.
  EXPECT_EQ(Statement("GE(7,,7)"), 70u);
  const Pixels work(Canvases().work);
  // The work canvas is the background with the title line at the top.
  bool text = false;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Text may change pixels from column 100 on in the top 60 lines and nowhere else.
      if (y >= 60 || x < 100) {
        ASSERT_EQ(work.Get(x, y), bg.Get(x, y)) << x << ", " << y;
      } else if (!(work.Get(x, y) == bg.Get(x, y))) {
        text = true;
      }
    }
  EXPECT_TRUE(text) << "the title line is drawn";
  for (int k = 0; k < 10; ++k) {
    Pixels want = st.old, w = work;
    graphics::Canvas dv = want.View(), wv = w.View();
    // The blur argument falls from 20 to 2 and does not reach 0. The expected frame starts from
    // the old picture, so whatever BlurRows leaves alone must still be old.
    graphics::BlurRows(dv, wv, 100, 430, 300, 50, 20 - 2 * k);
    EXPECT_TRUE(shots[k] == want) << "frame " << k << ": " << shots[k].FirstDifference(want);
  }
  EXPECT_EQ(Pixels::Window(), work);
}

// The style setting outranks the statement's type: 0 follows the type, 1 turns it into the cell
// dissolve and 2 into a cut. Even type 8, which does nothing under style 0, shows the new picture
// under the others.
TEST_F(SceneCommands, CutsUnknownTypesAndTheTransitionStyle) {
  struct Case {
    const char* statement;
    int style;
    int skip;
    uint32_t ms;
    bool shown;  // the new picture is on the window and the screen afterwards
  };
  // A cut ignores the script's delay, so GE(0,,50) takes 0 ms. Active skipping turns the mosaic
  // into a cut as well.
  const Case cases[] = {
      {"GE(0,,50)", 0, 0, 0, true},     {"GE(8,,0)", 0, 0, 0, false},
      {"GE(-1,,0)", 0, 0, 0, false},    {"GE(1,,0)", 2, 0, 0, true},
      {"GE(3,,9)", 0, 1, 0, true},      {"GE(8,,0)", 2, 0, 0, true},
      {"GE(1,,0)", 1, 0, 8 * 51, true}, {"GE(8,,0)", 1, 0, 8 * 51, true},
  };
  for (const Case& c : cases) {
    SetUp();
    state::Store().systemData.TransitionStyle = c.style;
    core::Input().skipActive = c.skip;
    Stage st(*this);
    Pixels first;
    // A cut passes no time, so this hook does not fire within the statement. The next SetUp() or
    // TearDown() disarms it before its reference to the local picture could be used.
    ShotAt(1, first);
    EXPECT_EQ(Statement(c.statement), c.ms) << c.statement << " style " << c.style;
    const Pixels& want = c.shown ? st.next : st.old;
    EXPECT_EQ(Pixels::Window(), want) << c.statement << " style " << c.style;
    EXPECT_EQ(Pixels(Canvases().screen), want) << c.statement << " style " << c.style;
    if (c.style == 1) {
      // The first step of the cell dissolve: positions 0 and 1 of each cell.
      EXPECT_EQ(first.Get(0, 0), st.next.Get(0, 0));
      EXPECT_EQ(first.Get(2, 2), st.next.Get(2, 2));
      EXPECT_EQ(first.Get(2, 0), st.old.Get(2, 0));
    }
  }
}

TEST_F(SceneCommands, ClosingDuringATransitionEndsTheThreadWithoutTheCut) {
  Stage st(*this);
  // At 30 ms the frames of 0, 11 and 22 ms have been drawn.
  At(30, [] { core::QuitRequested() = 1; });
  script::Flow flow = script::Flow::Next;
  Statement("GE(1,,0)", &flow);
  EXPECT_EQ(flow, script::Flow::EndThread);
  // Frames go straight to the window, and the screen canvas takes the new picture at the end
  // alone. After a close it therefore still holds the old one.
  EXPECT_EQ(Pixels(Canvases().screen), st.old);
}

// GWS just records its ten numbers and GWP draws from them. Sheet pixels fall into three kinds:
// the transparent colour, the marker colour given by the last three numbers, which shades what
// lies below, and the rest, which are copied.
TEST_F(SceneCommands, GwsAndGwpPlaceTheFrameOnTheDarkenedScene) {
  RunScript("GWS(10,20,4,3,50,60,128,255,0,255)");
  const state::WindowPiece& p = Live().windowPiece;
  EXPECT_EQ((std::vector<int>{p.sheetX, p.sheetY, p.width, p.height, p.x, p.y, p.shade, p.keyRed,
                              p.keyGreen, p.keyBlue}),
            (std::vector<int>{10, 20, 4, 3, 50, 60, 128, 255, 0, 255}));
  // The piece: bottom-left pixel (the transparent colour) green, marker
  // pixels magenta, the rest a frame colour.
  graphics::Canvas& sheet = Canvases().sheet;
  auto put = [&](int x, int y, Bgr c) {
    uint8_t* q = sheet.At(10 + x, 20 + y);
    q[0] = c.b;
    q[1] = c.g;
    q[2] = c.r;
  };
  const Bgr key{0, 255, 0}, mark{255, 0, 255}, frame{1, 2, 3};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) put(x, y, frame);
  put(0, 2, key);
  put(1, 1, key);
  put(2, 1, mark);
  const Pixels bg = Pixels::Pattern(7);
  bg.Into(Canvases().work);
  Live().windowShown = 0;
  // GT comes first, so the scene is dark before the frame goes over it. A blue byte of 176 at (52,
  // 61) becomes 88 by GT and 44 below the marker pixel.
  RunScript("GT(128,0)\nGWP()");
  EXPECT_EQ(Live().windowShown, 1);
  const Pixels got(Canvases().work);
  auto half = [&](int x, int y) {
    Bgr b = bg.Get(x, y);
    return Bgr{uint8_t(b.b >> 1), uint8_t(b.g >> 1), uint8_t(b.r >> 1)};
  };
  EXPECT_EQ(got.Get(50, 62), half(50, 62));  // transparent
  EXPECT_EQ(got.Get(51, 61), half(51, 61));  // transparent
  EXPECT_EQ(got.Get(52, 61), (Bgr{uint8_t(half(52, 61).b >> 1), uint8_t(half(52, 61).g >> 1),
                                  uint8_t(half(52, 61).r >> 1)}));  // shaded again by 128
  EXPECT_EQ(got.Get(53, 60), frame);                                // the frame is not darkened
  EXPECT_EQ(got.Get(54, 60), half(54, 60));                         // outside the piece
  EXPECT_EQ(got.Get(50, 63), half(50, 63));
}

// The piece is clipped against both the sheet it is read from and the canvas it is drawn on. The
// case with 2147483647 would overflow if position and width were added as 32-bit numbers.
TEST_F(SceneCommands, AFramePieceBeyondTheCanvasDrawsOnlyItsVisiblePart) {
  auto fillSheet = [] {
    graphics::Canvas& sheet = graphics::ProgramCanvases().sheet;
    for (int y = 0; y < 960; ++y)
      for (int x = 0; x < 1280; ++x) sheet.At(x, y)[0] = 77;
  };
  // Pieces that leave the work canvas or the sheet on every side.
  for (const char* piece :
       {"GWS(1250,940,100,100,0,0,128,1,1,1)", "GWS(0,0,100,100,-50,-60,128,1,1,1)",
        "GWS(-20,-20,100,100,0,0,128,1,1,1)", "GWS(0,0,2147483647,100,2147483647,0,128,1,1,1)"}) {
    SetUp();
    fillSheet();
    RunScript(std::string(piece) + "\nGWP()");
    EXPECT_EQ(Live().windowShown, 1) << piece;
  }
  // Columns 600-639 of lines 450-479 are drawn; the key is the bottom-left
  // pixel of that part.
  SetUp();
  fillSheet();
  // Just 40 by 30 pixels of the piece are visible, so its bottom-left pixel is (0, 29) and not (0,
  // 99). Were the key taken from the hidden corner, it would be 77 and the whole fill would
  // vanish.
  Canvases().sheet.At(0, 29)[0] = 78;
  RunScript("GWS(0,0,100,100,600,450,128,1,1,1)\nGWP()");
  const Pixels got(Canvases().work);
  EXPECT_EQ(got.Get(639, 450).b, 77);
  EXPECT_EQ(got.Get(601, 479).b, 77);
  EXPECT_EQ(got.Get(600, 479).b, 0);
  EXPECT_EQ(got.Get(599, 450).b, 0);
  EXPECT_EQ(got.Get(639, 449).b, 0);
}

TEST_F(SceneCommands, GspsLoadsTheSheetAndRecordsItsName) {
  Pixels sheet(1280, 960, {3, 4, 5});
  // One odd pixel in the top right corner makes a mirrored or upside-down load fail.
  sheet.Set(1279, 0, {9, 8, 7});
  WritePicture("parts", sheet);
  RunScript("GSPS(parts)");
  EXPECT_STREQ(Live().sheetName, "parts");
  EXPECT_EQ(Pixels(Canvases().sheet), sheet);
}

}  // namespace
}  // namespace vok::test
