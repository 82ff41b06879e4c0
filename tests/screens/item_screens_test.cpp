// The item screen and the price editor in-process: the list of owned items,
// the hover description, picking and unpicking through the editor, the
// confirm button's rule, the system menu's answers and the editor's digits.
#include "screens/item_screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/hot_spots.h"
#include "platform/memory.h"
#include "resources/items.h"
#include "script/scene_fixture.h"
#include "script/screens_above.h"
#include "script/text_commands.h"

namespace vok::test {
namespace {

// A point inside list place k.
std::pair<int, int> PlacePoint(int k) {
  // Places run left to right in three columns, with rows 34 apart. Place 5 is column 2 of row 1,
  // which gives the point (418 + 90, 93 + 34 + 12) = (508, 139).
  static constexpr int kX[3] = {28, 223, 418};
  return {kX[k % 3] + 90, 93 + 34 * (k / 3) + 12};
}
constexpr std::pair<int, int> kOk{260, 222}, kCancel{360, 222}, kConfirm{320, 410}, kYes{288, 253};
int menuAnswer = 1;

// Runs the real screen against a patterned sheet, with clicks, shots and the quit request queued
// by time before the blocking call. Tests queue a late quit so that a screen which misses its way
// out still returns.
class ItemScreenTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    script::ResetTextCommands();
    script::Screens().systemMenu = [] { return menuAnswer; };
    menuAnswer = 1;
    CreateFonts();
    Live().fontSize = 24;
    Live().fontWeight = 8;
    std::memcpy(Live().faceName, graphics::kFaceHeiti, sizeof graphics::kFaceHeiti);
    sheet_ = Pixels::Pattern(7, 1280, 960);
    sheet_.Into(Canvases().sheet);
    Pixels::Pattern(3).Into(Canvases().background);
    Pixels::Pattern(1).Into(Canvases().screen);
    // A marker that is no item number, so a test can tell a word the screen never wrote from a
    // stored pick.
    for (int& w : Live().itemCommandWords) w = -7;
  }
  void TearDown() override {
    // Many tests end their screen by asking to quit; the request must not carry over into the next
    // one.
    core::QuitRequested() = 0;
    SceneTest::TearDown();
  }
  // Gives each item its default price as well, so a test that wants another price has to set it
  // after this call. The list shows owned items by ascending number, so places follow that order.
  void Own(std::initializer_list<int> items) {
    for (int i : items) {
      Live().itemOwned[i] = 1;
      Live().itemWords[i] = resources::Items()[i].defaultPrice;
    }
  }
  static void ClickAt(uint32_t ms, std::pair<int, int> p) {
    At(ms, [p] { Click(p.first, p.second); });
  }
  static void MoveAt(uint32_t ms, std::pair<int, int> p) {
    At(ms, [p] { MoveCursor(p.first, p.second); });
  }
  static void QuitAt(uint32_t ms) {
    At(ms, [] { core::QuitRequested() = 1; });
  }
  // Clicks at the middle of hot spot k of those published at `ms`, as a
  // controller's A after its steps would.
  static void ClickSpotAt(uint32_t ms, size_t k) {
    // The spots are read when the click happens and not when it is queued, because the set changes
    // as the editor or the yes/no panel opens.
    At(ms, [k] {
      const std::vector<platform::HotSpot> spots = platform::CurrentHotSpots();
      ASSERT_LT(k, spots.size());
      const int x = platform::HotSpotCentreX(spots[k]), y = platform::HotSpotCentreY(spots[k]);
      MoveCursor(x, y);
      Click(x, y);
    });
  }
  // Digits are 13x18 pixels, 15 apart on the sheet from (516, 704), so digit 3 is cut from x 561.
  // Every pixel has to match.
  bool ShowsDigit(const Pixels& shot, int x, int y, int d) {
    for (int j = 0; j < 18; ++j)
      for (int i = 0; i < 13; ++i)
        if (!(shot.Get(x + i, y + j) == sheet_.Get(516 + 15 * d + i, 704 + j))) return false;
    return true;
  }
  // Pixels of the rectangle that differ between two shots.
  static int Changed(const Pixels& a, const Pixels& b, int x, int y, int w, int h) {
    // Returns a count, so that callers can ask for some change or for none at all.
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) n += !(a.Get(i, j) == b.Get(i, j));
    return n;
  }
  Pixels sheet_;
};

