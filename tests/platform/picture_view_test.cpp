// Placement of the 640x480 picture on a display, the way back from a
// display position to a picture pixel, and the conversion of surface rows.
#include "platform/picture_view.h"

#include <gtest/gtest.h>

#include <vector>

namespace vok::platform::view {
namespace {

TEST(PictureView, FitKeepsTheAspectAndCentres) {
  struct Case {
    int w, h;
    ViewRect want;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},        // the picture itself
      {1024, 768, {0, 0, 1024, 768}},      // 4:3, no bars
      {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
      {1280, 1024, {0, 32, 1280, 960}},    // bars above and below
      {1366, 768, {171, 0, 1024, 768}},    // odd bar width: the extra pixel goes right
      {320, 240, {0, 0, 320, 240}},        // smaller than the picture
      {641, 480, {0, 0, 640, 480}},        // one spare column, on the right
      {0, 768, {}},
      {1024, -1, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPicture(c.w, c.h), c.want) << c.w << "x" << c.h;
  }
}

TEST(PictureView, AWindowShowsTheLargestWholeScaleCentred) {
  struct Case {
    int w, h;
    ViewRect want;
    bool whole;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}, true},
      {1280, 960, {0, 0, 1280, 960}, true},
      {1300, 1000, {10, 20, 1280, 960}, true},    // the bars share the spare pixels
      {1919, 1440, {319, 240, 1280, 960}, true},  // one column short of 3x
      {1920, 1439, {320, 239, 1280, 960}, true},  // one line short of 3x
      {2000, 700, {680, 110, 640, 480}, true},    // wide and low: 1x
      {500, 480, {0, 52, 500, 375}, false},       // below 1x: shrunk to fit
      {0, 0, {}, false},
  };
  for (const Case& c : cases) {
    bool whole = !c.whole;
    EXPECT_EQ(ScaledPicture(c.w, c.h, &whole), c.want) << c.w << "x" << c.h;
    EXPECT_EQ(whole, c.whole) << c.w << "x" << c.h;
  }
}

