// Stepping between a screen's buttons: which button a D-pad push goes to
// from where the pointer is, and the buttons published by nested screens.
#include "platform/hot_spots.h"

#include <gtest/gtest.h>

#include <vector>

namespace vok::platform {
namespace {

// Three buttons stacked at x 200..299, a fourth to the right of the middle
// one, a fifth far off, low and to the left.
const std::vector<HotSpot> kSpots = {
    {200, 100, 100, 40},  // 0: centre (250, 120)
    {200, 200, 100, 40},  // 1: (250, 220)
    {200, 300, 100, 40},  // 2: (250, 320)
    {400, 190, 100, 40},  // 3: (450, 210)
    {10, 440, 20, 20},    // 4: (20, 450)
};

TEST(HotSpots, APushGoesToTheNearestButtonInItsCone) {
  struct Case {
    const char* name;
    int x, y;
    PadDirection d;
    int want;
  } const cases[] = {
      {"down from the first", 250, 120, PadDirection::Down, 1},
      {"down from the second", 230, 210, PadDirection::Down, 2},
      {"down from the last: nothing below in the cone", 250, 320, PadDirection::Down, -1},
      {"up from the last", 250, 320, PadDirection::Up, 1},
      {"right from the middle", 250, 220, PadDirection::Right, 3},
      {"left from the right-hand one: the one level with it", 450, 210, PadDirection::Left, 1},
      {"right from the last: the right-hand one is inside the cone", 250, 320, PadDirection::Right,
       3},
      {"up from the first: nothing", 250, 120, PadDirection::Up, -1},
      {"from no button, down: the first below", 250, 10, PadDirection::Down, 0},
      {"from no button, the cone empty: the nearest", 600, 470, PadDirection::Right, 3},
      {"left from the first: the far corner is outside the cone", 250, 120, PadDirection::Left, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(NextHotSpot(kSpots, k.x, k.y, k.d), k.want);
  }
}

TEST(HotSpots, OffAxisOffsetCountsAgainstANearerButton) {
  // From (0, 0) right: (100, 45) is nearer along the axis but far across
  // (100 + 90), (150, 0) straight ahead (150).
  const std::vector<HotSpot> spots = {{-10, -10, 20, 20}, {90, 35, 20, 20}, {140, -10, 20, 20}};
  EXPECT_EQ(NextHotSpot(spots, 0, 0, PadDirection::Right), 2);
  EXPECT_EQ(NextHotSpot({}, 0, 0, PadDirection::Right), -1);
}

TEST(HotSpots, NestedScreensGiveBackWhatWasPublishedBefore) {
  EXPECT_TRUE(CurrentHotSpots().empty());
  {
    const HotSpotScope outer(std::vector<HotSpot>{{1, 2, 3, 4}, {0, 0, 0, 9}});
    ASSERT_EQ(CurrentHotSpots().size(), 1u);  // the empty rectangle is left out
    {
      HotSpotScope inner(std::vector<HotSpot>{{5, 6, 7, 8}, {9, 9, 1, 1}});
      EXPECT_EQ(CurrentHotSpots().size(), 2u);
      inner.Replace({});
      EXPECT_TRUE(CurrentHotSpots().empty());
    }
    ASSERT_EQ(CurrentHotSpots().size(), 1u);
    EXPECT_EQ(CurrentHotSpots()[0].x, 1);
  }
  EXPECT_TRUE(CurrentHotSpots().empty());
}

}  // namespace
}  // namespace vok::platform