TEST_F(ItemScreenTest, HoverShowsDescriptionPriceAndStampAndMovingAwayClearsThem) {
  Own({1, 4, 18});
  // Replaces the default price, so that 4321 in register 999 can only come from this item's own
  // word.
  Live().itemWords[18] = 4321;
  Pixels before, over, away;
  ShotAt(10, before);
  MoveAt(20, PlacePoint(2));  // item 18
  ShotAt(40, over);
  MoveAt(50, {5, 470});
  ShotAt(70, away);
  ClickAt(80, kConfirm);  // three of five picks: the button stays disabled
  QuitAt(120);
  EXPECT_EQ(screens::ItemScreen(0), 0);
  // Three items are owned and none is picked yet.
  EXPECT_TRUE(ShowsDigit(before, 564, 324, 3));
  EXPECT_EQ(Live().registers[999], 4321);
  EXPECT_GT(Changed(before, over, 46, 322, 300, 16), 0);  // first line
  EXPECT_GT(Changed(before, over, 46, 340, 200, 16), 0);  // second line
  EXPECT_GT(Changed(before, over, 46, 357, 150, 16), 0);  // the price
  int sx = 0, sy = 0;
  ASSERT_TRUE(screens::StampSheetPosition(9, sx, sy));
  EXPECT_EQ(sx, 616);
  EXPECT_EQ(sy, 787);
  int stamp = 0;
  for (int j = 0; j < 19; ++j)
    for (int i = 0; i < 48; ++i) stamp += over.Get(434 + i, 338 + j) == sheet_.Get(sx + i, sy + j);
  // More than half of the 912 pixels must match, which leaves room for parts of the stamp that do
  // not come out as on the sheet.
  EXPECT_GT(stamp, 48 * 19 / 2);
  // After the cursor leaves, the text area must equal the first shot exactly, with no remains of
  // the description.
  EXPECT_EQ(Changed(before, away, 27, 317, 390, 64), 0);
  EXPECT_EQ(Changed(before, away, 434, 338, 48, 19), 0);
  for (int w : Live().itemCommandWords) EXPECT_EQ(w, -7);
}

TEST_F(ItemScreenTest, PicksGoThroughTheEditorAndConfirmStoresThemInPickOrder) {
  Own({0, 2, 5, 7, 11, 20, 29});  // places 0..6
  uint32_t t = 10;
  // These places hold items 5, 0, 11, 2 and 7, picked in that order. Each pick opens the price
  // editor and counts once OK is pressed there.
  for (int place : {2, 0, 4, 1, 3}) {
    ClickAt(t, PlacePoint(place));
    ClickAt(t + 20, kOk);
    t += 40;
  }
  Pixels five;
  ShotAt(t, five);
  ClickAt(t + 10, PlacePoint(5));  // a sixth: nothing happens
  ClickAt(t + 30, kOk);            // no editor to take it
  ClickAt(t + 50, PlacePoint(3));  // unpick item 7
  ClickAt(t + 70, PlacePoint(6));  // now room for item 29
  ClickAt(t + 90, kOk);
  ClickAt(t + 110, kConfirm);
  ClickAt(t + 130, kYes);
  QuitAt(t + 400);
  EXPECT_EQ(screens::ItemScreen(0), 1);
  // Item 7 was unpicked and 29 took the freed fifth slot, so the order is that of picking and not
  // of item number.
  const int expected[5] = {5, 0, 11, 2, 29};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Live().itemCommandWords[k], expected[k]) << k;
  EXPECT_TRUE(ShowsDigit(five, 564, 324, 0));
  // Item 20 was the refused sixth pick, so its price must not have been touched.
  EXPECT_EQ(Live().itemWords[20], resources::Items()[20].defaultPrice);
}

