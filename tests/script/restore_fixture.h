// Restores and pages run in-process on the simulated clock: pictures as
// loose files made by the test, the player started without a device (its
// commands work, nothing is mixed), the window surface read back.
#pragma once
#include <cstring>
#include <string>

#include "platform/audio.h"
#include "scene_fixture.h"
#include "sound/sound_fixture.h"
#include "sound/wave_stream.h"

namespace vok::test {

// The four stop commands at the start of a restore wait 400 ms each, and
// each of the four pictures of SceneRecord takes 1 ms to load: the
// transition begins this long after the call.
constexpr uint32_t kRebuildMs = 1604;

inline void PrintTo(const Pixels& p, std::ostream* os) {
  *os << p.width << "x" << p.height << " picture";
}

class RestoreTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    CreateFonts();
    platform::CloseAudioBackend();
    sound::WaveInit();
    sound::WaveSetDirectory("wave\\");
    fs::create_directories("wave");
  }
  void TearDown() override {
    sound::WaveShutdown();
    SceneTest::TearDown();
  }

  // One second of a steady stereo tone.
  static std::string SoundFile() { return MakeWav(2, 44100, Constant(88200, 1000)); }

  static void Name(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size));
  }
  template <size_t N>
  static void Name(char (&field)[N], const std::string& text) {
    Name(field, N, text);
  }

  // The parts sheet: a flat grey with the pieces the tests look at.
  static Pixels Sheet() {
    Pixels sheet(1280, 960, {90, 90, 90});
    return sheet;
  }

  // A scene record: background "bg" (a pattern), one character layer
  // "ch" through mask "chm" at column 100, 120 wide, the frame piece from
  // the sheet at (0, 0) of 200x40 drawn at (20, 400), tone 192.
  void WriteScenePictures(int seed = 1) {
    WritePicture("bg", Pixels::Pattern(seed));
    WritePicture("ch", Pixels(120, 480, {200, 10, 40}));
    Pixels mask(120, 480, {0, 0, 0});
    mask.Rect(0, 0, 60, 480, {255, 255, 255});  // the left half opaque
    WritePicture("chm", mask);
    Pixels sheet = Sheet();
    sheet.Rect(0, 0, 200, 40, {30, 60, 120});
    sheet.Set(0, 39, {1, 2, 3});  // the bottom-left pixel: the key
    WritePicture("sheet", sheet);
  }
  static state::SceneState SceneRecord() {
    state::SceneState s{};
    Name(s.sheetName, "sheet");
    Name(s.backgroundName, "bg");
    Name(s.layerName[0], "bg");
    Name(s.layerName[1], "ch");
    Name(s.layerMask[1], "chm");
    s.layerX[1] = 100;
    s.layerWidth[1] = 120;
    s.layerCount = 2;
    s.windowShown = 1;
    s.windowPiece = {0, 0, 20, 400, 200, 40, 128, 255, 0, 255};
    s.tone = 192;
    s.fontSize = 24;
    s.fontWeight = 4;
    Name(s.faceName, graphics::kFaceHeiti);
    s.FontScale = state::Store().live.FontScale;
    s.textLeft = 40;
    s.textTop = 300;
    s.cursorX = 333;
    s.cursorY = 444;
    s.charStep = 26;
    s.lineStep = 30;
    s.position = 1234;
    s.registers[1] = 5;
    s.registers[11] = 12;
    Name(s.caption, "\xB2\xE2\xCA\xD4");  // 测试
    s.saveTime = {2000, 3, 5, 3, 9, 5, 7, 0};
    s.inUse = 1;
    return s;
  }
  // The composed picture the restore should build from SceneRecord.
  static Pixels ExpectedScene(int seed = 1, bool withFrame = true, bool withLayer = true) {
    Pixels p = Pixels::Pattern(seed);
    if (withLayer) {  // the mask's left half takes the picture, its right half keeps dst
      p.Rect(100, 0, 60, 480, {200, 10, 40});
    }
    if (withFrame) {
      p.Rect(20, 400, 200, 40, {30, 60, 120});
      p.Set(20, 439, Pixels::Pattern(seed).Get(20, 439));  // the key pixel stays
    }
    for (uint8_t& b : p.bytes) b = uint8_t((b * 192) >> 8);
    return p;
  }
  static bool SameRecord(const state::SceneState& a, const state::SceneState& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
};

}  // namespace vok::test
