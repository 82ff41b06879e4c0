// The manual keeps in step with the command table: every command has its
// heading with as many arguments as the interpreter reads, and its example
// compiles without a warning about the count.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "formats/image_io.h"
#include "kit_support.h"
#include "screens/sheet_layout.h"
#include "script/commands.h"
#include "script/script_compiler.h"

namespace vok::test {
namespace {

struct Documented {
  int args = -1;  // -1: written without parentheses
  std::string example;
};

// "#### `NAME(a, b)`" headings and the "Example: `...`" line after each.
std::map<std::string, Documented> CommandsOfTheManual(const std::string& manual) {
  std::map<std::string, Documented> out;
  std::istringstream lines(manual);
  std::string current;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("#### `", 0) == 0) {
      const std::string head = line.substr(6, line.rfind('`') - 6);
      const size_t open = head.find('(');
      current = head.substr(0, open);
      Documented d;
      if (open != std::string::npos) {
        const std::string inside = head.substr(open + 1, head.size() - open - 2);
        d.args = inside.empty()
                     ? 1
                     : 1 + static_cast<int>(std::count(inside.begin(), inside.end(), ','));
      }
      EXPECT_EQ(out.count(current), 0u) << current << " is described twice";
      out[current] = d;
    } else if (line.rfind("Example: `", 0) == 0 && !current.empty()) {
      out[current].example = line.substr(10, line.rfind('`') - 10);
    }
  }
  return out;
}

TEST(Manual, DescribesEveryCommandWithItsArgumentsAndAnExampleThatCompiles) {
  const std::string manual = ReadFileText(fs::path(VOK_SOURCE_DIR) / "docs" / "manual.md");
  ASSERT_FALSE(manual.empty());
  std::map<std::string, Documented> documented = CommandsOfTheManual(manual);
  for (const script::CommandRow& row : script::CommandRows()) {
    auto it = documented.find(row.name);
    ASSERT_NE(it, documented.end()) << row.name << " is missing from the manual";
    const Documented& d = it->second;
    if (!row.handler) {
      // A name without an action is written bare, with no example to follow.
      EXPECT_EQ(d.args, -1) << row.name;
      documented.erase(it);
      continue;
    }
    EXPECT_EQ(d.args, row.args) << row.name;
    ASSERT_FALSE(d.example.empty()) << row.name << " has no example";
    EXPECT_EQ(d.example.rfind(std::string(row.name) + "(", 0), 0u) << d.example;
    script::CompileResult r =
        script::CompileScript("&初期設定&\n&Ｈシーントップ&\n" + d.example + "\n%\n");
    EXPECT_TRUE(r.Ok()) << d.example;
    for (const auto& w : r.warnings) {
      EXPECT_EQ(w.text.find(" reads "), std::string::npos) << d.example << ": " << w.text;
      EXPECT_EQ(w.text.find("unknown command"), std::string::npos) << d.example;
    }
    documented.erase(it);
  }
  // Nothing described that the table does not have.
  for (const auto& [name, d] : documented) ADD_FAILURE() << name << " is not a command";
}

}  // namespace
}  // namespace vok::test

namespace vok::test {
namespace {

// The manual's tables of the parts sheets are the tool's, and the tool
// draws every piece where the screens cut it.
TEST(Manual, SheetTablesAndPicturesComeFromTheScreensRectangles) {
  const std::string manual = ReadFileText(fs::path(VOK_SOURCE_DIR) / "docs" / "manual.md");
  const std::string begin = "<!-- sheet layout tables: voktool sheet layout --markdown -->\n";
  const std::string end = "<!-- end of sheet layout tables -->\n";
  const size_t from = manual.find(begin), to = manual.find(end);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  ToolRun md = RunTool("sheet layout --markdown");
  ASSERT_EQ(md.exitCode, 0) << md.err;
  EXPECT_EQ(manual.substr(from + begin.size(), to - from - begin.size()), md.out)
      << "run 'voktool sheet layout --markdown' and put its tables into docs/manual.md";

  GameDir game;
  ToolRun drawn = RunTool("sheet layout -o " + Quote(game.Path().string()));
  ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
  for (const screens::sheet::ScreenLayout& layout : screens::sheet::kScreenLayouts) {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(
        formats::ReadPng((game / (std::string(layout.file) + ".png")).string(), pixels, w, h))
        << layout.file;
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 960);
    for (const screens::sheet::SheetPiece& p : layout.pieces) {
      // The outline's bottom-right pixel: a colour of a piece, not the grey
      // of the free sheet.
      const int x = p.sheetX + p.width - 1, y = p.sheetY + p.height - 1;
      const uint8_t* q = &pixels[(static_cast<size_t>(959 - y) * 1280 + x) * 3];
      EXPECT_FALSE(q[0] == q[1] && q[1] == q[2]) << layout.file << ": " << p.name;
    }
  }
}

}  // namespace
}  // namespace vok::test
