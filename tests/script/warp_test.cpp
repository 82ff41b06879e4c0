// The warp's part in the interpreter: where it stops, which buttons it
// takes, and the scene file it hands over, whole or damaged.
#include "script/warp.h"

#include <fstream>
#include <iterator>

#include "graphics/canvas.h"
#include "platform/files.h"
#include "script_fixture.h"

namespace vok::test {
namespace {

class WarpTest : public ScriptTest {
 protected:
  void TearDown() override {
    script::ResetWarp();
    ScriptTest::TearDown();
  }
  // Arms a warp to label:statement and runs; the script text that the
  // stop leaves next ("" when it never stopped), and how it ended.
  std::string StopOf(const std::string& label, int statement, script::WarpEnd& how) {
    std::string next;
    bool ended = false;
    script::ArmWarp({label, statement, {}}, [&](script::WarpEnd e) {
      how = e;
      ended = true;
      const char* at = reinterpret_cast<const char*>(script::ScriptData().text) + Live().position;
      next = std::string(at, strcspn(at, "\r"));
    });
    Run(200);
    return ended ? next : "";
  }
};

TEST_F(WarpTest, StopsBeforeTheStatementCountedFromTheLabel) {
  const char* const script =
      "&A&\nRIC(R1,=,1)\n;a note\n&B&\nRIC(R2,=,2)\n;another\nRIC(R3,=,3)\nSJ(C)\n"
      "&C&\nRIC(R4,=,4)\nSJ(B)\n";
  struct Case {
    const char* label;
    int statement;
    const char* next;
  };
  const Case cases[] = {
      {"A", 0, "RIC(R1,=,1)"}, {"B", 0, "RIC(R2,=,2)"}, {"B", 1, "RIC(R3,=,3)"},
      {"B", 2, "SJ(C)"},       {"C", 1, "SJ(B)"},  // comments are no statements
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + ":" + std::to_string(c.statement));
    ResetAllState();
    Load(script);
    script::WarpEnd how = script::WarpEnd::NoLabel;
    EXPECT_EQ(StopOf(c.label, c.statement, how), c.next);
    EXPECT_EQ(how, script::WarpEnd::Reached);
    EXPECT_FALSE(script::Warping()) << "a warp ends once";
  }
}

TEST_F(WarpTest, ALabelTheScriptLacksIsSaidAtTheFirstStatement) {
  Load("&A&\nRIC(R1,=,1)\nRIC(R2,=,2)\n");
  script::WarpEnd how = script::WarpEnd::Reached;
  EXPECT_EQ(StopOf("Z", 0, how), "RIC(R1,=,1)");
  EXPECT_EQ(how, script::WarpEnd::NoLabel);
  EXPECT_EQ(R(2), 2) << "the script runs on after the warp gave up";
}

TEST_F(WarpTest, ChoicesFollowTheListThenTakeTheFirstButton) {
  script::ArmWarp({"A", 0, {2, 4, 3}}, [](script::WarpEnd) {});
  // 4 names no button of three: the first is taken, and the list moves on.
  EXPECT_EQ(script::WarpChoice(3), 1);
  EXPECT_EQ(script::WarpChoice(3), 0);
  EXPECT_EQ(script::WarpChoice(3), 2);
  EXPECT_EQ(script::WarpChoice(3), 0);
  EXPECT_EQ(script::WarpChoice(2), 0);
}

// A scene file that is cut short, too long or not one is refused, and
// nothing of it is taken up.
TEST_F(WarpTest, ADamagedSceneFileIsRefused) {
  graphics::AllocateCanvases();
  Live().position = 1234;
  const std::string path = ::testing::TempDir() + "/warp-scene-test";
  ASSERT_TRUE(script::WriteWarpScene(path));
  std::string whole;
  ASSERT_TRUE(platform::ReadWholeFile(path, whole));
  std::string why;
  ASSERT_TRUE(script::LoadWarpScene(path, why)) << why;
  script::ResetWarp();

  std::string hugeWidth = whole;
  const size_t firstCanvas = 12 + 3 * sizeof(state::SceneState);
  hugeWidth[firstCanvas + 3] = 0x7F;  // a width of about 2^31
  std::string badMagic = whole;
  badMagic[0] = 'X';
  std::string badRecord = whole;
  badRecord[8] ^= 1;
  for (const std::string& bytes :
       {whole.substr(0, 5), whole.substr(0, firstCanvas + 4), whole.substr(0, whole.size() - 1),
        whole + "x", hugeWidth, badMagic, badRecord, std::string()}) {
    ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
    why.clear();
    EXPECT_FALSE(script::LoadWarpScene(path, why)) << bytes.size();
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(script::TakeUpWarpScene()) << "nothing was loaded";
  }
  EXPECT_FALSE(script::LoadWarpScene(path + "-missing", why));
}

}  // namespace
}  // namespace vok::test
