// Reloading a script while it plays: where the old script stood, found
// again in the new one, and the swap between two statements that keeps
// the registers and carries the loops and saved records over.
#include "script/reload.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/files.h"
#include "resources/po_file.h"
#include "script/layer_state.h"
#include "script/script_compiler.h"
#include "script/script_file.h"
#include "script/shown_language.h"
#include "script_fixture.h"

namespace vok::test {
namespace {

namespace fs = std::filesystem;
using script::Resume;
using script::ScriptStore;

std::unique_ptr<ScriptStore> Compiled(const std::string& source) {
  const script::CompileResult r = script::CompileScript(source);
  EXPECT_TRUE(r.Ok()) << source;
  auto s = std::make_unique<ScriptStore>();
  std::memset(s.get(), 0, sizeof(ScriptStore));
  std::memcpy(s->labels, r.labels.data(), r.labels.size() * sizeof(script::LabelRecord));
  std::memcpy(s->text, r.text.data(), r.text.size());
  return s;
}

// The position right after the first `what` of the text (-1: none).
int32_t After(const ScriptStore& s, const std::string& what) {
  const std::string text(reinterpret_cast<const char*>(s.text));
  const size_t at = text.find(what);
  return at == std::string::npos ? -1 : static_cast<int32_t>(at + what.size());
}

int32_t LabelPosition(const ScriptStore& s, const std::string& name) {
  const int rec = script::FindLabel(s, name);
  return rec < 0 ? -1 : s.labels[rec].position;
}

TEST(ReloadPlace, TheStatementOfTheSameLabelAndNumberIsFoundAgain) {
  const std::string kOld = "&a&\nRIC(R1,=,1)\nCW(0)\nRIC(R2,=,2)\n&b&\nRIC(R3,=,3)\n%\n";
  struct Case {
    const char* what;
    const char* old;
    const char* label;  // where the old script stood: after `stoppedAfter`
    const char* stoppedAfter;
    const char* next;  // the new script
    Resume resume;
    const char* goesOnAfter;  // in the new script; "&L" for the start of label L
  };
  const Case cases[] = {
      {"an earlier statement edited", kOld.c_str(), "a", "CW(0)",
       "&a&\nRIC(R1,=,5)\nCW(0)\nRIC(R2,=,2)\n&b&\nRIC(R3,=,3)\n%\n", Resume::Same, "CW(0)"},
      {"the next statement edited", kOld.c_str(), "a", "CW(0)",
       "&a&\nRIC(R1,=,1)\nCW(0)\nRIC(R2,=,9)\n&b&\nRIC(R3,=,3)\n%\n", Resume::LabelStart, "&a"},
      {"a statement put before it", kOld.c_str(), "a", "CW(0)",
       "&a&\nSTW(1)\nRIC(R1,=,1)\nCW(0)\nRIC(R2,=,2)\n%\n", Resume::LabelStart, "&a"},
      {"the label moved, its statements kept", kOld.c_str(), "a", "CW(0)",
       "&z&\nCW(0)\n&a&\nRIC(R1,=,1)\nCW(0)\nRIC(R2,=,2)\n%\n", Resume::Same,
       "RIC(R1,=,1)\r\nCW(0)"},
      {"comments and blank lines are no statements", kOld.c_str(), "a", "CW(0)",
       "&a&\n; said first\nRIC(R1,=,1)\n\n  CW(0)\n;then\nRIC(R2,=,2)\n%\n", Resume::Same, "CW(0)"},
      {"the label gone", kOld.c_str(), "a", "CW(0)", "&c&\nRIC(R1,=,1)\nCW(0)\nRIC(R2,=,2)\n%\n",
       Resume::LabelGone, ""},
      // The next statement lies after the mark of b: it is b's first.
      {"the next statement after a mark", kOld.c_str(), "a", "RIC(R2,=,2)",
       "&a&\nCW(0)\n&b&\nRIC(R3,=,3)\n%\n", Resume::Same, "&b"},
      {"at the mark itself", kOld.c_str(), "b", "", "&b&\nRIC(R3,=,3)\n&a&\nCW(0)\n%\n",
       Resume::Same, "&b"},
      {"the end of the script", "&a&\nCW(0)\n%\n", "a", "CW(0)", "&a&\nSTW(5)\nCW(0)\n%\n",
       Resume::LabelStart, "&a"},
      {"the end of the script kept", "&a&\nCW(0)\n%\n", "a", "CW(0)", "&a&\nCW(1)\n%\n",
       Resume::Same, "CW(1)"},
      {"before any mark", "RIC(R1,=,1)\nCW(0)\n&a&\n%\n", "", "RIC(R1,=,1)",
       "RIC(R1,=,4)\nCW(0)\n&a&\n%\n", Resume::Same, "RIC(R1,=,4)"},
      // A command the interpreter does not know is a statement to the end
      // of its line.
      {"unknown commands count", "&a&\nXYZ(1,2)\nCW(0)\nSTW(1)\n%\n", "a", "CW(0)",
       "&a&\nXYZ(3)\nCW(0)\nSTW(1)\n%\n", Resume::Same, "CW(0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto old = Compiled(c.old);
    const auto next = Compiled(c.next);
    const int32_t stopped =
        c.stoppedAfter[0] ? After(*old, c.stoppedAfter) : LabelPosition(*old, c.label);
    ASSERT_GE(stopped, 0);
    script::ReloadPlace place;
    ASSERT_TRUE(script::PlaceOf(*old, c.label, stopped, place));
    int32_t position = -1;
    ASSERT_EQ(script::ResumeAt(*next, place, position), c.resume);
    if (c.resume == Resume::LabelGone) continue;
    const std::string goesOn = c.goesOnAfter;
    const int32_t want =
        goesOn[0] == '&' ? LabelPosition(*next, goesOn.substr(1)) : After(*next, goesOn);
    EXPECT_EQ(position, want);
  }
}

TEST(ReloadPlace, NamesTheNextStatementByItsLabelAndNumber) {
  const auto s = Compiled("&a&\nRIC(R1,=,1)\nCW(0)\n;note\nRIC(R2,=,2)\n&b&\nSTW(3)\n%\n");
  script::ReloadPlace place;
  ASSERT_TRUE(script::PlaceOf(*s, "a", After(*s, "CW(0)"), place));
  EXPECT_EQ(place.label, "a");
  EXPECT_EQ(place.statement, 2);
  EXPECT_EQ(place.next, "RIC(R2,=,2)");
  ASSERT_TRUE(script::PlaceOf(*s, "a", After(*s, "RIC(R2,=,2)"), place));
  EXPECT_EQ(place.label, "b");
  EXPECT_EQ(place.statement, 0);
  EXPECT_EQ(place.next, "STW(3)");
  ASSERT_TRUE(script::PlaceOf(*s, "b", After(*s, "STW(3)"), place));
  EXPECT_EQ(place.next, "") << "the end of the script";
}

// Where whole statements from the label's mark do not lead, there is no
// place: the reload then goes on at the label's start.
TEST(ReloadPlace, NoPlaceInsideAStatementOrPastAnotherMark) {
  const auto s = Compiled("&a&\nRIC(R1,=,1)\n&b&\nCW(0)\n&a&\nSTW(1)\n%\n");
  script::ReloadPlace place;
  EXPECT_FALSE(script::PlaceOf(*s, "a", After(*s, "RIC(R1"), place));
  EXPECT_FALSE(script::PlaceOf(*s, "a", After(*s, "CW(0)"), place)) << "b's mark on the way";
  EXPECT_FALSE(script::PlaceOf(*s, "a", After(*s, "STW(1)"), place)) << "a second mark of a";
  EXPECT_FALSE(script::PlaceOf(*s, "gone", 0, place));
}

class ReloadTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The test's name too: under Node every process has the same pid.
    dir_ = fs::temp_directory_path() /
           ("vok-reload-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "script");
    script::ReloadSetup setup;
    setup.sourceDir = dir_.string();
    setup.watch = false;
    ASSERT_TRUE(script::EnableReload(setup));
  }
  void TearDown() override {
    script::ResetReload();
    fs::remove_all(dir_);
    ScriptTest::TearDown();
  }
  void Play(const std::string& source) {
    const auto s = Compiled(source);
    std::memcpy(&script::ScriptData(), s.get(), sizeof(ScriptStore));
    script::IndexLabels();
  }
  void Edit(const std::string& source) {
    ASSERT_TRUE(platform::WriteWholeFile((dir_ / "script" / "00.txt").string(), source));
  }
  fs::path dir_;
};

// The loop's way back points into the new text: the text before it grew,
// so the old offset would land elsewhere.
TEST_F(ReloadTest, RegistersStayAndTheLoopGoesBackIntoTheNewText) {
  const std::string loop = "&a&\nRIC(R1,=,0)\nSLP(0,R1,=,3)\nRIC(R1,+,1)\nRIC(R2,+,10)\n";
  Play(loop + "SLPE(,,,,0)\n%\n");
  ASSERT_EQ(Run(3), 3);  // the loop is entered, R1 is 1
  R(7) = 42;
  Edit("&z&\nCW(0)\n" + loop + "RIC(R3,+,1)\nSLPE(,,,,0)\n%\n");
  script::ReloadNow();
  Run();
  EXPECT_EQ(R(1), 3);
  EXPECT_EQ(R(2), 30);
  EXPECT_EQ(R(3), 3) << "the new statement runs in every round";
  EXPECT_EQ(R(7), 42);
  EXPECT_TRUE(Reports().size() == 1 && Reports()[0] == "剧本结束") << Reports().size();
}

// The kept records follow the text too: the checkpoint of a save taken
// inside the loop, and a page a step back returns to, with their loops.
TEST_F(ReloadTest, KeptRecordsAndTheirLoopsPointIntoTheNewText) {
  const std::string loop = "&a&\nRIC(R1,=,0)\nSLP(0,R1,=,3)\nRIC(R1,+,1)\nRIC(R2,+,10)\n";
  Play(loop + "SLPE(,,,,0)\n%\n");
  ASSERT_EQ(Run(3), 3);  // inside the loop
  state::SceneState& checkpoint = state::Store().slots[state::kCheckpointSlot];
  std::memcpy(&checkpoint, &Live(), sizeof checkpoint);
  auto& steps = script::ScriptLayer().modules.steps.steps;
  steps.push_back({std::make_unique<state::SceneState>(Live()), true});
  const int32_t oldPosition = Live().position, oldLoop = Live().loops[0].position;
  Edit("&z&\nCW(0)\n" + loop + "RIC(R3,+,1)\nSLPE(,,,,0)\n%\n");
  script::ReloadNow();
  ASSERT_EQ(Run(1), 1);
  const int32_t newLoop = Live().loops[0].position;
  ASSERT_NE(newLoop, oldLoop);
  for (const state::SceneState* kept : {&checkpoint, steps.front().record.get()}) {
    EXPECT_EQ(kept->position - oldPosition, newLoop - oldLoop);
    EXPECT_EQ(kept->loops[0].position, newLoop);
  }
  steps.clear();
}

// What was made from the old text goes with it: a translated statement
// that the edit moved is found at its new place.
TEST_F(ReloadTest, TranslationsAreLookedUpInTheNewText) {
  if (!resources::PoFilesReadable()) GTEST_SKIP() << "translations are not read here";
  ASSERT_TRUE(platform::WriteWholeFile(
      (dir_ / "en.po").string(),
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
      "msgctxt \"a/1\"\nmsgid \"甲\"\nmsgstr \"A\"\n\n"
      "msgctxt \"a/2\"\nmsgid \"乙\"\nmsgstr \"B\"\n"));
  std::vector<std::string> errors;
  script::SetUpTranslations(dir_.string(), {"en"}, "en", errors);
  ASSERT_TRUE(errors.empty());
  // The argument ST shows when its statement is the one at `begin`.
  auto shownAt = [](const std::string& original) {
    const std::string_view text(reinterpret_cast<const char*>(script::ScriptData().text));
    const auto begin = static_cast<int32_t>(text.find("ST("));
    script::ScriptRuntime& rt = script::Runtime();
    std::strcpy(rt.args[1], original.c_str());
    script::TranslateArguments(begin, rt);
    return std::string(rt.args[1]);
  };
  Play("&a&\nST(甲)\n%\n");
  EXPECT_EQ(shownAt("x"), script::ShownBytes("ST", "A", script::kTokenBufferSize - 1));
  Edit("&a&\nRIC(R1,=,1)\nST(乙)\n%\n");
  script::ReloadNow();
  ASSERT_EQ(Run(1), 1);  // the reload is taken before the statement
  EXPECT_EQ(shownAt("x"), script::ShownBytes("ST", "B", script::kTokenBufferSize - 1));
  script::ResetTranslations();
}

TEST_F(ReloadTest, AScriptThatDoesNotCompileOrLacksTheLabelIsNotTaken) {
  const std::string kOld = "&a&\nRIC(R1,+,1)\nRIC(R1,+,1)\nRIC(R1,+,1)\n%\n";
  for (const char* edited : {"&a&\nCP(\xF0\x9F\x98\x80)\n%\n", "&b&\nRIC(R1,+,1)\n%\n"}) {
    SCOPED_TRACE(edited);
    Play(kOld);
    R(1) = 0;
    script::Runtime().ended = false;
    Live().position = 0;
    ASSERT_EQ(Run(1), 1);
    Edit(edited);
    script::ReloadNow();
    Run();
    EXPECT_EQ(R(1), 3) << "the old script went on";
  }
}

// A change seen is taken once the files have been quiet a while (an
// editor's save is several writes), not at its first write.
TEST_F(ReloadTest, AChangeSeenIsTakenOnceTheFilesAreQuiet) {
  script::ReloadSetup setup;
  setup.sourceDir = dir_.string();
  ASSERT_TRUE(script::EnableReload(setup));
  Play("&a&\nRIC(R1,+,1)\nSTW(1)\nRIC(R2,=,1)\n%\n");
  ASSERT_EQ(Run(1), 1);
  Edit("&a&\nRIC(R1,+,1)\nSTW(1)\nRIC(R2,=,10)\n%\n");
  script::WatchPass();
  platform::SleepMs(150);
  Edit("&a&\nRIC(R1,+,1)\nSTW(1)\nRIC(R2,=,100)\n%\n");  // the editor's second write
  script::WatchPass();
  platform::SleepMs(150);
  script::WatchPass();
  ASSERT_EQ(Run(2), 2);
  EXPECT_EQ(R(2), 1) << "taken before the files were quiet";
  // Back to the top of the old script, and then quiet.
  Live().position = 0;
  platform::SleepMs(300);
  script::WatchPass();
  Run();
  EXPECT_EQ(R(1), 2);
  EXPECT_EQ(R(2), 100) << "the last version";
}

}  // namespace
}  // namespace vok::test
