// voktool new DIR: a small game to start from. It writes the game's sources
// (a script, picture and sound recipes) into DIR/source and builds them
// into DIR with the game builder, so that "vok DIR" plays at once and the
// maker edits the sources and builds again with "voktool build DIR". The
// pieces that the built-in screens cut from the parts sheet come from the
// demo's own parts recipes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game_build.h"
#include "output_file.h"
#include "platform/files.h"
#include "resources/builtin.h"
#include "tool_registry.h"

namespace vok::tool {
namespace {

namespace fs = std::filesystem;

// The story: the title screen, one page of text, a choice of two, a save.
constexpr char kScript[] = R"(; A new game. Build it again after a change with
;   voktool build GAME_DIR
; The two labels below are the ones the program jumps to by itself.
&初期設定&
; The title screen: new game, continue (once saved), exit.
ZTIT()
ST(第一幕)
; The parts sheet holds the pieces of the built-in screens (the system menu
; of the right button, the save and load pages, the yes/no panel, the
; settings screen) and the message-window frame, the click-wait icon and the
; choice buttons. The frame's black inside darkens the scene under it; the
; colour of its bottom-left corner (magenta) is transparent.
GSPS(sheet)
GWS(680,560,600,140,20,330,96,0,0,0)
CS(24,30,1,18,4)
CWAS(680,710,16,16,4,150)
; The scene: a background, the frame on it, a cross-fade.
GS(room)
GPL()
GWP()
GE(1,0,0)
PWB(0,B01.wav,1,0,80,2,0)
CPS(44,350)
CP(欢迎来到新的游戏。
这是第一页文字，点击鼠标继续。)
CW(2)
CP(往哪边走呢？)
SEGS(0,200,140,680,740,240,36,96,260,146)
SEGS(1,200,190,680,780,240,36,96,260,196)
SEP(2,左边,右边,,,R10)
; SEP leaves its buttons on the picture: the scene is put together again.
GS(room)
GPL()
GWP()
GF()
CPS(44,350)
RICJ(R10,=,1,右の道)
&左の道&
CP(你走向左边的小路。)
CW(2)
SJ(セーブ)
&右の道&
CP(你走向右边的大道。)
CW(2)
&セーブ&
; SS saves the game: "continue" on the title comes back here.
SS()
CP(游戏已保存。点击回到标题。)
CW(2)
PWB(0,B01.wav,3,0,80,2,0)
SJ(初期設定)
&Ｈシーントップ&
SJ(初期設定)
%
)";

// Written as it stands to source/pictures.txt. The three title pictures belong together: each
// button has the same rectangle in all of them, so a button that moves must move in title_01,
// title_02 and title_06 alike. The one at y 200 is blue 10 in the map, the one at 240 is 50 and
// the one at 280 is 40. The names "sheet" and "room" are used by the script's GSPS and GS. The
// script's GWS, CWAS and SEGS carry the sheet's coordinates, so the window part cannot shift
// alone; its frame ends exactly at the sheet's right edge, 680 + 600 = 1280.
constexpr char kPictures[] = R"(# The pictures of the game, drawn from recipes:
#   picture NAME WIDTH HEIGHT [loose]   ...   end
# Operations: fill R G B | vgradient X Y W H R1 G1 B1 R2 G2 B2 | rect X Y W H R G B
#             checker X Y W H SIZE R1 G1 B1 R2 G2 B2 | disc CX CY RADIUS R G B
#             text X Y EM R G B WORDS | use PARTS DX DY
# "use" draws a parts block (parts NAME ... end, in any recipe file; see
# pictures.d/) shifted by DX, DY.
# The loading picture lies beside the pack: it is shown before the pack opens.
picture nowload 640 480 loose
vgradient 0 0 640 480 20 24 50 50 70 120
text 260 220 32 230 230 240 载入中
end

# The title's main page, the same page lit, and its region map, whose blue
# byte names the choice under each pixel: new game 10, exit 40, continue 50.
picture title_01 640 480
vgradient 0 0 640 480 30 40 80 100 70 120
rect 150 70 340 70 240 220 170
rect 156 76 328 58 60 40 90
text 224 84 40 250 230 180 新的游戏
rect 240 200 160 30 70 90 150
rect 240 240 160 30 70 90 150
rect 240 280 160 30 70 90 150
text 284 203 24 240 240 250 开始
text 284 243 24 240 240 250 继续
text 284 283 24 240 240 250 结束
end
picture title_02 640 480
vgradient 0 0 640 480 30 40 80 100 70 120
rect 150 70 340 70 240 220 170
rect 156 76 328 58 60 40 90
text 224 84 40 250 230 180 新的游戏
rect 240 200 160 30 250 210 120
rect 240 240 160 30 250 210 120
rect 240 280 160 30 250 210 120
text 284 203 24 50 30 80 开始
text 284 243 24 50 30 80 继续
text 284 283 24 50 30 80 结束
end
picture title_06 640 480
fill 255 255 255
rect 240 200 160 30 0 0 10
rect 240 240 160 30 0 0 50
rect 240 280 160 30 0 0 40
end

# The parts sheet, magenta where nothing is drawn: the parts "system" and
# "window" of pictures.d/00-parts.txt. "system" holds the pieces of the
# built-in screens at the places they read them from; "window" the
# message-window frame at (680, 560), 600x140, the click-wait icon's four
# frames at (680, 710), 16x16 each, and four choice buttons at (680, 740),
# (680, 780), (680, 820) and (680, 860), 240x36.
picture sheet 1280 960
fill 255 0 255
use system 0 0
use window 0 0
end

# The scene: a room with a window onto the evening.
picture room 640 480
vgradient 0 0 640 480 110 90 70 50 40 30
rect 380 60 200 160 120 160 210
rect 386 66 188 148 250 170 110
disc 480 180 30 255 220 150
rect 0 360 640 120 80 60 40
end
)";

