// The demo game's parts sheets, as voktool builds them, against the pieces
// the built-in screens cut from them.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace vok::archive