TEST_F(ItemScreenTest, AllowFewerEnablesTheButtonAndEmptyPicksStoreNoItem) {
  Own({3, 4});
  ClickAt(10, PlacePoint(1));
  ClickAt(30, kOk);
  ClickAt(50, kConfirm);
  // Answering no returns to the list with the pick kept, so the button can be pressed again.
  ClickAt(70, {350, 253});  // no
  ClickAt(90, kConfirm);
  ClickAt(110, kYes);
  QuitAt(300);
  EXPECT_EQ(screens::ItemScreen(1), 1);
  EXPECT_EQ(Live().itemCommandWords[0], 4);
  for (int k = 1; k < 5; ++k) EXPECT_EQ(Live().itemCommandWords[k], screens::kNoPick);
}

// The screen, the price editor and the yes/no panel worked through their
// hot spots alone: the places and then the confirm button; the editor's
// up arrows, down arrows, OK and cancel.
TEST_F(ItemScreenTest, TheHotSpotsAreThePlacesTheEditorsArrowsAndTheButtons) {
  Own({3, 4});
  Live().itemWords[4] = 25;
  // With two items owned, spots 0 and 1 are the places and spot 2 is the confirm button. In the
  // editor 0 to 7 are the up arrows, 8 to 15 the down arrows, 16 OK and 17 cancel.
  ClickSpotAt(10, 1);   // place 1: item 4
  ClickSpotAt(30, 0);   // digit 0 up
  ClickSpotAt(40, 15);  // digit 7 down
  ClickSpotAt(50, 16);  // OK
  ClickSpotAt(70, 2);   // confirm
  ClickSpotAt(90, 0);   // yes
  QuitAt(300);
  EXPECT_EQ(screens::ItemScreen(1), 1);
  EXPECT_EQ(Live().itemCommandWords[0], 4);
  // Digit 0 is the leftmost of eight: 25 becomes 10,000,025 with its up arrow, and the last
  // digit's down arrow makes that 10,000,024.
  EXPECT_EQ(Live().itemWords[4], 10000024);

  // Cancel, the last, keeps the price.
  SetUp();
  Own({3, 4});
  Live().itemWords[3] = 9;
  ClickSpotAt(10, 0);
  ClickSpotAt(30, 0);
  ClickSpotAt(50, 17);
  QuitAt(100);
  screens::ItemScreen(1);
  EXPECT_EQ(Live().itemWords[3], 9);
  // The screen withdraws its spots when it ends, so none stay behind for whatever comes next.
  EXPECT_TRUE(platform::CurrentHotSpots().empty());
}

TEST_F(ItemScreenTest, TheSystemMenuAnswersEndOrContinueTheScreen) {
  struct Case {
    int answer, result;
    bool runsOn;
  };
  for (Case c : {Case{0, 0, false}, Case{255, 1, false}, Case{1, 0, true}}) {
    SCOPED_TRACE(c.answer);
    SetUp();
    Own({1});
    menuAnswer = c.answer;
    At(10, [] { core::Input().rightDown = 1; });
    QuitAt(200);
    const uint32_t start = platform::TickCount();
    EXPECT_EQ(screens::ItemScreen(1), c.result);
    // Answers 0 and 1 both lead to result 0, so the elapsed time is what tells an immediate end
    // from running on until the quit at 200 ms.
    EXPECT_EQ(platform::TickCount() - start >= 200, c.runsOn);
    // Even the menu answer that gives result 1 stores no picks.
    EXPECT_EQ(Live().itemCommandWords[0], -7);
  }
}

TEST_F(ItemScreenTest, PricesSetInTheEditorStayWhenThePickIsRemoved) {
  Own({6});
  Live().itemWords[6] = 9;
  ClickAt(10, PlacePoint(0));
  ClickAt(30, {216, 162});  // digit 0 up: 10,000,009
  ClickAt(50, kOk);
  // Clicking a picked place removes the pick without opening the editor, and the new price stays
  // with the item.
  ClickAt(70, PlacePoint(0));  // unpick
  QuitAt(100);
  EXPECT_EQ(screens::ItemScreen(0), 0);
  EXPECT_EQ(Live().itemWords[6], 10000009);
}

