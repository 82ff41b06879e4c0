// The CG gallery: top page, character pages with their thumbnails and the
// event viewer's walk through the seen variants.
#include "screens/cg_gallery.h"

#include "gallery_fixture.h"

namespace vok::test {
namespace {

using screens::CgGallery;
using screens::EventViewer;

class CgGalleryTest : public ExtrasTest {
 protected:
  void SetUp() override {
    ExtrasTest::SetUp();
    Flat("cgmode01");
    Flat("cgmode02");
    std::vector<std::pair<int, Box>> top;
    for (int k = 1; k <= 6; ++k) top.push_back({10 * k, RowBox(k)});
    Map("cgmode03", top);
    std::vector<std::pair<int, Box>> slots;
    for (int s = 1; s <= 11; ++s) slots.push_back({10 * s, GridBox(s)});
    slots.push_back({120, kBackBox});
    Map("cgmask", slots);
    for (const char* code : {"miy", "aya", "yuk", "kan", "mak"})
      for (int k = 1; k <= 3; ++k) Flat(std::string("cg") + code + "0" + std::to_string(k));
  }
  void Seen(int event, int variant) { Sd().CgFlagTable[event * 10 + variant] = 1; }
  // A character page as shown: the page with the thumbnails of `shown`
  // slots, and the region `lit` lit from the highlight picture.
  Pixels Page(const std::string& code, std::initializer_list<int> shown, int lit = 255) {
    Pixels p = P("cg" + code + "01");
    for (int s : shown) p = Lit(p, P("cg" + code + "02"), P("cgmask"), 10 * s);
    if (lit != 255) p = Lit(p, P("cg" + code + "03"), P("cgmask"), lit);
    return p;
  }
  void Events(int n) {
    for (const char* v : {"a", "b", "c", "d"}) {
      char name[16];
      std::snprintf(name, sizeof name, "ev_%02d%s", n, v);
      Flat(name);
    }
  }
};

TEST_F(CgGalleryTest, ThirdButtonOpensTheEventsOfCharacterFourAndTheViewerComesBack) {
  Seen(45, 0);  // slot 1 of the third button's character
  Seen(2, 0);   // slot 2 of the first character only
  Events(45);
  HoverAt(2, RowBox(3));
  Pixels top, page, viewer, back, topAgain;
  ShotAt(6, top);
  ClickAt(10, RowBox(3));
  ShotAt(30, page);
  ClickAt(40, GridBox(1));
  ShotAt(60, viewer);
  RightAt(70);
  ShotAt(90, back);
  ClickAt(100, kBackBox);
  ShotAt(120, topAgain);
  ClickAt(130, RowBox(6));
  EXPECT_EQ(CgGallery(), 1);

  EXPECT_EQ(top, Lit(P("cgmode01"), P("cgmode02"), P("cgmode03"), 30));
  EXPECT_EQ(page, Page("mak", {1})) << page.FirstDifference(Page("mak", {1}));
  EXPECT_EQ(viewer, P("ev_45a"));
  EXPECT_EQ(back, Page("mak", {1}, 10));
  // The back box lies over the sixth top button.
  EXPECT_EQ(topAgain, Lit(P("cgmode01"), P("cgmode02"), P("cgmode03"), 60));
  ExpectCallerCanvasesBack();
  EXPECT_EQ(Pixels::Window(), background_);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(CgGalleryTest, TopButtonsFollowTheCharacterOrderOfTheSaveData) {
  EXPECT_EQ(screens::GalleryCharacterOfRegion(10), 0);
  EXPECT_EQ(screens::GalleryCharacterOfRegion(20), 1);
  EXPECT_EQ(screens::GalleryCharacterOfRegion(30), 4);
  EXPECT_EQ(screens::GalleryCharacterOfRegion(40), 2);
  EXPECT_EQ(screens::GalleryCharacterOfRegion(50), 3);
  EXPECT_EQ(screens::GalleryCharacterOfRegion(60), -1);
  // Each button shows its own character's slot 11.
  const struct {
    int button;
    const char* code;
    int event;
  } cases[] = {{1, "miy", 11}, {2, "aya", 22}, {3, "mak", 55}, {4, "yuk", 33}, {5, "kan", 44}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.code);
    SetUp();
    Seen(k.event, 0);
    Pixels page;
    ClickAt(10, RowBox(k.button));
    ShotAt(30, page);
    ClickAt(40, kBackBox);
    ClickAt(60, RowBox(6));
    EXPECT_EQ(CgGallery(), 1);
    EXPECT_EQ(page, Page(k.code, {11}));
  }
}

TEST_F(CgGalleryTest, HiddenThumbnailsNeitherLightNorOpen) {
  Seen(1, 1);  // only variant b of the first slot: still hidden
  Events(12);
  Pixels over, afterPress, overBack;
  ClickAt(10, RowBox(2));
  HoverAt(20, GridBox(1));
  ShotAt(30, over);
  ClickAt(40, GridBox(1));
  ShotAt(60, afterPress);
  HoverAt(70, kBackBox);
  ShotAt(80, overBack);
  ClickAt(90, kBackBox);
  ClickAt(110, RowBox(6));
  EXPECT_EQ(CgGallery(), 1);
  EXPECT_EQ(over, P("cgaya01"));
  EXPECT_EQ(afterPress, P("cgaya01"));
  EXPECT_EQ(overBack, Page("aya", {}, 120));
  EXPECT_TRUE(Reports().empty());  // no event picture was asked for
}

TEST_F(CgGalleryTest, ViewerShowsOnlySeenVariantsForwards) {
  Events(5);
  Seen(5, 0);
  Seen(5, 2);
  Pixels first, second;
  ShotAt(5, first);
  At(10, [] { Press(1, 1); });
  ShotAt(20, second);
  At(30, [] { Press(1, 1); });
  const uint32_t start = platform::TickCount();
  EXPECT_EQ(EventViewer(5), 1);
  EXPECT_LT(platform::TickCount() - start, 40u);
  EXPECT_EQ(first, P("ev_05a"));
  EXPECT_EQ(second, P("ev_05c"));
  ExpectCallerCanvasesBack();
  EXPECT_EQ(Pixels::Window(), background_);
  EXPECT_EQ(Pixels(Canvases().work), background_);
}

TEST_F(CgGalleryTest, RightPressEndsTheViewerAtOnce) {
  Events(7);
  for (int v = 0; v < 4; ++v) Seen(7, v);
  Pixels second;
  At(10, [] { Press(1, 1); });
  ShotAt(15, second);
  RightAt(20);
  const uint32_t start = platform::TickCount();
  EXPECT_EQ(EventViewer(7), 1);
  EXPECT_LT(platform::TickCount() - start, 25u);
  EXPECT_EQ(second, P("ev_07b"));
  EXPECT_EQ(Pixels::Window(), background_);
}

TEST_F(CgGalleryTest, EveryPageChangeTakesTheTimeOfTheTransitionStyle) {
  const struct {
    int style;
    uint32_t atLeast, below;
  } cases[] = {{2, 0, 20}, {1, 4 * 8 * 51, 4 * 8 * 53 + 20}, {0, 4 * 16 * 21, 4 * 16 * 23 + 20}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.style);
    SetUp();
    Sd().TransitionStyle = k.style;
    // Top page, a character page, the top page again and the way out:
    // four reveals.
    // A press waits in the latch until the page's loop takes it; each
    // comes after the previous one has been taken.
    ClickAt(1, RowBox(1));
    const uint32_t start = platform::TickCount();
    At(k.atLeast / 4 * 2 + 5, [] { Click(kBackBox.cx(), kBackBox.cy()); });
    At(k.atLeast / 4 * 3 + 10, [] { Click(RowBox(6).cx(), RowBox(6).cy()); });
    EXPECT_EQ(CgGallery(), 1);
    const uint32_t took = platform::TickCount() - start;
    EXPECT_GE(took, k.atLeast);
    EXPECT_LT(took, k.below);
  }
}

TEST_F(CgGalleryTest, ClosingEndsWithZeroWithoutATransitionFromEveryPage) {
  const struct {
    const char* where;
    int clicks;
  } cases[] = {{"top page", 0}, {"character page", 1}, {"viewer", 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.where);
    SetUp();
    Seen(3, 0);
    Events(3);
    if (k.clicks >= 1) ClickAt(10, RowBox(1));
    if (k.clicks >= 2) ClickAt(30, GridBox(3));
    QuitAt(60);
    const uint32_t start = platform::TickCount();
    EXPECT_EQ(CgGallery(), 0);
    EXPECT_LT(platform::TickCount() - start, 70u);
    ExpectCallerCanvasesBack();
    // What was up stays up: no closing transition.
    const Pixels shown = k.clicks == 0   ? P("cgmode01")
                         : k.clicks == 1 ? Page("miy", {3})
                                         : P("ev_03a");
    EXPECT_EQ(Pixels::Window(), shown);
  }
}

TEST_F(CgGalleryTest, NoMemoryForTheBackupsLeavesEveryCanvasAlone) {
  // The first or the second block missing; the viewer alone.
  for (int which : {0, 1, 2}) {
    SCOPED_TRACE(which);
    SetUp();
    platform::InjectAllocFailures(which == 1 ? 1 : 0, 1);
    EXPECT_EQ(which == 2 ? EventViewer(1) : CgGallery(), 0);
    platform::InjectAllocFailures(0, 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], "无法创建内存");
    EXPECT_EQ(Pixels(Canvases().screen), screen_);
    EXPECT_EQ(Pixels(Canvases().work), work_);
    ExpectCallerCanvasesBack();
  }
}

}  // namespace
}  // namespace vok::test
