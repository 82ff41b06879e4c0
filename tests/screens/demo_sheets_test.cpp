// The demo game's parts sheets, as voktool builds them, against the pieces
// the built-in screens cut from them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "archive/image.h"
#include "archive/pack.h"
#include "archive/tool_fixture.h"
#include "screens/sheet_layout.h"

namespace vok::archive {
namespace {

using testing::Bgr;
using testing::OwnCanvas;
using testing::ToolTest;

// Whatever chapter the player opens a screen from, the sheet then loaded
// holds every piece that the screens cut from it (Reversi's only in the
// minigame's own sheet): no piece is left in the transparent magenta.
TEST_F(ToolTest, EveryDemoSheetHoldsEveryPieceTheScreensCut) {
  ASSERT_EQ(Tool("demo build game"), 0) << err_;
  ASSERT_TRUE(platform::SetCurrentDir((dir_ / "game").string()));
  ASSERT_EQ(OpenPack(), 1);
  const Bgr key{255, 0, 255};
  for (const char* name : {"txsheet", "scsheet", "svsheet", "mnsheet", "mgsheet", "itsheet"}) {
    OwnCanvas sheet(1280, 960, key);
    LoadImageToCanvas(name, sheet.c);
    for (const screens::sheet::ScreenLayout& screen : screens::sheet::kScreenLayouts) {
      if (std::string(screen.file) == "reversi" && std::string(name) != "mgsheet") continue;
      for (const screens::sheet::SheetPiece& piece : screen.pieces) {
        int drawn = 0;
        for (int y = piece.sheetY; y < piece.sheetY + piece.height; ++y)
          for (int x = piece.sheetX; x < piece.sheetX + piece.width; ++x)
            drawn += sheet.Get(x, y) != key ? 1 : 0;
        // Thin ornaments and sparkles cover little of their rectangles.
        EXPECT_GE(drawn * 20, piece.width * piece.height)
            << name << ": " << screen.title << ", " << piece.name;
      }
    }
  }
  EXPECT_TRUE(Reports().empty());
  ClosePack();
  ASSERT_TRUE(platform::SetCurrentDir(dir_.string()));
}

// What the demo's pictures show a visitor: the title's choices end with
// exit, no page has a seam in its bottom rows, the Reversi pieces are
// discs on the transparent key, the player's black disc stands out on its
// panel, and nothing sits between the two lines of the gallery's hint.
TEST_F(ToolTest, DemoPicturesTitleOrderSeamsDiscsAndTheGalleryHint) {
  ASSERT_EQ(Tool("demo build game"), 0) << err_;
  ASSERT_TRUE(platform::SetCurrentDir((dir_ / "game").string()));
  ASSERT_EQ(OpenPack(), 1);
  auto load = [](const char* name, int w = 640, int h = 480) {
    auto c = std::make_unique<OwnCanvas>(w, h);
    LoadImageToCanvas(name, c->c);
    return c;
  };
  // New game, load, extras, continue, exit, from the top.
  const auto map = load("title_06");
  const int regions[] = {10, 20, 30, 50, 40};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(map->Get(320, 190 + 40 * k).b, regions[k]) << k;
  // Each bottom row is one colour from the left edge to the right.
  for (const char* name : {"title_01", "title_02", "title_03", "title_04", "title_05", "cgmode01",
                           "cgmode02", "hmode01", "hmode02"}) {
    const auto page = load(name);
    for (int y = 466; y < 480; ++y)
      EXPECT_EQ(page->Get(2, y), page->Get(637, y)) << name << " " << y;
  }
  const Bgr key{255, 0, 255};
  const auto sheet = load("mgsheet", 1280, 960);
  for (const screens::sheet::SheetPiece& p : screens::sheet::kReversiPieces) {
    for (auto [dx, dy] : {std::pair{0, 0}, std::pair{p.width - 1, 0}, std::pair{0, p.height - 1},
                          std::pair{p.width - 1, p.height - 1}}) {
      EXPECT_EQ(sheet->Get(p.sheetX + dx, p.sheetY + dy), key) << p.name << " " << dx << "," << dy;
    }
  }
  // The player's disc (538, 131) against what is right around it.
  const auto board = load("mg3_bg");
  auto light = [](Bgr c) { return (c.r * 3 + c.g * 6 + c.b) / 10; };
  EXPECT_GT(light(board->Get(528, 121)) - light(board->Get(538, 131)), 60);
  // The hint's two lines: the rows between them are the page's own.
  for (const char* name : {"cgmode01", "cgmode02"}) {
    const auto page = load(name);
    for (int y = 107; y < 109; ++y)
      for (int x = 180; x < 460; ++x)
        ASSERT_EQ(page->Get(x, y), page->Get(170, y)) << name << " " << x << "," << y;
  }
  EXPECT_TRUE(Reports().empty());
  ClosePack();
  ASSERT_TRUE(platform::SetCurrentDir(dir_.string()));
}

}  // namespace
}  // namespace vok::archive
