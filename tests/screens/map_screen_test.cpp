// The map screen in-process: the places lit under the cursor and the value
// each writes, the counters, the animated figures and hidden doubles, the
// paging arrows and the pages that end the screen.
#include "screens/map_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/hot_spots.h"
#include "script/scene_fixture.h"

namespace vok::test {
namespace {

constexpr Bgr kPage{10, 20, 30}, kLit{200, 210, 220};

class MapScreenTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    sheet_ = Pixels::Pattern(7, 1280, 960);
    sheet_.Into(Canvases().sheet);
    chip1_ = Pixels::Pattern(11);
    chip2_ = Pixels::Pattern(12);
    WritePicture("chip_01", chip1_);
    WritePicture("chip_02", chip2_);
    state::Store().systemData.TransitionStyle = 2;
    for (int page = 1; page <= 5; ++page) WritePage(page, {});
    Live().mapWord = 1;
  }
  struct Region {
    int value;
    screens::MapRect rect;
  };
  // The page's pictures: a plain page, its lit twin and a region map with
  // the given regions and the arrows of the page.
  void WritePage(int page, std::vector<Region> regions) {
    if (page < 5) regions.push_back({255, {512, 384, 32, 64}});
    if (page > 1 && page < 5) regions.push_back({1, {96, 384, 32, 64}});
    Pixels map(640, 480);
    for (const Region& r : regions)
      map.Rect(r.rect.x, r.rect.y, r.rect.w, r.rect.h, {uint8_t(r.value), 0, 0});
    const std::string n = "map_0" + std::to_string(page);
    WritePicture(n + "a", Pixels(640, 480, kPage));
    WritePicture(n + "b", Pixels(640, 480, kLit));
    WritePicture(n + "c", map);
  }
  static void ClickAt(uint32_t ms, int x, int y) {
    At(ms, [x, y] { Click(x, y); });
  }
  static void QuitAt(uint32_t ms) {
    At(ms, [] { core::QuitRequested() = 1; });
  }
  void TearDown() override {
    core::QuitRequested() = 0;
    SceneTest::TearDown();
  }
  void Slot(int s, int present, int location, int page) {
    Live().mapTables[0][s] = present;
    Live().mapTables[1][s] = location;
    Live().mapTables[2][s] = page;
  }
  Pixels sheet_, chip1_, chip2_;
};

TEST_F(MapScreenTest, LightsAllRectanglesOfThePlaceAndWritesItsValue) {
  WritePage(1, {{20, {130, 129, 64, 61}},
                {20, {194, 129, 56, 158}},
                {20, {250, 96, 196, 33}},
                {20, {250, 129, 196, 158}}});
  At(5, [] { MoveCursor(140, 140); });
  Pixels shot;
  ShotAt(20, shot);
  ClickAt(30, 140, 140);
  R(9) = -1;
  EXPECT_EQ(screens::MapScreen(9), 1);
  EXPECT_EQ(R(9), 1);
  for (auto [x, y] : {std::pair{131, 130}, {200, 280}, {260, 100}, {440, 280}})
    EXPECT_EQ(shot.Get(x, y), kLit) << x << "," << y;
  for (auto [x, y] : {std::pair{100, 100}, {600, 50}, {260, 290}}) EXPECT_EQ(shot.Get(x, y), kPage);
}

TEST_F(MapScreenTest, TheRingWritesAValueOfItsOwnOnEachPage) {
  const int expected[4] = {22, 6, 8, 10};
  for (int page = 1; page <= 4; ++page) {
    SCOPED_TRACE(page);
    SetUp();
    state::Store().systemData.TransitionStyle = 2;
    WritePage(page, {{128, {96, 192, 32, 192}}, {128, {128, 352, 288, 32}}});
    Live().mapWord = page;
    Pixels shot;
    At(5, [] { MoveCursor(100, 200); });
    ShotAt(20, shot);
    ClickAt(30, 100, 200);
    EXPECT_EQ(screens::MapScreen(3), 1);
    EXPECT_EQ(R(3), expected[page - 1]);
    EXPECT_EQ(shot.Get(300, 360), kLit);  // the second rectangle lights with the first
    EXPECT_EQ(shot.Get(450, 300), kLit);  // and the third, though not in this map
    EXPECT_EQ(shot.Get(300, 300), kPage);
  }
}

TEST_F(MapScreenTest, CountersShowRegistersTwelveAndFour) {
  R(12) = 7;
  R(4) = 23;
  Pixels shot;
  ShotAt(10, shot);
  QuitAt(20);
  EXPECT_EQ(screens::MapScreen(1), 0);
  auto digitAt = [&](int x, int d) {
    for (int j = 0; j < 18; ++j)
      for (int i = 0; i < 13; ++i)
        if (!(shot.Get(x + i, 25 + j) == sheet_.Get(516 + 15 * d + i, 704 + j))) return false;
    return true;
  };
  EXPECT_EQ(shot.Get(510, 30), kPage);  // no tens digit for 7
  EXPECT_TRUE(digitAt(520, 7));
  EXPECT_TRUE(digitAt(553, 2));
  EXPECT_TRUE(digitAt(566, 3));
}

