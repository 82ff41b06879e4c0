// Saving from the system menu in a whole run: a right click in a click wait
// opens the menu, its save button the save page, a slot and "yes" on the
// panel write the slot into Save.sav.
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "e2e_support.h"
#include "json_lite.h"

namespace vok::test {
namespace {

TEST(SaveMenu, TheSaveButtonWritesTheChosenSlot) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  // Any parts sheet will do for where the pieces are.
  std::vector<uint8_t> sheet(1280 * 960 * 3);
  for (size_t i = 0; i < sheet.size(); ++i) sheet[i] = static_cast<uint8_t>(i * 7 / 3);
  std::filesystem::create_directories(game / "pictures");
  ASSERT_TRUE(archive::WriteBmpFile((game / "pictures" / "sheet.bmp").string(), sheet.data(), 1280,
                                    960, 1280 * 3));
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  RunResult c = game.CompileScript(
      "&初期設定&\nGSPS(sheet)\nST(before the save)\nRIC(R1,=,7)\nCW(1)\nRIC(R1,=,8)\nST(after)\n"
      "STW(100)\n%\n");
  ASSERT_EQ(c.exitCode, 0) << c.err;
  // The menu, its save button, slot 3 (second box of the left column but
  // one), yes; then out of the page and the menu, and the click that ends CW.
  WriteFileText(game / "events.txt",
                "2000 rclick 10 10\n"
                "4000 click 190 420\n"
                "6000 click 220 290\n"
                "8000 click 288 253\n"
                "10000 rclick 10 10\n"
                "12000 rclick 10 10\n"
                "14000 click 320 240\n");
  RunResult r =
      game.RunVok("--events " + Quote((game / "events.txt").string()) +
                  " --stop-at 18000 --dump-state " + Quote((game / "state.json").string()));
  ASSERT_EQ(r.exitCode, 1) << r.err;
  Json state = Json::Parse(ReadFileText(game / "state.json"));
  EXPECT_EQ(state["inUse"][3].Int(), 1);
  EXPECT_EQ(state["SceneState"]["registers"][1].Int(), 8);  // the story went on after the save
  RunResult d =
      RunCommand(Quote(VoktoolPath()) + " save dump --json " + Quote((game / "Save.sav").string()),
                 game / "dump.err", game / "save.json");
  ASSERT_EQ(d.exitCode, 0) << d.err;
  Json save = Json::Parse(ReadFileText(game / "save.json"));
  const Json& slot = save["slots"][3];
  EXPECT_EQ(slot["inUse"].Int(), 1);
  EXPECT_EQ(slot["caption"].text, "before the save");
  EXPECT_EQ(slot["registers"][1].Int(), 7);
  EXPECT_EQ(slot["saveTime"]["year"].Int(), 2000);  // the simulated clock's date
  EXPECT_EQ(save["slots"][2]["inUse"].Int(), 0);
}

}  // namespace
}  // namespace vok::test