TEST(PictureView, TheFirstScaleFitsEightyPercentOfTheDesktop) {
  struct Case {
    int w, h, scale;
  } cases[] = {
      {1024, 768, 1},  {1920, 1080, 1}, {2560, 1440, 2}, {3840, 2160, 3},
      {7680, 4320, 7}, {800, 600, 1},   {640, 480, 1},   {20000, 20000, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

// A click at the centre of a scaled picture pixel hits that pixel, for whole
// scales and for a window of another size.
TEST(PictureView, AClickAtTheCentreOfAScaledPixelHitsIt) {
  for (auto [w, h] : {std::pair{640, 480}, std::pair{1280, 960}, std::pair{1920, 1440},
                      std::pair{1000, 700}, std::pair{2050, 1000}}) {
    ViewRect r = ScaledPicture(w, h);
    for (auto [px, py] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{319, 240},
                          std::pair{639, 479}, std::pair{100, 400}, std::pair{638, 2}}) {
      // The centre of pixel (px, py) on the output.
      const int ox = r.x + static_cast<int>((2 * static_cast<int64_t>(px) + 1) * r.w / 1280);
      const int oy = r.y + static_cast<int>((2 * static_cast<int64_t>(py) + 1) * r.h / 960);
      EXPECT_EQ(OutputToPicture(r, ox, oy, false), (PicturePoint{px, py}))
          << w << "x" << h << " at " << px << "," << py;
    }
  }
}

TEST(PictureView, UnscaledPictureMapsOneToOneEvenOutside) {
  ViewRect r = UnscaledPicture();
  EXPECT_EQ(OutputToPicture(r, 0, 0, false), (PicturePoint{0, 0}));
  EXPECT_EQ(OutputToPicture(r, 639, 479, false), (PicturePoint{639, 479}));
  // A cursor beyond the client area keeps its distance from it.
  EXPECT_EQ(OutputToPicture(r, -5, -1, false), (PicturePoint{-5, -1}));
  EXPECT_EQ(OutputToPicture(r, 700, 500, false), (PicturePoint{700, 500}));
}

TEST(PictureView, ScaledPositionsMapBackToThePixelUnderThem) {
  // 1920x1080: the picture is 1440x1080 at x 240, 2.25 output pixels each.
  ViewRect r = FitPicture(1920, 1080);
  EXPECT_EQ(OutputToPicture(r, 240, 0, true), (PicturePoint{0, 0}));
  EXPECT_EQ(OutputToPicture(r, 242, 2, true), (PicturePoint{0, 0}));
  EXPECT_EQ(OutputToPicture(r, 243, 3, true), (PicturePoint{1, 1}));
  EXPECT_EQ(OutputToPicture(r, 1679, 1079, true), (PicturePoint{639, 479}));
  EXPECT_EQ(OutputToPicture(r, 960, 540, true), (PicturePoint{320, 240}));
  // On a bar the pointer is at the picture's nearest edge.
  EXPECT_EQ(OutputToPicture(r, 10, 540, true), (PicturePoint{0, 240}));
  EXPECT_EQ(OutputToPicture(r, 1919, 540, true), (PicturePoint{639, 240}));
  EXPECT_EQ(OutputToPicture(r, -30, -30, true), (PicturePoint{0, 0}));
  // Without clamping a bar lies outside the picture, left of column 0.
  EXPECT_LT(OutputToPicture(r, 239, 540, false).x, 0);
}

TEST(PictureView, EveryPictureColumnAndLineIsReachedInOrder) {
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1366, 768}, std::pair{800, 600},
                      std::pair{1280, 1024}, std::pair{320, 240}}) {
    ViewRect r = FitPicture(w, h);
    int last = -1;
    std::vector<bool> seen(kPictureWidth, false);
    for (int ox = r.x; ox < r.x + r.w; ++ox) {
      int px = OutputToPicture(r, ox, r.y, true).x;
      EXPECT_GE(px, last) << w << "x" << h << " at " << ox;
      last = px;
      seen[px] = true;
    }
    // Scaled up, every column has at least one output pixel.
    if (r.w >= kPictureWidth) {
      for (int x = 0; x < kPictureWidth; ++x) EXPECT_TRUE(seen[x]) << w << "x" << h << " " << x;
    }
    last = -1;
    for (int oy = r.y; oy < r.y + r.h; ++oy) {
      int py = OutputToPicture(r, r.x, oy, true).y;
      EXPECT_GE(py, last);
      EXPECT_LT(py, kPictureHeight);
      last = py;
    }
    if (r.h >= kPictureHeight) {
      EXPECT_EQ(last, kPictureHeight - 1);
    }
  }
}

TEST(PictureView, EmptyOutputMapsToTheOrigin) {
  EXPECT_EQ(OutputToPicture(ViewRect{}, 100, 100, true), (PicturePoint{0, 0}));
}

TEST(PictureView, SurfaceRowsBecomeTopDownXrgbPixels) {
  // 3x2 surface, bottom-up BGR: memory row 0 is the bottom line.
  const uint8_t surface[] = {
      // bottom line: (x0) B1 G2 R3, (x1) 4 5 6, (x2) 7 8 9
      1,
      2,
      3,
      4,
      5,
      6,
      7,
      8,
      9,
      // top line
      10,
      20,
      30,
      40,
      50,
      60,
      70,
      80,
      255,
  };
  // Pitch of 4 pixels: the spare pixel of each row must stay untouched.
  std::vector<uint32_t> out(8, 0xDEADBEEFu);
  SurfaceToXrgb(surface, 3, 2, reinterpret_cast<uint8_t*>(out.data()), 16);
  const std::vector<uint32_t> want = {0x001E140Au, 0x003C3228u, 0x00FF5046u, 0xDEADBEEFu,
                                      0x00030201u, 0x00060504u, 0x00090807u, 0xDEADBEEFu};
  EXPECT_EQ(out, want);
}

}  // namespace
}  // namespace vok::platform::view