TEST_F(MapScreenTest, FiguresAnimateAndDoublesAmongTheFirstFiveAreHidden) {
  state::Store().systemData.MapMode = 1;
  Slot(1, 1, 0, 1);  // location 0 at (386, 0)
  Slot(3, 1, 0, 1);  // the same place: hidden
  Slot(5, 1, 1, 1);  // location 1 at (365, 111)
  Slot(6, 1, 1, 1);  // the same place, but slots 5 and 6 are not tested
  Slot(2, 1, 2, 2);  // another page
  Pixels early, late;
  ShotAt(50, early);
  ShotAt(160, late);
  QuitAt(170);
  EXPECT_EQ(screens::MapScreen(1), 0);
  EXPECT_EQ(Live().mapTables[0][3], 0);
  EXPECT_EQ(Live().mapTables[0][6], 1);
  // Slot 1: chip_01 row 120, frame 0, then frame 1.
  EXPECT_EQ(early.Get(386 + 5, 5), chip1_.Get(5, 125));
  EXPECT_EQ(late.Get(386 + 5, 5), chip1_.Get(64 + 5, 125));
  // Slot 6 drawn over slot 5: chip_02 row 240.
  EXPECT_EQ(early.Get(365 + 5, 111 + 5), chip2_.Get(5, 245));
  // Nothing of slot 2 on page 1.
  EXPECT_EQ(early.Get(205 + 5, 229 + 5), kPage);
}

TEST_F(MapScreenTest, WithMapModeZeroEveryFigureLooksAlike) {
  state::Store().systemData.MapMode = 0;
  Slot(0, 1, 0, 1);
  Slot(4, 1, 1, 1);
  Pixels shot;
  ShotAt(30, shot);
  QuitAt(40);
  EXPECT_EQ(screens::MapScreen(1), 0);
  EXPECT_EQ(shot.Get(386 + 7, 9), chip2_.Get(7, 129));
  EXPECT_EQ(shot.Get(365 + 7, 111 + 9), chip2_.Get(7, 129));
}

TEST_F(MapScreenTest, PagingIsKeptForTheNextVisitAndRightPressesDoNothing) {
  WritePage(3, {{170, {448, 128, 64, 96}}});
  Live().mapWord = 2;
  ClickAt(10, 520, 400);  // next page
  At(30, [] { core::Input().rightDown = 1; });
  ClickAt(50, 460, 140);
  EXPECT_EQ(screens::MapScreen(5), 1);
  EXPECT_EQ(Live().mapWord, 3);
  EXPECT_EQ(R(5), 19);
  EXPECT_EQ(core::Input().rightDown, 0);  // dropped on the way out
}

TEST_F(MapScreenTest, PagesOutsideOneToFiveEndTheScreen) {
  EXPECT_EQ(Live().mapWord, 1);
  for (int page : {0, 6, -1}) {
    Live().mapWord = page;
    EXPECT_EQ(screens::MapScreen(1), 0) << page;
  }
  // An arrow page 5's map offers towards a sixth page ends it as well.
  WritePage(5, {{255, {20, 20, 30, 30}}});
  Live().mapWord = 5;
  ClickAt(10, 30, 30);
  EXPECT_EQ(screens::MapScreen(1), 0);
  EXPECT_EQ(Live().mapWord, 6);
}

TEST_F(MapScreenTest, PressesOutsideAnyPlaceAreDropped) {
  WritePage(1, {{30, {194, 288, 318, 64}}});
  ClickAt(10, 5, 470);  // region 0
  At(20, [] { MoveCursor(200, 300); });
  Pixels shot;
  ShotAt(40, shot);
  ClickAt(50, 200, 300);
  R(2) = 99;
  EXPECT_EQ(screens::MapScreen(2), 1);
  EXPECT_EQ(R(2), 2);
  EXPECT_EQ(shot.Get(200, 300), kLit);
}

// A controller steps between the places of the page shown and its arrows:
// those the page's map has under their first rectangle's middle.
TEST_F(MapScreenTest, ThePlacesOfThePageAreItsHotSpotsWhileItIsShown) {
  WritePage(2, {{100, {448, 128, 64, 96}}, {140, {128, 288, 96, 64}}});
  WritePage(3, {{170, {448, 128, 64, 96}}});
  Live().mapWord = 2;
  std::vector<platform::HotSpot> page2, page3;
  At(10, [&] { page2 = platform::CurrentHotSpots(); });
  ClickAt(20, 520, 400);  // next page
  At(40, [&] { page3 = platform::CurrentHotSpots(); });
  ClickAt(50, 460, 140);
  EXPECT_EQ(screens::MapScreen(5), 1);
  auto xs = [](const std::vector<platform::HotSpot>& spots) {
    std::vector<int> out;
    for (const platform::HotSpot& s : spots) out.push_back(s.x);
    return out;
  };
  // The arrows back and on, then the places (110 and 132 are not in this map).
  EXPECT_EQ(xs(page2), (std::vector<int>{96, 512, 448, 128}));
  EXPECT_EQ(xs(page3), (std::vector<int>{96, 512, 448}));
  EXPECT_TRUE(platform::CurrentHotSpots().empty());
}

TEST_F(MapScreenTest, ThePageCrossFadesInWithOneMillisecondSteps) {
  state::Store().systemData.TransitionStyle = 0;
  Pixels during, after;
  ShotAt(6, during);
  ShotAt(40, after);
  QuitAt(50);
  EXPECT_EQ(screens::MapScreen(1), 0);
  const Bgr mid = during.Get(300, 300);
  EXPECT_GT(mid.r, 0);
  EXPECT_LT(mid.r, kPage.r);
  EXPECT_EQ(after.Get(300, 300), kPage);
}

}  // namespace
}  // namespace vok::test