// Written as it stands to source/sounds.txt. The script's PWB lines play B01.wav, so a new name
// has to change in both places. The four tones of one second start at 0, 1, 2 and 3, which fills
// the 4.0 seconds without a gap or an overlap.
constexpr char kSounds[] = R"(# The sounds of the game, synthesised from recipes:
#   sound NAME RATE CHANNELS SECONDS   tone FREQUENCY AMPLITUDE START DURATION   end
# Names beginning with B are music and lie beside the script; others go to wave/.
sound B01.wav 22050 2 4.0
tone 262 0.15 0.0 1.0
tone 330 0.15 1.0 1.0
tone 392 0.15 2.0 1.0
tone 330 0.15 3.0 1.0
end
)";

// Returns the exit code for a file error, so that a caller can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "voktool new: %s\n", message.c_str());
  return 1;
}

// Works in an order where each step needs the one before: check DIR, make the source directories,
// copy the demo's parts, write the sources, build them into DIR, then write the settings. The
// first failure ends it with a nonzero code, and what was written by then stays.
int New(const std::vector<std::string>& args) {
  // A leading '-' is taken for a mistyped option, not a directory; "./-x" still reaches a
  // directory of that name. The test for an empty word comes before its first character is read.
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    std::fprintf(stderr, "usage: voktool new DIR\n");
    return 2;
  }
  const fs::path dir(args[0]);
  std::error_code ec;
  // A missing or an empty DIR passes. A regular file with bytes in it counts as not empty and is
  // refused here; an empty file passes and then fails in create_directories below.
  if (fs::exists(dir, ec) && !fs::is_empty(dir, ec)) {
    return Fail(dir.string() + " is not empty; a new game needs a directory of its own");
  }
  const fs::path source = dir / "source";
  // Makes DIR and DIR/source on the way, as both lie above script.
  fs::create_directories(source / "script", ec);
  // Runs only after a success, because a second call would overwrite ec and lose the first error.
  if (!ec) fs::create_directories(source / "pictures.d", ec);
  if (ec) return Fail("cannot create " + source.string());
  // The pieces of the built-in screens and of the message window are the
  // demo's: its parts file is copied in, for the sheet to draw with "use".
  const fs::path parts = fs::path(DemoSourceDir()) / "pictures.d" / "00-parts.txt";
  // Read before any source file is written. The picture recipes draw the sheet from this file's
  // "system" and "window" parts, so no game can be built without it.
  std::string partsText;
  if (!platform::ReadWholeFile(parts.string(), partsText)) {
    return Fail("cannot copy " + parts.string() + ": it cannot be read");
  }
  // The chain stops at the first file that fails. WriteOutputFile has reported the reason by then,
  // so Fail is not called for a second message. Each text becomes a string_view that ends before
  // the array's closing NUL.
  if (!WriteOutputFile((source / "pictures.d" / "00-parts.txt").string(), partsText) ||
      !WriteOutputFile((source / "script" / "00-game.txt").string(), kScript) ||
      !WriteOutputFile((source / "pictures.txt").string(), kPictures) ||
      !WriteOutputFile((source / "sounds.txt").string(), kSounds)) {
    return 1;
  }
  // Then RUMO.INI, with the directory's name as the game's title.
  if (int rc = BuildGame({source, dir, "voktool new", std::string(resources::kDefaultScriptKey)}))
    return rc;
  if (int rc = WriteFirstSettings(dir)) return rc;
  // The directory fills the first, second and fourth places, the source path the third.
  std::printf(
      "a new game in %s: play it with 'vok %s'; its sources are in %s; after a change, "
      "'voktool build %s' builds it again\n",
      dir.string().c_str(), dir.string().c_str(), source.string().c_str(), dir.string().c_str());
  return 0;
}

constexpr const char* kNewHelp =
    "Writes a small game into DIR (which must be empty or missing): RUMO.INI, a script\n"
    "with a title screen, a page of text, a choice and a save, pictures drawn from\n"
    "recipes (the pieces of the system menu, the save and load pages and the settings\n"
    "screen are the demo's) and a sound. 'vok DIR' plays it at once; its sources are\n"
    "kept in DIR/source\n"
    "('voktool build DIR' builds them again).\n"
    "Exit codes: 0 written, 1 a file error or a DIR that is not empty, 2 bad arguments.\n";
// With no verb, main hands over the word after "new" as the first argument: "voktool new mygame"
// passes {mygame}.
const ToolRegistrar kNew({"new", "", "new DIR", New, kNewHelp});

}  // namespace
}  // namespace vok::tool
