// The save and load pages: what they show, the details of the slot under
// the cursor, saving and loading after the confirmation.
#include "screens/save_pages.h"

#include <filesystem>
#include <fstream>

#include "formats/text.h"
#include "resources/builtin.h"
#include "save/save_file.h"
#include "screens/item_screens.h"
#include "script/restore_fixture.h"
#include "script/shown_language.h"

namespace vok::test {
namespace {

using state::Store;

// Every piece of the test sheet is one flat colour, so a single pixel read from a shot tells which
// piece was drawn there.
constexpr Bgr kOrnament{10, 20, 30}, kSaveTitle{11, 21, 31}, kLoadTitle{12, 22, 32};
constexpr Bgr kPanel{13, 23, 33}, kBox{40, 40, 40}, kChosen{14, 24, 34};
constexpr Bgr kPanelPiece{0, 200, 0};
// The blue part carries the digit: 7 gives {140, 100, 50} and 0 gives {0, 100, 50}. Green stays at
// 100, so a digit cell is not taken for text by Bright().
Bgr Digit(int d) { return {uint8_t(d * 20), 100, 50}; }

// A failed conversion is reported as a test failure but does not stop the test; the caller then
// compares against whatever was converted.
std::string Cp936(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(formats::FromUtf8(formats::CodePage::Cp936, utf8, out));
  return out;
}

class SavePages : public RestoreTest {
 protected:
  void SetUp() override {
    RestoreTest::SetUp();
    Pixels sheet = Sheet();
    // Paints one flat piece and then gives its bottom-left pixel a colour that no piece uses. A
    // copy that treats that pixel's colour as transparent leaves out this one pixel and keeps the
    // rest of the piece.
    auto piece = [&sheet](int x, int y, int w, int h, Bgr c) {
      sheet.Rect(x, y, w, h, c);
      sheet.Set(x, y + h - 1, {9, 9, 9});  // the key pixel
    };
    piece(368, 259, 145, 32, kOrnament);
    piece(0, 259, 96, 32, kSaveTitle);
    piece(0, 291, 96, 32, kLoadTitle);
    piece(840, 378, 390, 64, kPanel);
    piece(277, 611, 194, 64, kBox);
    piece(277, 547, 194, 64, kChosen);
    piece(519, 611, 162, 48, kPanelPiece);
    // The digits lie 15 pixels apart and are 13 wide, so digit 3 covers x 561 to 573. They are
    // painted without a key pixel.
    for (int d = 0; d < 10; ++d) sheet.Rect(516 + 15 * d, 704, 13, 18, Digit(d));
    sheet.Into(Canvases().sheet);
    background_ = Pixels::Pattern(8);
    background_.Into(Canvases().background);
    // Step and size 24 differ from what the pages use while open (step 14 or 16, size 13), so a
    // value that is not put back on closing shows up in the tests.
    Live().charStep = 24;
    Live().fontSize = 24;
    Live().fontWeight = 4;
    Name(Live().faceName, graphics::kFaceHeiti);
  }
  // Bright (text) pixels in the rectangle.
  static int Bright(const Pixels& p, int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        // All three channels must be above 150. Each of the piece colours has at least one channel
        // below that, so over a piece this counts the white text alone.
        const Bgr c = p.Get(i, j);
        if (c.b > 150 && c.g > 150 && c.r > 150) ++n;
      }
    return n;
  }
  static void RightPress() { core::Input().rightDown = 1; }
  static void ClickSlot(int s) {
    // The point lies well inside the 194 by 64 box. Slot 4 has its corner at (125, 325), so the
    // click lands at (275, 355).
    const screens::SlotBox b = screens::SlotBoxOf(s);
    Click(b.x + 150, b.y + 30);
  }
  // Yes and No are fixed points on the confirmation panel, so these clicks mean something only
  // after a slot was clicked and the panel is up.
  static void ClickYes() { Click(288, 253); }
  static void ClickNo() { Click(353, 253); }
  Pixels background_;
};

TEST(SlotTexts, FullWidthDigitsWithoutLeadingZeros) {
  // The third and the last value are not shown. Here month and day are both 3; the second time,
  // {2003, 12, 1, 31, ...}, proves that the day is the fourth value and not the third. Its minute
  // 0 still shows as one digit.
  const state::SaveTime t{2003, 3, 1, 3, 9, 5, 7, 250};
  EXPECT_EQ(screens::SlotDateText(t), Cp936("３月３日"));
  EXPECT_EQ(screens::SlotTimeText(t), Cp936("９时５分７秒"));
  const state::SaveTime u{2003, 12, 1, 31, 23, 0, 59, 0};
  EXPECT_EQ(screens::SlotDateText(u), Cp936("１２月３１日"));
  EXPECT_EQ(screens::SlotTimeText(u), Cp936("２３时０分５９秒"));
  EXPECT_EQ(screens::FullWidthNumber(64), Cp936("６４"));
}

// The slot boxes and the item screen's price line in a translation: its
// rows with the numbers in order, in the code page as message text shows
// it; the game's own rows without one.
TEST(SlotTexts, ATranslationOfTheScreensShowsInTheSlotBoxes) {
  const std::string dir = ::testing::TempDir() + "/slot-texts-lang";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/en.po")
      << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  // The time row is left out on purpose, to see the fallback to the game's own text. The
  // translations are plain ASCII, while the expected texts are full width: "%s/%s" with １２ and ３１
  // becomes １２／３１, and the space in "No data" widens too.
  std::ofstream(dir + "/vok-screens.en.po")
      << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "msgctxt \"save pages\"\nmsgid \"%s月%s日\"\nmsgstr \"%s/%s\"\n\n"
         "msgctxt \"save pages\"\nmsgid \"无存档数据\"\nmsgstr \"No data\"\n\n"
         "msgctxt \"item screen\"\nmsgid \"R999００円\"\nmsgstr \"R999 00 yen\"\n";
  const std::vector<std::string> date = {Cp936("１２"), Cp936("３１")};
  const std::vector<std::string> time = {Cp936("９"), Cp936("５"), Cp936("７")};
  struct Case {
    const char* language;
    std::string date, time, empty, price;
  } const cases[] = {
      {"", Cp936("１２月３１日"), Cp936("９时５分７秒"), Cp936("无存档数据"), Cp936("R999００円")},
      {"en", Cp936("１２／３１"), Cp936("９时５分７秒"), Cp936("Ｎｏ　ｄａｔａ"),
       Cp936("R999　００　ｙｅｎ")},  // the register display kept
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.language);
    std::vector<std::string> errors;
    // An empty language selects the game's own rows although the translation files are there.
    // Neither choice may report an error.
    script::SetUpTranslations(dir, {"en"}, k.language, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(screens::ShownSlotText(0, date), k.date);
    EXPECT_EQ(screens::ShownSlotText(1, time), k.time);  // untranslated: the game's own
    EXPECT_EQ(screens::ShownSlotText(2, {}), k.empty);
    EXPECT_EQ(screens::ShownPriceText(), k.price);
  }
  // The loop ends with "en" selected, and that choice outlives this test. Without the reset, later
  // tests that compare slot texts would see the translation.
  script::ResetTranslations();
  std::filesystem::remove_all(dir);
}

TEST(SlotTexts, BoxesInTwoColumns) {
  const int xs[] = {125, 125, 125, 125, 125, 321, 321, 321, 321, 321};
  const int ys[] = {121, 189, 257, 325, 393, 121, 189, 257, 325, 393};
  // Slots count from 1, down the left column and then down the right. Rows are 68 pixels apart and
  // columns 196, so slot 7 is the second box on the right, at (321, 189).
  for (int s = 1; s <= 10; ++s) {
    EXPECT_EQ(screens::SlotBoxOf(s).x, xs[s - 1]) << s;
    EXPECT_EQ(screens::SlotBoxOf(s).y, ys[s - 1]) << s;
  }
}

TEST_F(SavePages, PageShowsItsPiecesAndEverySlotsState) {
  // The array is indexed by slot number, so entry 2 is slot 2. One used slot lies in each column,
  // one with single digits and one with double digits; the other eight must show the text for an
  // empty slot.
  Store().slots[2].inUse = 1;
  Store().slots[2].saveTime = {2000, 3, 5, 3, 9, 5, 7, 0};
  Store().slots[7].inUse = 1;
  Store().slots[7].saveTime = {2000, 11, 5, 30, 21, 45, 17, 0};
  // Both passes run on the same fixture without a new SetUp, so the second also depends on the
  // first page having put the step and font back.
  for (bool load : {false, true}) {
    Pixels shot, box2;
    int32_t stepWhileOpen = 0;
    // Input and shots are queued with their times first and take effect while the page call below
    // is running. A page with no closing event queued would have nothing to end it.
    ShotAt(5, shot);
    int32_t heightWhileOpen = 0;
    At(6, [&stepWhileOpen, &heightWhileOpen] {
      stepWhileOpen = state::Store().live.charStep;
      heightWhileOpen = state::Store().live.fontHeight;
    });
    // Slot 2's box as it should read, drawn in the page font on a scratch
    // canvas: "３月３日" from (x + 9, y + 10), "９时５分７秒" from (x + 9, y + 35).
    At(7, [&box2] {
      const screens::SlotBox b = screens::SlotBoxOf(2);
      // This has to run while the page is open, because the page font is gone afterwards. It comes
      // after the shot at 5, so drawing over the overlay canvas cannot change the shot. The kBox
      // fill puts the same colour behind the glyphs as in the real box.
      Pixels page(640, 480, kBox);
      page.Into(Canvases().overlay);
      graphics::DrawTextLine(Canvases().overlay, b.x + 9, b.y + 10, graphics::kWhite,
                             Cp936("３月３日"));
      graphics::DrawTextLine(Canvases().overlay, b.x + 9, b.y + 35, graphics::kWhite,
                             Cp936("９时５分７秒"));
      box2 = Pixels(Canvases().overlay);
    });
    At(10, RightPress);
    EXPECT_EQ(load ? screens::LoadPage(screens::kTitlePageCharStep) : screens::SavePage(),
              screens::kPageClosed);
    EXPECT_EQ(stepWhileOpen, load ? 16 : 14);
    EXPECT_EQ(Live().charStep, 24);  // put back
    // The page font while open, the message font of the record afterwards.
    auto em = [](int size) {
      const int points = static_cast<int>(size / state::Store().live.FontScale);
      return platform::MulDiv(points, platform::kDotsPerInch, 72);
    };
    EXPECT_EQ(heightWhileOpen, em(13));
    EXPECT_EQ(Live().fontHeight, em(24));
    // The font record alone is not enough: the fonts selected on both canvases must be the message
    // font again.
    EXPECT_EQ(platform::GetTextMetrics(*Canvases().screen.font).height, em(24));
    EXPECT_EQ(platform::GetTextMetrics(*Canvases().work.font).height, em(24));

    // Multiplying by 128 and shifting by 8 halves a channel and rounds down, so 201 becomes 100.
    auto darkened = [this](int x, int y) {
      Bgr c = background_.Get(x, y);
      return Bgr{uint8_t((c.b * 128) >> 8), uint8_t((c.g * 128) >> 8), uint8_t((c.r * 128) >> 8)};
    };
    EXPECT_EQ(shot.Get(10, 10), darkened(10, 10));
    EXPECT_EQ(shot.Get(600, 470), darkened(600, 470));
    EXPECT_EQ(shot.Get(130, 25), kOrnament);
    EXPECT_EQ(shot.Get(510, 50), kOrnament);
    EXPECT_EQ(shot.Get(300, 30), load ? kLoadTitle : kSaveTitle);
    EXPECT_EQ(shot.Get(500, 100), kPanel);
    const screens::SlotBox b2 = screens::SlotBoxOf(2);
    int differing = 0;
    // The left column and the bottom row are left out, since the box's key pixel sits at their
    // corner and may show the page behind it.
    for (int y = b2.y; y < b2.y + 63; ++y)
      for (int x = b2.x + 1; x < b2.x + 194; ++x) differing += !(shot.Get(x, y) == box2.Get(x, y));
    EXPECT_EQ(differing, 0);
    for (int s = 1; s <= 10; ++s) {
      const screens::SlotBox b = screens::SlotBoxOf(s);
      EXPECT_EQ(shot.Get(b.x + 190, b.y + 5), kBox) << s;
      const bool used = s == 2 || s == 7;
      // Two lines from y + 10 and y + 35, or one from y + 20.
      EXPECT_EQ(Bright(shot, b.x + 9, b.y + 40, 150, 20) > 0, used) << s;
      // Both layouts put text in this band: the single line starts at its top, and the first of
      // two lines reaches into it. The band from y + 40 tested above is what tells a used slot
      // from an empty one.
      EXPECT_GT(Bright(shot, b.x + 9, b.y + 20, 150, 15), 0) << s;
      // The right edge of the box stays free of text, even for slot 7 with its two-digit values.
      EXPECT_EQ(Bright(shot, b.x + 170, b.y, 24, 64), 0) << s;
    }
  }
}

TEST_F(SavePages, DetailsOfTheSlotStrictlyUnderTheCursor) {
  struct Case {
    int32_t r11, r1;
    int x, y;  // the cursor
    bool filled;
    int tens11, units11, tens1, units1;  // -1: the panel shows through
  };
  const screens::SlotBox b = screens::SlotBoxOf(3);
  // The cases cover both rules. The cursor counts from x + 1 to x + 193 and from y + 1 to y + 63,
  // while x itself or y + 64 shows nothing. Numbers are held between 0 and 99, so -5 shows 0 and
  // 150 shows 99, and a leading zero is left blank.
  for (Case c : {Case{7, 12, b.x + 1, b.y + 1, true, -1, 7, 1, 2},
                 Case{12, 0, b.x + 193, b.y + 63, true, 1, 2, -1, 0},
                 Case{7, 12, b.x, b.y + 30, false, -1, -1, -1, -1},
                 Case{7, 12, b.x + 100, b.y + 64, false, -1, -1, -1, -1},
                 Case{-5, 150, b.x + 100, b.y + 30, true, -1, 0, 9, 9}}) {
    SetUp();
    // The slot is not marked as used here, and its details are still expected under the cursor.
    state::SceneState& slot = Store().slots[3];
    slot.registers[11] = c.r11;
    slot.registers[1] = c.r1;
    Name(slot.caption, Cp936("第三章"));
    Pixels shot;
    At(2, [c] { MoveCursor(c.x, c.y); });
    ShotAt(5, shot);
    At(10, RightPress);
    EXPECT_EQ(screens::SavePage(), screens::kPageClosed);
    auto cell = [](int d) { return d < 0 ? kPanel : Digit(d); };
    EXPECT_EQ(shot.Get(135, 70), cell(c.tens11)) << c.x << "," << c.y;
    EXPECT_EQ(shot.Get(148, 70), cell(c.units11)) << c.x << "," << c.y;
    EXPECT_EQ(shot.Get(185, 70), cell(c.tens1)) << c.x << "," << c.y;
    EXPECT_EQ(shot.Get(198, 70), cell(c.units1)) << c.x << "," << c.y;
    EXPECT_EQ(Bright(shot, 235, 91, 80, 20) > 0, c.filled) << c.x << "," << c.y;
  }
}

class SavingPage : public SavePages {
 protected:
  void SetUp() override {
    SavePages::SetUp();
    ASSERT_EQ(save::LoadSaveFile(), 1);
    Reports().clear();
    // The register is set before the checkpoint because the pages save the checkpoint and not the
    // live state. In the other order, 42 would be missing from the saved slot.
    R(1) = 42;
    save::TakeCheckpoint();
  }
  // Reads the save file back and parses it, so a test can tell what was written from what merely
  // changed in memory.
  static state::SceneState OnDisk(int s) {
    state::SystemData sd;
    static state::SceneState slots[state::kSlotCount];
    std::string image = ReadAll("Save.sav");
    EXPECT_TRUE(save::ParseSaveImage(image, resources::Settings().saveKey, sd, slots));
    return slots[s];
  }
};

TEST_F(SavingPage, YesSavesIntoTheClickedSlotAndTheBoxShowsIt) {
  Pixels during, after;
  At(10, [] { ClickSlot(4); });
  ShotAt(20, during);
  At(30, ClickYes);
  ShotAt(40, after);
  At(50, RightPress);
  EXPECT_EQ(screens::SavePage(), screens::kPageClosed);
  const screens::SlotBox b = screens::SlotBoxOf(4);
  // The panel shows over the darkened page with the chosen box; afterwards
  // the box is the normal one again, with the new save's two lines.
  EXPECT_EQ(during.Get(300, 230), kPanelPiece);
  // This is kChosen {14, 24, 34} halved: the chosen box is drawn first and darkened together with
  // the page under the panel.
  EXPECT_EQ(during.Get(b.x + 190, b.y + 5), (Bgr{7, 12, 17}));
  EXPECT_EQ(after.Get(b.x + 190, b.y + 5), kBox);
  EXPECT_EQ(Pixels::Window().Get(b.x + 190, b.y + 5), kBox);
  EXPECT_GT(Bright(after, b.x + 9, b.y + 40, 150, 20), 0);
  const state::SceneState& slot = Store().slots[4];
  EXPECT_EQ(slot.inUse, 1);
  EXPECT_EQ(slot.registers[1], 42);
  EXPECT_EQ(slot.saveTime.year, 2000);
  // Slot 11 lies beyond the ten shown and holds the checkpoint. The saved slot has to match it as
  // a whole record.
  EXPECT_TRUE(SameRecord(slot, Store().slots[11]));
  EXPECT_EQ(OnDisk(4).inUse, 1);
  EXPECT_EQ(OnDisk(4).registers[1], 42);
  EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(SavingPage, NoKeepsTheSlotAndThePageOpen) {
  Store().slots[5].inUse = 1;
  Store().slots[5].registers[1] = 7;
  const state::SceneState before = Store().slots[5];
  At(10, [] { ClickSlot(5); });
  At(20, ClickNo);
  // The page still answers: a second save, into slot 6.
  At(30, [] { ClickSlot(6); });
  At(40, ClickYes);
  At(50, RightPress);
  EXPECT_EQ(screens::SavePage(), screens::kPageClosed);
  EXPECT_TRUE(SameRecord(Store().slots[5], before));
  EXPECT_EQ(Store().slots[6].registers[1], 42);
  // Slot 5 was given its 7 in memory only. Finding it in the file shows that saving slot 6 writes
  // the other slots along with it.
  EXPECT_EQ(OnDisk(5).registers[1], 7);
  EXPECT_EQ(OnDisk(6).registers[1], 42);
}

TEST_F(SavingPage, AnOccupiedSlotIsOverwrittenAfterOneConfirmation) {
  Store().slots[8].inUse = 1;
  Store().slots[8].registers[1] = 3;
  At(10, [] { ClickSlot(8); });
  At(20, ClickYes);
  At(30, RightPress);
  EXPECT_EQ(screens::SavePage(), screens::kPageClosed);
  EXPECT_EQ(Store().slots[8].registers[1], 42);
}

TEST_F(SavePages, LoadPageIgnoresEmptySlotsAndRestoresAChosenOne) {
  // Nothing here presses the right button: the Yes at 30 must end the page by itself with
  // kPageLoaded.
  Store().systemData.TransitionStyle = 2;
  WriteScenePictures();
  state::SceneState record = SceneRecord();
  record.registers[20] = 20;
  Store().slots[6] = record;
  Pixels afterEmptyClick;
  At(10, [] { ClickSlot(2); });  // empty: no panel
  ShotAt(15, afterEmptyClick);
  At(20, [] { ClickSlot(6); });
  At(30, ClickYes);
  EXPECT_EQ(screens::LoadPage(), screens::kPageLoaded);
  EXPECT_NE(afterEmptyClick.Get(300, 240), kPanelPiece);
  // The panel still has its full colour, so the click on the empty slot did not darken the page
  // either.
  EXPECT_EQ(afterEmptyClick.Get(500, 100), kPanel);
  EXPECT_EQ(R(20), 20);
  EXPECT_EQ(Live().charStep, record.charStep);  // the record's, not the page's
  // Loading also renews the checkpoint, so saving right after a load would store the loaded state.
  EXPECT_TRUE(SameRecord(Store().slots[11], Live()));
  EXPECT_EQ(Pixels::Window(), ExpectedScene());
  EXPECT_EQ(Pixels(Canvases().screen), ExpectedScene());
}

TEST_F(SavePages, ClosingProgramEndsEitherPageWithoutSavingOrLoading) {
  Store().slots[1].inUse = 1;
  for (bool load : {false, true}) {
    // Slot 1 is in use, so the click opens the confirmation on the load page as well, and the quit
    // request arrives while the question is still open.
    At(10, [] { ClickSlot(1); });
    At(20, [] { core::QuitRequested() = 1; });
    EXPECT_EQ(load ? screens::LoadPage() : screens::SavePage(), screens::kPageQuit);
    // The request stays set until it is cleared, and would otherwise end the second pass before
    // its click.
    core::QuitRequested() = 0;
    EXPECT_EQ(Store().slots[1].registers[1], 0);
    EXPECT_EQ(Live().registers[1], 0);
  }
}

}  // namespace
}  // namespace vok::test