TEST_F(ItemScreenTest, TheFontOfTheMessageWindowIsPutBack) {
  Own({1});
  Live().charStep = 24;
  // Read before the screen runs, since the screen may change the font metrics while it draws its
  // own text.
  const int32_t height = Live().fontHeight, descent = Live().fontDescent;
  QuitAt(20);
  EXPECT_EQ(screens::ItemScreen(0), 0);
  EXPECT_EQ(Live().charStep, 24);
  EXPECT_EQ(Live().fontHeight, height);
  EXPECT_EQ(Live().fontDescent, descent);
}

TEST_F(ItemScreenTest, NoMemoryIsReportedAndEndsTheScreen) {
  Own({1});
  platform::InjectAllocFailures(0, 1);
  EXPECT_EQ(screens::ItemScreen(0), 0);
  ASSERT_FALSE(Reports().empty());
  // Result 0 is also what a quit gives, so the report is what identifies the failure.
  EXPECT_EQ(Reports().back(), "无法创建内存");
}

// Adds nothing to the fixture; it only groups the editor's tests under a name of their own.
class PriceEditorTest : public ItemScreenTest {};

TEST_F(PriceEditorTest, ArrowsMoveDigitsWithinZeroToNine) {
  struct Case {
    int32_t price;
    std::vector<std::pair<int, int>> presses;  // before the OK press
    int32_t expected;
  };
  const std::pair<int, int> up7{398, 162}, down0{219, 197}, up6{366, 162}, down1{250, 197};
  // There is no carry or borrow: a 9 stays 9 going up and a 0 stays 0 going down. Two presses on
  // the tens turn 9 into 29, and lowering the first two digits of 12345678 gives 01345678.
  const Case cases[] = {
      {9, {up7}, 9},
      {9, {down0}, 9},
      {9, {up6, up6}, 29},
      {12345678, {down0, down1}, 1345678},
      {99999999, {up7, up7}, 99999999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    SetUp();
    Live().itemWords[4] = c.price;
    uint32_t t = 10;
    for (auto p : c.presses) {
      ClickAt(t, p);
      t += 10;
    }
    ClickAt(t, kOk);
    // If OK were not taken, this would end the editor with 255 and fail the test instead of
    // hanging it.
    QuitAt(t + 100);
    EXPECT_EQ(screens::PriceEditor(4), 0);
    EXPECT_EQ(Live().itemWords[4], c.expected);
  }
}

TEST_F(PriceEditorTest, ZeroKeepsOkUnlitAndCancelPutsTheOldPriceBack) {
  Live().itemWords[2] = 3;
  // The editor draws over its caller's picture, so both canvases are kept here for comparison
  // after it closes.
  const Pixels screen(Canvases().screen), work(Canvases().work);
  ClickAt(10, {398, 197});
  ClickAt(20, {398, 197});
  ClickAt(30, {398, 197});  // 0
  Pixels zero;
  MoveAt(40, kOk);
  ShotAt(50, zero);
  ClickAt(60, kOk);  // ignored
  int32_t priceAtZero = -1;
  // Reads the price between the ignored OK and the cancel, which shows that the editor writes each
  // change straight into the item's word and that cancel has to undo it.
  At(70, [&] { priceAtZero = Live().itemWords[2]; });
  ClickAt(80, kCancel);
  QuitAt(300);
  EXPECT_EQ(screens::PriceEditor(2), 1);
  EXPECT_EQ(priceAtZero, 0);
  EXPECT_EQ(Live().itemWords[2], 3);
  EXPECT_FALSE(zero.Get(250, 220) == sheet_.Get(591 + 6, 659 + 8));
  EXPECT_TRUE(Pixels(Canvases().screen) == screen);
  EXPECT_TRUE(Pixels(Canvases().work) == work);
}

TEST_F(PriceEditorTest, ClosingAnswers255AndNoMemoryAnswersZero) {
  Live().itemWords[1] = 5;
  QuitAt(10);
  EXPECT_EQ(screens::PriceEditor(1), 255);
  // Without this the second call would end as closing before it could show the memory failure.
  core::QuitRequested() = 0;
  // Lets the first allocation succeed and fails the second.
  platform::InjectAllocFailures(1, 1);
  EXPECT_EQ(screens::PriceEditor(1), 0);
  EXPECT_EQ(Live().itemWords[1], 5);
  EXPECT_EQ(Reports().back(), "无法创建内存");
}

}  // namespace
}  // namespace vok::test
