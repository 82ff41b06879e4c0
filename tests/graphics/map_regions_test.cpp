// The regions of a hit map as the buttons a controller steps between:
// rectangles, shapes whose middle lies outside them, and the two values
// that name no region.
#include "graphics/map_regions.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/primitives.h"

namespace vok::graphics {
namespace {

struct MapCanvas {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(640 * 480 * 3, 255);
  Canvas c;
  MapCanvas() {
    c.pixels = bytes.data();
    c.width = 640;
    c.height = 480;
    c.stride = 640 * 3;
  }
  void Rect(int x, int y, int w, int h, uint8_t value) {
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) c.At(xx, yy)[0] = value;
  }
};

TEST(MapRegions, EachValueIsOneButtonWhoseCentreLiesInIt) {
  MapCanvas m;
  m.Rect(240, 215, 160, 30, 20);
  m.Rect(240, 175, 160, 30, 10);
  m.Rect(0, 0, 5, 5, 0);  // no region, as 255 is
  // An L: its bounding box's centre (59, 59) lies outside it.
  m.Rect(10, 10, 100, 10, 30);
  m.Rect(10, 10, 10, 100, 30);
  const std::vector<MapRegion> r = MapRegions(m.c);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].value, 10);
  EXPECT_EQ(r[0].spot.x, 240);
  EXPECT_EQ(r[0].spot.y, 175);
  EXPECT_EQ(r[0].spot.w, 160);
  EXPECT_EQ(r[0].spot.h, 30);
  EXPECT_EQ(r[1].value, 20);
  EXPECT_EQ(r[1].spot.y, 215);
  EXPECT_EQ(r[2].value, 30);
  const platform::HotSpot& l = r[2].spot;
  EXPECT_EQ(GetMaskValue(platform::HotSpotCentreX(l), platform::HotSpotCentreY(l), m.c), 30);
}

TEST(MapRegions, ACanvasOfAnotherSizeHasNone) {
  MapCanvas m;
  m.Rect(1, 1, 5, 5, 10);
  m.c.width = 320;
  EXPECT_TRUE(MapRegions(m.c).empty());
  Canvas none;
  EXPECT_TRUE(MapRegions(none).empty());
}

}  // namespace
}  // namespace vok::graphics
