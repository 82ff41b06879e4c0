/*
 * Reads back the JSON that the save code writes for a live state and for a set of slots, and
 * checks what the voktool program prints for a save file. FillRecord puts recognisable values into
 * one scene record, and both the in-process tests and the command-line tests look for them again
 * in the output. The SaveDump tests build an image in memory, write it into the test's own
 * directory and then run the tool there as a separate process, so the file has to be written
 * before the command runs.
 */
#include "save/save_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "e2e/json_lite.h"
#include "save/save_fixture.h"

namespace vok::test {
namespace {

using state::SceneState;
using state::SystemData;

// Raw bytes in code page 932 here and 936 below; the tests expect both as UTF-8, so each field has
// to be decoded with its own code page.
const char kLabel932[] = "\x8f\x89\x8a\xfa\x90\xdd\x92\xe8";  // 初期設定
const char kCaption936[] = "\xc4\xe3\xba\xc3";                // 你好

// Sets only some fields, so the caller passes a zeroed record. The last elements of arrays are
// used (loops[9] of 10, registers[1000] of 1001), so that a loop ending one short shows.
void FillRecord(SceneState& s) {
  s.position = 321;
  std::memcpy(s.labelName, kLabel932, sizeof kLabel932);
  std::memcpy(s.caption, kCaption936, sizeof kCaption936);
  std::memcpy(s.loops[9].op, ">=", 3);
  // Six characters and the NUL. The quote and the backslash must be escaped in JSON to come back
  // unchanged.
  std::memcpy(s.layerName[4], "bg\"01\\", 7);
  std::memcpy(s.soundRecord.names[3], "BGM01.wav", 10);
  s.soundRecord.volumes[3] = 80;
  s.registers[0] = 1;
  s.registers[1000] = -7;
  s.mapTables[2][6] = 42;
  s.FontScale = 1.25;
  // The third value is the day of the week: 2, 4, 29 is Thursday, 29 February, which the text dump
  // prints as 2024-02-29.
  s.saveTime = {2024, 2, 4, 29, 23, 59, 58, 999};
  s.inUse = 1;
  // A field cut off without its NUL stays within the field.
  std::memset(s.faceName, 'F', sizeof s.faceName);
}

TEST(SaveJson, StateWithEveryFieldNamedAndDecoded) {
  auto data = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  SceneState live{};
  FillRecord(live);
  data->TextDelay = 30;
  data->CgFlagTable[2999] = 1;
  slots[11].inUse = 1;
  // The callback writes into the still open top-level object, so it starts with a key and closes
  // whatever it opens.
  std::string text = save::StateJson(*data, live, slots.get(), [](save::JsonWriter& w) {
    w.Key("channels").BeginArray().BeginObject().Key("state").Int(3).EndObject().EndArray();
  });
  Json j = Json::Parse(text);
  EXPECT_EQ(j["SystemData"]["TextDelay"].Int(), 30);
  EXPECT_EQ(j["SystemData"]["CgFlagTable"].items.size(), 3000u);
  EXPECT_EQ(j["SystemData"]["CgFlagTable"][2999].Int(), 1);
  EXPECT_EQ(j["SystemData"]["SceneFlagTable"].items.size(), 100u);
  const Json& s = j["SceneState"];
  EXPECT_EQ(s["position"].Int(), 321);
  EXPECT_EQ(s["labelName"].text, "初期設定");
  EXPECT_EQ(s["caption"].text, "你好");
  EXPECT_EQ(s["loops"].items.size(), 10u);
  EXPECT_EQ(s["loops"][9]["operator"].text, ">=");
  EXPECT_EQ(s["loops"][9]["unused"].items.size(), 256u);
  EXPECT_EQ(s["layerName"][4].text, "bg\"01\\");
  EXPECT_EQ(s["soundRecord"]["names"][3].text, "BGM01.wav");
  EXPECT_EQ(s["soundRecord"]["volumes"][3].Int(), 80);
  EXPECT_EQ(s["registers"].items.size(), 1001u);
  EXPECT_EQ(s["registers"][1000].Int(), -7);
  EXPECT_EQ(s["mapTables"][2][6].Int(), 42);
  EXPECT_DOUBLE_EQ(s["FontScale"].number, 1.25);
  EXPECT_EQ(s["saveTime"]["year"].Int(), 2024);
  EXPECT_EQ(s["saveTime"]["milliseconds"].Int(), 999);
  EXPECT_EQ(s["faceName"].text, std::string(60, 'F'));
  EXPECT_EQ(s["inUse"].Int(), 1);
  // For these fields only their presence is checked, not their values.
  for (const char* field : {"unused4", "unused6708", "timers", "waitIcon", "windowPiece",
                            "choiceShade", "itemOwned", "itemWords", "itemCommandWords", "mapWord",
                            "unused12604", "menuMode", "sheetName", "cursorY"}) {
    EXPECT_TRUE(s.Has(field)) << field;
  }
  // One flag per slot at the top level, apart from the live record's own inUse. An ASSERT, because
  // the lines below index into the array.
  ASSERT_EQ(j["inUse"].items.size(), 20u);
  EXPECT_EQ(j["inUse"][11].Int(), 1);
  EXPECT_EQ(j["inUse"][0].Int(), 0);
  EXPECT_EQ(j["channels"][0]["state"].Int(), 3);
}

TEST(SaveJson, DamagedNumbersStayValidJson) {
  auto data = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  // JSON has no literal for NaN or infinity, so null is expected in their place.
  slots[3].FontScale = std::numeric_limits<double>::quiet_NaN();
  slots[4].FontScale = std::numeric_limits<double>::infinity();
  std::memcpy(slots[5].caption, "\x81\x01\xff", 4);  // not text
  Json j = Json::Parse(save::SaveFileJson(std::string(128, '\0'), 9, *data, slots.get()));
  EXPECT_EQ(j["seed"].Int(), 9);
  // No slot is marked in use, yet all 20 are written; the text dump, in contrast, leaves unused
  // slots out.
  EXPECT_EQ(j["slots"].items.size(), 20u);
  EXPECT_EQ(j["slots"][3]["FontScale"].kind, Json::Null);
  EXPECT_EQ(j["slots"][4]["FontScale"].kind, Json::Null);
  EXPECT_EQ(j["slots"][5]["caption"].kind, Json::String);
}

TEST(SaveJson, NumbersAtTheEndsOfTheirRanges) {
  save::JsonWriter w;
  w.BeginArray();
  // The 64-bit minimum has no positive counterpart in its type, so it can't be printed by negating
  // it first. UINT32_MAX would come out as -1 if cut to 32 signed bits.
  for (int64_t v : {int64_t{0}, int64_t{-1}, int64_t{7}, std::numeric_limits<int64_t>::min(),
                    std::numeric_limits<int64_t>::max(), int64_t{INT32_MIN}, int64_t{UINT32_MAX}})
    w.Int(v);
  w.EndArray();
  EXPECT_EQ(w.Text(),
            "[0, -1, 7, -9223372036854775808, 9223372036854775807, -2147483648, 4294967295]\n");

  // Handed over in runs, the same text as one by one, inside an array or not.
  const int64_t run[] = {5, -12, 300, 0};
  save::JsonWriter one, runs;
  one.BeginObject().Key("a").BeginArray().Int(1);
  runs.BeginObject().Key("a").BeginArray().Int(1);
  for (int64_t v : run) one.Int(v);
  // The 1 is already in the array, so a run must write the comma before its first number, and the
  // empty run must add none. The last run gives -12 and 300.
  runs.Ints(run, 4).Ints(run, 0).Ints(run + 1, 2);
  for (int64_t v : {run[1], run[2]}) one.Int(v);
  one.EndArray().Key("b");
  runs.EndArray().Key("b");
  one.Int(9).EndObject();
  // Empty runs straight after a key must leave it waiting for its value, which is the 9 that
  // follows.
  runs.Ints(run, 0).Ints(run + 2, 0);
  runs.Int(9).EndObject();
  EXPECT_EQ(runs.Text(), one.Text());
  EXPECT_NE(one.Text().find("[1, 5, -12, 300, 0, -12, 300]"), std::string::npos) << one.Text();
}

// --- voktool save dump ---------------------------------------------------------

class SaveDump : public SaveTest {
 protected:
  static std::string Voktool() { return std::string(VOK_BINARY_DIR) + "/tools/voktool"; }
  // Runs a command; its standard output, and the exit code in `rc`.
  static std::string Run(const std::string& cmd, int& rc) {
    std::string out;
    // Standard error is merged in, so error messages can be checked too. If popen fails, rc keeps
    // the value the caller gave it.
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose returns a wait status, not the exit code; a command ended by a signal gives -1.
    int status = ::pclose(p);
    rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
  }
};

TEST_F(SaveDump, TextAndJsonOfAFile) {
  auto data = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  data->Windowed = 1;
  data->TextDelay = 45;
  data->CgFlagTable[3] = data->CgFlagTable[4] = 1;
  FillRecord(slots[4]);
  // Together with registers 0 and 1000 from FillRecord this makes the three non-zero registers
  // expected below.
  slots[4].registers[11] = 5;
  WriteFile("Save.sav", save::BuildSaveImage(*data, slots.get(), 200, resources::kDefaultSaveKey));

  int rc = -1;
  std::string text = Run(Voktool() + " save dump Save.sav", rc);
  EXPECT_EQ(rc, 0) << text;
  EXPECT_NE(text.find("seed 200"), std::string::npos) << text;
  EXPECT_NE(text.find("TextDelay 45"), std::string::npos);
  EXPECT_NE(text.find("CgFlagTable: 2 of 3000"), std::string::npos);
  EXPECT_NE(
      text.find("slot 4:\n  label \"初期設定\"\n  caption \"你好\"\n  saved 2024-02-29 23:59:58"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("registers not zero: 3\n    R0=1  R11=5  R1000=-7"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("slot 0:"), std::string::npos);  // not in use

  std::string json = Run(Voktool() + " save dump Save.sav --json", rc);
  EXPECT_EQ(rc, 0);
  Json j = Json::Parse(json);
  EXPECT_EQ(j["header"].text, "ＶＯＫ系统　Ｖｅｒ０．００");
  EXPECT_EQ(j["SystemData"]["TextDelay"].Int(), 45);
  EXPECT_EQ(j["slots"][4]["labelName"].text, "初期設定");

  // Another key reads other bytes; a file of the wrong size is refused.
  std::string other = Run(Voktool() + " save dump Save.sav --key abc", rc);
  // A different key is no error to the tool: it exits with 0 and prints other values. Only the
  // size check below gives exit code 1.
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(other.find("TextDelay 45"), std::string::npos);
  WriteFile("Short.sav", std::string(100, '\0'));
  std::string err = Run(Voktool() + " save dump Short.sav", rc);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err.find("has 100 bytes; a save file has 264749"), std::string::npos) << err;
}

// Captions and labels come from the save file: the text dump writes their
// control characters as escapes, never to the terminal.
TEST_F(SaveDump, TextEscapesControlCharactersOfCaptionsAndLabels) {
  auto data = std::make_unique<SystemData>();
  auto slots = std::make_unique<SceneState[]>(state::kSlotCount);
  slots[3].inUse = 1;
  // Ten bytes and the NUL: a sequence that sets a terminal's title. The label below holds the one
  // that clears the screen, then DEL, which lies above the usual control range and must be escaped
  // as well.
  std::memcpy(slots[3].caption, "\x1b]0;owned\x07", 11);
  std::memcpy(slots[3].labelName, "\x1b[2J\x7f", 6);
  WriteFile("Save.sav", save::BuildSaveImage(*data, slots.get(), 7, resources::kDefaultSaveKey));
  int rc = -1;
  std::string text = Run(Voktool() + " save dump Save.sav", rc);
  EXPECT_EQ(rc, 0) << text;
  EXPECT_NE(text.find("label \"\\x1B[2J\\x7F\"\n  caption \"\\x1B]0;owned\\x07\""),
            std::string::npos)
      << text;
  // Searches the whole output, so a raw byte printed anywhere else would fail too.
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find('\x07'), std::string::npos);
}

}  // namespace
}  // namespace vok::test
