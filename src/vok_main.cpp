// vok: plays the game whose RUMO.INI lies in GAME_DIR.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/comfort.h"
#include "core/input.h"
#include "core/report.h"
#include "formats/text.h"
#include "graphics/canvas.h"
#include "platform/audio.h"
#include "platform/backends.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/player_config.h"
#include "platform/process.h"
#include "platform/speech.h"
#include "platform/user_files.h"
#include "platform/window.h"
#include "resources/builtin.h"
#include "resources/message_texts.h"
#include "resources/po_file.h"
#include "resources/translation.h"
#include "save/save_file.h"
#include "save/save_json.h"
#include "screens/cg_gallery.h"
#include "screens/console.h"
#include "screens/music_room.h"
#include "screens/save_pages.h"
#include "screens/scene_replay.h"
#include "screens/screen_calls.h"
#include "screens/system_menu.h"
#include "screens/title_screen.h"
#include "script/explore.h"
#include "script/reload.h"
#include "script/shown_language.h"
#include "script/warp.h"
#include "shell/startup.h"
#include "shell/window_proc.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace {

// How long an explore worker plays one route at the most.
constexpr int kExploreWorkerMinutes = 10;

const char kUsage[] =
    "usage: vok [OPTIONS] [GAME_DIR]\n"
    "Plays the game whose RUMO.INI lies in GAME_DIR, or in the user's configuration\n"
    "directory. Without GAME_DIR: the game of the current directory, else the bundled\n"
    "demo game. Relative paths are taken from the directory vok was started in.\n"
    "Exit code: 1 after a normal end, 0 when start-up fails after showing why,\n"
    "2 for a command-line or environment error, or a --warp that fell short.\n"
    "\n"
    "  --backend NAME         the window and sound backend: sdl (the default) or\n"
    "                         headless, as this vok was built with\n"
    "  --headless             no window and no sound device (--backend headless)\n"
    "  --simulated-time       run on a virtual clock (exactly repeatable runs)\n"
    "  --events FILE          input to inject: lines 'MS VERB ARGS'\n"
    "  --snapshot MS=FILE.png write the window's picture at time MS (repeatable)\n"
    "  --snapshot FILE.png    the same at the stop time (--stop-at), else at exit\n"
    "  --record-audio FILE    write the stream sent to the output device as WAV\n"
    "  --dump-state FILE      at exit, write the live state as JSON\n"
    "  --stop-at MS           at time MS close the program, answering yes\n"
    "  --screen-width N       the screen width to report (headless default 1024)\n"
    "  --clock-start N        the first reading of the simulated millisecond clock\n"
    "  --scale N              open the window at N times 640x480 (1-8); the default is\n"
    "                         scale=N of vok.ini, else the size kept from the last run\n"
    "                         (in $XDG_STATE_HOME/vok/window.ini), else the largest that\n"
    "                         fits 80 % of the desktop\n"
    "  --filter nearest|linear  whole pixels (default) or smooth scaling\n"
    "  --save-dir DIR         keep Save.sav (and its backup) in DIR; without it saves go\n"
    "                         to the game's data directory, or, when that is read-only,\n"
    "                         to $XDG_DATA_HOME/vok/TITLE/ (~/.local/share/vok/TITLE/)\n"
    "  --font FILE            the TrueType or OpenType file to draw the face 黑体 with\n"
    "  --messages en|own      message boxes and dialogs in English, or in the game's own\n"
    "                         text (the default; standard error always has both)\n"
    "  --speak                read each page and the choices aloud (speech-dispatcher)\n"
    "  --lang LL|none         show the game's translation GAME_DIR/lang/LL.po, or its\n"
    "                         own text; the default is lang= of vok.ini, else the first\n"
    "                         language of $LANGUAGE, then $LC_ALL/$LC_MESSAGES/$LANG,\n"
    "                         that the game ships; F3 cycles through them while playing\n"
    "  --speak-log FILE       write what would be spoken to FILE, one line an utterance\n"
    "  --clipboard-log FILE   write what is copied to the clipboard to FILE, one line a\n"
    "                         copy (line breaks as \\n)\n"
    "  --skip read|all        what Ctrl and the system menu's skip run through: the\n"
    "                         pages read before (read, the default in a window on the\n"
    "                         real clock; read.dat in the save directory keeps them)\n"
    "                         or everything (all, the default on the simulated clock)\n"
    "  --warp LABEL[:N]       play on the virtual clock, unseen and fast-forwarded, to\n"
    "                         the statement N statements after the label (default\n"
    "                         0, the first), then play on from there as started\n"
    "  --choose LIST          with --warp: the buttons to take at the choices met, in\n"
    "                         order, as 1,2,...; the first button when it runs out\n"
    "  --warp-limit MINUTES   with --warp: give up after this much virtual time\n"
    "                         (default 10); the warp then ends with exit code 2\n"
    "  --warp-scene FILE      with --warp: write the warped-to scene to FILE and end\n"
    "                         (exit 0) instead of playing on\n"
    "  --watch                reload while playing: the game's sources in\n"
    "                         GAME_DIR/source are watched; on a change the script is\n"
    "                         compiled again (and the pictures and sounds that changed\n"
    "                         built by voktool build), and play goes on at the same\n"
    "                         statement, registers, scene and sound kept; Shift+R\n"
    "                         reloads by hand\n"
    "  --console              F8 opens the console over the game (also console=on in\n"
    "                         vok.ini): where the script is, registers to read, set\n"
    "                         and watch, jumps to a label, the canvases' pictures and\n"
    "                         the sound channels\n"
    "  --help                 this text\n"
    "  --version              the version\n"
    "\n"
    "Keys: F11 or Alt+Enter switch between window and full screen; F12 or Print\n"
    "write the picture to ~/Pictures/vok/; Escape asks whether to quit.\n"
    "Reading comforts: wheel up, Page Up or L in a click wait opens the text log\n"
    "(wheel, arrows, Page Up/Down, Home/End and dragging scroll it; wheel down at\n"
    "its end, a right click, Escape or L close it); wheel down acts as a click;\n"
    "A switches auto-advance on and off; Ctrl+C copies the page (over the log,\n"
    "the lines shown). A gamepad: A click, B right click, Start the system menu,\n"
    "stick and D-pad from button to button in menus and choices (else the pointer),\n"
    "right shoulder held Ctrl, left shoulder the text log; mappings from\n"
    "$XDG_CONFIG_HOME/vok/gamecontrollerdb.txt.\n"
    "In the text log a green bar marks a page read for the first time this run,\n"
    "and an amber triangle a page that played a voice: clicking it plays it again.\n"
    "Keys of [vok] in $XDG_CONFIG_HOME/vok/vok.ini: text-log, wheel-advance,\n"
    "auto-advance, auto-advance-key, gamepad, speak, clipboard (on, off,\n"
    "each-page), unfocused (mute, pause, play), skip (read, all), log-voice.\n";

struct Options {
  std::string backend = "sdl";  // an entry of the backend table
  bool simulated = false;
  uint32_t clockStart = 0;
  std::string gameDir;
  std::string recordAudio;
  std::string dumpState;
  bool speak = false;
  std::string speakLog;
  std::string clipboardLog;
  std::string messages;  // "" when not given: the player's config decides
  std::string saveDir;   // likewise
  std::string font;      // likewise
  std::string lang;      // likewise, then the environment
  vok::platform::AutomationOptions automation;
  std::vector<std::string> exitSnapshots;  // --snapshot FILE, until --stop-at gives it a time
  vok::platform::DisplayOptions display;
  bool filterGiven = false;
  std::string warp;  // LABEL[:N] as given; "" when not warping
  vok::script::WarpTarget warpTarget;
  std::string choose;  // as given, for the warping run
  unsigned long long warpLimitMinutes = 10;
  std::string warpScene;  // the warping run: where the scene goes
  std::string skip;       // --skip read|all; "" when not given
  // A run of voktool explore: where its result goes, the route's answers,
  // the picture at the branch point, the virtual minutes it may take.
  std::string exploreResult;
  std::vector<int> exploreRoute;
  std::string exploreThumb;
  bool watch = false;    // reload the script from GAME_DIR/source while playing
  bool console = false;  // F8 opens the console (also console=on in vok.ini)
};

// True only when the whole text is a decimal number that fits. An empty text leaves end at the
// start, "12x" leaves it at the x, and an overflow shows in errno. The check for '-' is needed
// because strtoull accepts "-1" and wraps it to 18446744073709551615. out is written even when the
// result is false.
bool ParseNumber(const char* text, unsigned long long& out) {
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an older error would
  // otherwise make a good number fail.
  errno = 0;
  out = std::strtoull(text, &end, 10);
  return errno == 0 && end != text && *end == 0 && text[0] != '-';
}

// The names of the backend table, for the messages of --backend.
std::string BackendList() {
  std::string list;
  for (const std::string& name : vok::platform::BackendNames()) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

// One line for a command-line error; the whole text is for --help.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vok: %s; try 'vok --help'\n", message.c_str());
  return 2;
}

// A --snapshot value: MS=FILE (timed), or a bare FILE (not timed). A bare
// number is a time that lacks its file.
bool ParseSnapshot(const char* v, bool& timed, uint64_t& atMs, std::string& path) {
  unsigned long long n = 0;
  if (const char* eq = std::strchr(v, '=')) {
    if (!ParseNumber(std::string(v, eq).c_str(), n) || eq[1] == 0) return false;
    timed = true;
    atMs = n;
    path = eq + 1;
    return true;
  }
  if (v[0] == 0 || ParseNumber(v, n)) return false;
  timed = false;
  path = v;
  return true;
}

// LABEL[:N]: a label in UTF-8 (the script's own CP932 bytes kept) and the
// count of statements after it. A name may itself hold ':'; only digits
// after the last one are a count.
bool ParseWarp(const std::string& spec, vok::script::WarpTarget& target, std::string& why) {
  std::string label = spec;
  const size_t colon = spec.rfind(':');
  if (colon != std::string::npos && colon + 1 < spec.size() &&
      spec.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
    unsigned long long n = 0;
    if (!ParseNumber(spec.c_str() + colon + 1, n) || n > 100000000) {
      why = "the statement count of --warp " + spec + " is too large";
      return false;
    }
    target.statement = static_cast<int32_t>(n);
    label = spec.substr(0, colon);
  }
  if (label.empty()) {
    why = "--warp needs a label (LABEL or LABEL:N)";
    return false;
  }
  if (!vok::formats::FromUtf8(vok::formats::CodePage::Cp932, label, target.label)) {
    why = "the label of --warp " + spec + " cannot be a label of a script";
    return false;
  }
  return true;
}

// Comma-separated numbers from `low` to `high` into `out`.
bool ParseNumberList(const std::string& list, unsigned low, unsigned high, std::vector<int>& out) {
  out.clear();
  size_t from = 0;
  for (;;) {
    const size_t comma = list.find(',', from);
    const std::string item = list.substr(from, comma == std::string::npos ? comma : comma - from);
    unsigned long long n = 0;
    if (!ParseNumber(item.c_str(), n) || n < low || n > high) return false;
    out.push_back(static_cast<int>(n));
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

// 1,2,...: buttons from 1 to 4.
bool ParseChoices(const std::string& list, std::vector<int>& out) {
  return ParseNumberList(list, 1, 4, out);
}

// The explorer's answers: numbers from 0 to 255, comma-separated; "" is none.
bool ParseAnswers(const std::string& list, std::vector<int>& out) {
  out.clear();
  return list.empty() || ParseNumberList(list, 0, 255, out);
}

// 0 on success, else the exit code for a usage error.
int ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char*& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    const char* v = nullptr;
    unsigned long long n = 0;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a == "--version") {
      std::printf("vok %s\n", VOK_VERSION);
      std::exit(0);
    } else if (a == "--watch") {
      o.watch = true;
    } else if (a == "--console") {
      o.console = true;
    } else if (a == "--headless") {
      o.backend = "headless";
    } else if (a == "--backend") {
      if (!value(v) || v[0] == 0) return Fail("--backend needs a name (" + BackendList() + ")");
      if (!vok::platform::HasBackend(v)) {
        return Fail(std::string("unknown backend ") + v + " (this vok has " + BackendList() + ")");
      }
      o.backend = v;
    } else if (a == "--simulated-time") {
      o.simulated = true;
    } else if (a == "--events") {
      if (!value(v)) return Fail("--events needs a file");
      o.automation.eventsFile = v;
    } else if (a == "--snapshot") {
      if (!value(v)) return Fail("--snapshot needs MS=FILE.png or FILE.png");
      bool timed = false;
      uint64_t at = 0;
      std::string path;
      if (!ParseSnapshot(v, timed, at, path)) {
        return Fail(std::string("bad --snapshot ") + v + " (MS=FILE.png or FILE.png)");
      }
      if (timed) {
        o.automation.snapshots.push_back({at, path});
      } else {
        o.exitSnapshots.push_back(path);
      }
    } else if (a == "--record-audio") {
      if (!value(v)) return Fail("--record-audio needs a file");
      o.recordAudio = v;
    } else if (a == "--dump-state") {
      if (!value(v)) return Fail("--dump-state needs a file");
      o.dumpState = v;
    } else if (a == "--stop-at") {
      if (!value(v) || !ParseNumber(v, n)) return Fail("--stop-at needs a time in ms");
      o.automation.stopAtMs = static_cast<int64_t>(n);
    } else if (a == "--screen-width") {
      if (!value(v) || !ParseNumber(v, n) || n == 0 || n > 16384) {
        return Fail("--screen-width needs a width from 1 to 16384");
      }
      o.automation.screenWidth = static_cast<int>(n);
    } else if (a == "--clock-start") {
      if (!value(v) || !ParseNumber(v, n) || n > 0xFFFFFFFFull) {
        return Fail("--clock-start needs a number from 0 to 4294967295");
      }
      o.clockStart = static_cast<uint32_t>(n);
    } else if (a == "--speak") {
      o.speak = true;
    } else if (a == "--speak-log") {
      if (!value(v)) return Fail("--speak-log needs a file");
      o.speakLog = v;
    } else if (a == "--clipboard-log") {
      if (!value(v)) return Fail("--clipboard-log needs a file");
      o.clipboardLog = v;
    } else if (a == "--scale") {
      if (!value(v) || !ParseNumber(v, n) || n < 1 || n > 8) {
        return Fail("--scale needs a number from 1 to 8");
      }
      o.display.scale = static_cast<int>(n);
      o.display.rememberSize = false;
    } else if (a == "--filter") {
      if (!value(v) || (std::string(v) != "linear" && std::string(v) != "nearest")) {
        return Fail("--filter needs linear or nearest");
      }
      o.display.linear = std::string(v) == "linear";
      o.filterGiven = true;
    } else if (a == "--save-dir") {
      if (!value(v) || v[0] == 0) return Fail("--save-dir needs a directory");
      o.saveDir = v;
    } else if (a == "--font") {
      if (!value(v) || v[0] == 0) return Fail("--font needs a font file");
      o.font = v;
    } else if (a == "--lang") {
      if (!value(v) || v[0] == 0) return Fail("--lang needs a language (LL) or none");
      o.lang = v;
    } else if (a == "--messages") {
      vok::resources::MessageLanguage lang;
      if (!value(v) || !vok::resources::ParseMessageLanguage(v, lang) || v[0] == 0) {
        return Fail("--messages needs en or own");
      }
      o.messages = v;
    } else if (a == "--skip") {
      if (!value(v) || vok::core::ParseSkipMode(v) < 0) return Fail("--skip needs read or all");
      o.skip = v;
    } else if (a == "--warp") {
      if (!value(v)) return Fail("--warp needs LABEL or LABEL:N");
      std::string why;
      if (!ParseWarp(v, o.warpTarget, why)) return Fail(why);
      o.warp = v;
    } else if (a == "--choose") {
      if (!value(v) || !ParseChoices(v, o.warpTarget.choices)) {
        return Fail("--choose needs a list of buttons from 1 to 4, as 2,1,3");
      }
      o.choose = v;
    } else if (a == "--warp-limit") {
      if (!value(v) || !ParseNumber(v, n) || n < 1 || n > 10000) {
        return Fail("--warp-limit needs a number of minutes from 1 to 10000");
      }
      o.warpLimitMinutes = n;
    } else if (a == "--explore-worker") {
      // voktool explore's runs; not for players, so not in the usage text.
      if (!value(v) || v[0] == 0) return Fail("--explore-worker needs a file");
      o.exploreResult = v;
    } else if (a == "--explore-route") {
      if (!value(v) || !ParseAnswers(v, o.exploreRoute)) {
        return Fail("--explore-route needs a list of answers from 0 to 255");
      }
    } else if (a == "--explore-thumb") {
      if (!value(v) || v[0] == 0) return Fail("--explore-thumb needs a file");
      o.exploreThumb = v;
    } else if (a == "--warp-scene") {
      if (!value(v) || v[0] == 0) return Fail("--warp-scene needs a file");
      o.warpScene = v;
    } else if (!a.empty() && a[0] == '-') {
      return Fail("unknown option " + a);
    } else if (o.gameDir.empty()) {
      o.gameDir = a;
    } else {
      return Fail("only one GAME_DIR may be given");
    }
  }
  if (o.warp.empty() && (!o.choose.empty() || !o.warpScene.empty())) {
    return Fail("--choose and --warp-scene go with --warp");
  }
  // The warping run itself is unseen, on the virtual clock, and gives up at
  // the limit as the close box would end it.
  if (!o.warpScene.empty()) {
    o.backend = "headless";
    o.simulated = true;
    o.automation.stopAtMs = static_cast<int64_t>(o.warpLimitMinutes * 60000);
  }
  if (!o.exploreResult.empty()) {
    if (!o.warp.empty()) return Fail("--explore-worker does not go with --warp");
    o.backend = "headless";
    o.simulated = true;
    o.automation.stopAtMs = int64_t{kExploreWorkerMinutes} * 60000;
  }
  // A snapshot without a time is taken at the stop time, wherever --stop-at
  // stands; without one, at exit.
  if (o.automation.stopAtMs >= 0) {
    for (const std::string& path : o.exitSnapshots) {
      o.automation.snapshots.push_back({static_cast<uint64_t>(o.automation.stopAtMs), path});
    }
    o.exitSnapshots.clear();
  }
  return 0;
}

// The player's four channels as they stood when shutdown stopped them (or
// at exit, when start-up ended before the player ran).
struct ChannelView {
  // Plain copies of the channel's atomic words. CaptureChannels fills the struct by position, so
  // the order of these members and of its initialiser list must stay the same.
  int32_t active, state, volume, loop, loopStart, elapsed, fadeCounter, fadeStep;
  std::string name;
};
std::vector<ChannelView> gChannels;

// Starts from an empty list, so a second call replaces the first view. Each word is loaded on its
// own: while the sound still runs, the values of one channel may come from slightly different
// moments.
void CaptureChannels() {
  gChannels.clear();
  for (const vok::sound::WaveChannel& c : vok::sound::Wave().channels) {
    gChannels.push_back({c.active.load(), c.state.load(), c.volume.load(), c.loop.load(),
                         c.loopStart.load(), c.elapsed.load(), c.fadeCounter.load(),
                         c.fadeStep.load(), vok::save::FieldText(c.name, sizeof(c.name))});
  }
}

// The channels are kept as the shell stops the player at shutdown.
class ChannelCapture : public vok::shell::ProgramEvents {
 public:
  void SoundStopping() override { CaptureChannels(); }
};

// The live state at exit: the scene record, the settings, the slots' inUse
// words and the four channels.
bool WriteStateDump(const std::string& path) {
  if (gChannels.empty()) CaptureChannels();
  const vok::state::SaveStore& st = vok::state::Store();
  std::string json =
      vok::save::StateJson(st.systemData, st.live, st.slots, [](vok::save::JsonWriter& w) {
        w.Key("channels").BeginArray();
        for (const ChannelView& c : gChannels) {
          w.BeginObject();
          w.Key("active").Int(c.active);
          w.Key("name").String(c.name);
          w.Key("state").Int(c.state);
          w.Key("volume").Int(c.volume);
          w.Key("loop").Int(c.loop);
          w.Key("loopStart").Int(c.loopStart);
          w.Key("elapsed").Int(c.elapsed);
          w.Key("fadeCounter").Int(c.fadeCounter);
          w.Key("fadeStep").Int(c.fadeStep);
          w.EndObject();
        }
        w.EndArray();
        w.Key("saveFile").String(vok::shell::ChosenSaveFile());
      });
  return vok::platform::WriteWholeFile(path, json);
}

// The voktool beside this vok: installed side by side, or in the build
// tree. "" when there is none.
std::string FindVoktool() {
  const std::string exeDir = vok::platform::ExecutableDir();
  for (const char* candidate : {"/voktool", "/../tools/voktool"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(exeDir + candidate, ec)) return exeDir + candidate;
  }
  return "";
}

// --watch: the game's sources, the build of its pictures and sounds by the
// voktool beside vok, and the watch over them. 0, or the exit code after
// saying why.
int SetUpReload(const std::string& ini) {
  std::error_code ec;
  const std::filesystem::path game =
      std::filesystem::absolute(ini, ec).lexically_normal().parent_path();
  const std::filesystem::path source = game / "source";
  if (!std::filesystem::is_directory(source / "script", ec)) {
    return Fail("--watch needs a game built by voktool build: " + (source / "script").string() +
                " is not there");
  }
  vok::script::ReloadSetup setup;
  setup.sourceDir = source.string();
  const std::string voktool = FindVoktool();
  if (voktool.empty()) {
    std::fprintf(stderr, "vok: no voktool beside vok: a reload compiles the script alone\n");
  } else {
    setup.rebuild = [voktool, game] {
      return vok::platform::RunProcess({voktool, "build", game.string()});
    };
  }
  vok::script::EnableReload(setup);
  return 0;
}

// The bundled demo game: installed beside the program (PREFIX/share/vok/demo
// for PREFIX/bin/vok), else built on demand with the voktool beside vok
// into the player's cache directory. "" when neither is there.
std::string BundledDemo() {
  const std::string exeDir = vok::platform::ExecutableDir();
  std::string ini = vok::platform::ResolveExisting(exeDir + "/../share/vok/demo/RUMO.INI");
  if (!ini.empty()) return ini;
  const std::string cache = vok::platform::PlayerCacheDir();
  if (cache.empty()) return "";
  const std::string dir = cache + "/demo";
  ini = vok::platform::ResolveExisting(dir + "/RUMO.INI");
  if (!ini.empty()) return ini;
  const std::string voktool = FindVoktool();
  if (voktool.empty() || !vok::platform::MakePlayerDirs(cache)) return "";
  std::fprintf(stderr, "vok: no game given; building the demo game in %s\n", dir.c_str());
  if (vok::platform::RunProcess({voktool, "demo", "build", dir}) != 0) return "";
  return vok::platform::ResolveExisting(dir + "/RUMO.INI");
}

// The game's settings file: that of GAME_DIR (or, failing it, the user's
// configuration directory); without GAME_DIR, that of the current directory
// or the configuration directory, else the demo's. "" after saying why.
std::string FindGame(const std::string& gameDir) {
  std::error_code ec;
  // A GAME_DIR that is not a directory is an error of its own. It does not fall through to the
  // configuration directory, so a mistyped path cannot start some other game.
  if (!gameDir.empty() && !std::filesystem::is_directory(gameDir, ec)) {
    std::fprintf(stderr, "vok: %s: not a directory\n", gameDir.c_str());
    return "";
  }
  std::string ini = vok::shell::FindSettingsFile(gameDir);
  // The demo stands in only when no directory was named; a named directory without a settings file
  // ends in the message below.
  if (ini.empty() && gameDir.empty()) ini = BundledDemo();
  if (ini.empty()) {
    std::fprintf(stderr, "vok: no RUMO.INI in %s or in %s\n",
                 gameDir.empty() ? "the current directory" : gameDir.c_str(),
                 vok::platform::UserConfigDir().c_str());
    if (gameDir.empty()) std::fprintf(stderr, "vok: and the bundled demo game is not there\n");
  }
  return ini;
}

// The program changes into the game's data directory: a relative path of
// an option is made absolute first, from where vok was started.
void AbsolutePaths(Options& o) {
  auto fix = [](std::string& p) {
    if (p.empty() || p[0] == '/') return;
    std::error_code ec;
    std::filesystem::path a = std::filesystem::absolute(p, ec);
    if (!ec) p = a.lexically_normal().string();
  };
  fix(o.gameDir);
  fix(o.saveDir);
  fix(o.font);
  fix(o.recordAudio);
  fix(o.dumpState);
  fix(o.speakLog);
  fix(o.clipboardLog);
  fix(o.automation.eventsFile);
  fix(o.warpScene);
  fix(o.exploreResult);
  fix(o.exploreThumb);
  for (auto& shot : o.automation.snapshots) fix(shot.path);
  for (auto& path : o.exitSnapshots) fix(path);
}

// The player's font file for 黑体: the option, else the config's key.
int SetUpFont(const Options& o) {
  std::string font = o.font;
  if (font.empty()) {
    font = vok::platform::PlayerConfigValue("font");
    font = vok::platform::PlayerPath(font, std::getenv("HOME"), vok::platform::CurrentDir());
  }
  if (font.empty()) return 0;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(font, ec)) {
    std::fprintf(stderr, "vok: %s: no such font file\n", font.c_str());
    return 2;
  }
  vok::platform::SetFaceFile(font);
  return 0;
}

// The message table, and which text the boxes show: the option, else the
// player's config, else the game's own.
int SetUpMessages(const Options& o) {
  // ParseOptions has already checked the option's value, so a name that fails to parse below can
  // only come from the player's config. That is why the message names the config file.
  std::string name = o.messages;
  if (name.empty()) name = vok::platform::PlayerConfigValue("messages");
  vok::resources::MessageLanguage lang = vok::resources::MessageLanguage::Own;
  if (!vok::resources::ParseMessageLanguage(name, lang)) {
    std::fprintf(stderr, "vok: %s: messages=%s is not en or own\n",
                 vok::platform::PlayerConfigPath().c_str(), name.c_str());
    return 2;
  }
  // The lookup of English texts is handed over in both modes; only the second argument depends on
  // the chosen language. Standard error can thus carry both texts even when the boxes show the
  // game's own.
  vok::platform::SetMessageGloss(
      [](std::string_view text) { return vok::resources::EnglishText(text); },
      lang == vok::resources::MessageLanguage::English);
  return 0;
}

// The translation shown: the option, else the player's config, else the
// environment's first language that the game ships in lang/.
int SetUpLanguage(const Options& o, const std::string& ini) {
  // A build that reads no PO files tries only when asked to.
  if (!vok::resources::PoFilesReadable() && o.lang.empty()) return 0;
  const std::string langDir = (std::filesystem::path(ini).parent_path() / "lang").string();
  const std::vector<std::string> shipped = vok::resources::ShippedLanguages(langDir);
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  vok::resources::LanguageWish wish;
  wish.option = o.lang;
  wish.config = vok::platform::PlayerConfigValue("lang");
  wish.languageVariable = env("LANGUAGE");
  wish.lcAll = env("LC_ALL");
  wish.lcMessages = env("LC_MESSAGES");
  wish.lang = env("LANG");
  std::string error;
  const std::string first = vok::resources::ChooseLanguage(wish, shipped, error);
  if (!error.empty()) {
    std::fprintf(stderr, "vok: %s\n", error.c_str());
    return 2;
  }
  std::vector<std::string> errors;
  vok::script::SetUpTranslations(langDir, shipped, first, errors);
  vok::platform::SetMessageTranslation(
      [](std::string_view text) { return vok::script::ScreenTranslation("message", text); });
  for (const std::string& e : errors) std::fprintf(stderr, "vok: %s", e.c_str());
  return 0;
}

// Global because Finish may be called from the quit-signal callback, which has no way to receive
// main's local variables.
Options gOptions;

// The end of the process, once, whichever thread gets here first.
[[noreturn]] void Finish(int code) {
  static std::atomic<bool> finishing{false};
  if (finishing.exchange(true)) {
    for (;;) vok::platform::SleepMs(1000);  // the other one ends the process
  }
  if (!gOptions.dumpState.empty() && !WriteStateDump(gOptions.dumpState)) {
    std::fprintf(stderr, "vok: cannot write %s\n", gOptions.dumpState.c_str());
  }
  for (const std::string& path : gOptions.exitSnapshots) vok::platform::WriteWindowSnapshot(path);
  vok::platform::CloseAudioBackend();
  vok::platform::StopSpeech();
  vok::core::FlushReports();
  std::fflush(stdout);
  std::fflush(stderr);
  // The script and audio threads may still be asleep; nothing waits for
  // them, and no static object is torn down under their feet.
  std::_Exit(code);
}

// The player's settings file fills in what the command line leaves open.
// Its scale= wins over the size kept from the last run, as --scale does,
// and the run then keeps no size either.
void ReadPlayerDisplaySettings(Options& o) {
  if (o.display.scale == 0) {
    const int s = std::atoi(vok::platform::PlayerConfigValue("scale").c_str());
    if (s >= 1 && s <= 8) {
      o.display.scale = s;
      o.display.rememberSize = false;
    }
  }
  if (!o.filterGiven) o.display.linear = vok::platform::PlayerConfigValue("filter") == "linear";
}

// A directory of our own for the warped-to scene: made anew (never one that
// is there already), readable by this user alone. "" when none can be made.
std::string MakeWarpDir() {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return "";
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::filesystem::path dir = base / ("vok-warp-" + std::to_string(random()));
    if (std::filesystem::create_directory(dir, ec)) {
      std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
      return dir.string();
    }
  }
  return "";
}

// The warp is a run of its own, started from here: unseen on the virtual
// clock, it plays to the statement and writes the scene, which this run
// then takes up in place of the start of the script. 0 when the scene is
// loaded, else the exit code (the warping run has said why).
int WarpFirst(const Options& o, const std::string& ini, const char* argv0) {
  const std::string dir = MakeWarpDir();
  if (dir.empty()) {
    std::fprintf(stderr, "vok: cannot make a directory for the warp\n");
    return 2;
  }
  const std::string scene = dir + "/scene";
  // This very program, whatever name it was started by.
  const std::string self = vok::platform::ExecutablePath();
  std::vector<std::string> args = {self.empty() ? std::string(argv0) : self,
                                   "--warp",
                                   o.warp,
                                   "--warp-scene",
                                   scene,
                                   "--warp-limit",
                                   std::to_string(o.warpLimitMinutes)};
  auto pass = [&](const char* option, const std::string& value) {
    if (value.empty()) return;
    args.push_back(option);
    args.push_back(value);
  };
  pass("--choose", o.choose);
  pass("--save-dir", o.saveDir);
  pass("--font", o.font);
  pass("--messages", o.messages);
  pass("--lang", o.lang);
  args.push_back(std::filesystem::path(ini).parent_path().string());
  const int rc = vok::platform::RunProcess(args);
  std::string why;
  const bool loaded = rc == 0 && vok::script::LoadWarpScene(scene, why);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (loaded) return 0;
  if (rc == 0) std::fprintf(stderr, "vok: warp: %s\n", why.c_str());
  if (rc < 0) std::fprintf(stderr, "vok: warp: the warping run did not end normally\n");
  return 2;
}

// The warping run: armed before the script starts; it ends where the
// target is met.
void ArmWarpRun(const Options& o) {
  vok::script::ArmWarp(o.warpTarget, [](vok::script::WarpEnd end) {
    if (end == vok::script::WarpEnd::NoLabel) {
      std::fprintf(stderr, "vok: warp: the script has no label of --warp %s\n",
                   gOptions.warp.c_str());
      Finish(2);
    }
    if (!vok::script::WriteWarpScene(gOptions.warpScene)) {
      std::fprintf(stderr, "vok: warp: cannot write %s\n", gOptions.warpScene.c_str());
      Finish(2);
    }
    Finish(0);
  });
}

// A run of voktool explore: it replays the route's answers and ends at the
// next branch point, or where the route ends, writing what it found.
void WriteExploreResult(const vok::script::ExploreStop& stop, const std::string& end) {
  if (stop.kind == vok::script::ExploreStop::Kind::Branch && !gOptions.exploreThumb.empty() &&
      !vok::script::WriteExploreThumbnail(gOptions.exploreThumb)) {
    std::fprintf(stderr, "vok: cannot write %s\n", gOptions.exploreThumb.c_str());
  }
  if (!vok::platform::WriteWholeFile(gOptions.exploreResult,
                                     vok::script::ExploreResultJson(stop, end))) {
    std::fprintf(stderr, "vok: cannot write %s\n", gOptions.exploreResult.c_str());
    Finish(2);
  }
}

void ArmExploreRun(const Options& o) {
  vok::script::ArmExplore(o.exploreRoute, [](const vok::script::ExploreStop& stop) {
    // The close at the time limit ends the thread too.
    const bool limit =
        stop.kind == vok::script::ExploreStop::Kind::ThreadEnd && vok::core::QuitRequested() == 1;
    WriteExploreResult(stop, limit ? "limit" : vok::script::ExploreEndName(stop.kind));
    Finish(0);
  });
}

}  // namespace

int main(int argc, char** argv) {
  Options& o = gOptions;
  if (int rc = ParseOptions(argc, argv, o)) return rc;
  // Before any thread starts, so that none of them is interrupted.
  vok::platform::WatchQuitSignals([] { Finish(1); });
  vok::core::SetReportCaption(vok::resources::Settings().title);
  for (const std::string& line : vok::platform::UnknownPlayerConfigKeys()) {
    std::fprintf(stderr, "vok: %s\n", line.c_str());
  }
  if (int rc = SetUpMessages(o)) return rc;
  AbsolutePaths(o);
  // An explorer's run keeps what it says (reports among it) beside its result.
  if (!o.exploreResult.empty()) {
    if (std::freopen((o.exploreResult + ".err").c_str(), "w", stderr) == nullptr) return 2;
    vok::platform::LockAcrossProcesses(false);
  }
  if (int rc = SetUpFont(o)) return rc;
  std::string ini = FindGame(o.gameDir);
  if (ini.empty()) return 2;
  if (int rc = SetUpLanguage(o, ini)) return rc;
  if (!o.warp.empty() && o.warpScene.empty()) {
    if (int rc = WarpFirst(o, ini, argv[0])) return rc;
  }
  vok::core::LoadComfortSettings();
  if (!o.skip.empty()) vok::core::ComfortConfig().skipRead = vok::core::ParseSkipMode(o.skip);
  o.automation.gamepads = vok::core::ComfortConfig().gamepad;
  vok::platform::InitClock(o.simulated, o.clockStart);
  vok::core::SettleClockDefaults(o.simulated);
  ReadPlayerDisplaySettings(o);
  vok::platform::SetDisplayOptions(o.display);
  // The default, sdl, is the one entry a build may lack.
  const std::string& backend = o.backend;
  if (!vok::platform::HasBackend(backend)) {
    std::fprintf(stderr, "vok: this vok was built without a window; use --headless\n");
    return 2;
  }
  if (!vok::platform::SelectBackend(backend, o.automation)) {
    const std::string& err = vok::platform::AutomationError();
    std::fprintf(stderr, "vok: %s\n",
                 err.empty() ? "cannot open a window (no display?); try --headless" : err.c_str());
    return 2;
  }
  if (!o.speakLog.empty() || o.speak || vok::core::ComfortConfig().speak) {
    std::string why;
    const bool toLog = !o.speakLog.empty();
    if (!vok::platform::StartSpeech(
            toLog ? vok::platform::SpeechOutput::Log : vok::platform::SpeechOutput::Dispatcher,
            o.speakLog, why)) {
      std::fprintf(stderr, "vok: %s\n", why.c_str());
      if (toLog) return 2;
    }
  }
  if (!o.clipboardLog.empty() && !vok::platform::OpenClipboardLog(o.clipboardLog)) {
    std::fprintf(stderr, "vok: cannot write the clipboard log %s\n", o.clipboardLog.c_str());
    return 2;
  }
  if (vok::core::ComfortConfig().autoAtStart) vok::core::SetAutoAdvance(true);
  // Before the lock named by its title and before any save file.
  if (vok::shell::ReadGameSettings(ini) == 0) Finish(0);
  if (!vok::platform::SelectAudioBackend(std::string_view(backend), o.recordAudio)) {
    std::fprintf(stderr, "vok: cannot write %s\n", o.recordAudio.c_str());
    return 2;
  }
  static ChannelCapture capture;
  vok::shell::SetProgramEvents(&capture);
  vok::screens::InstallSystemMenu();
  vok::screens::InstallScreenCalls();
  if (!o.exploreResult.empty()) {
    ArmExploreRun(o);
    vok::shell::RunProgram(ini, o.saveDir);
    // The time limit closed the program before the script thread saw it
    // (else the thread has written the result and ends the process).
    if (vok::script::Exploring()) {
      vok::script::ExploreStop stop;
      stop.kind = vok::script::ExploreStop::Kind::ThreadEnd;
      WriteExploreResult(stop, "limit");
    }
    Finish(0);
  }
  if (o.console || vok::platform::PlayerConfigValue("console") == "on") {
    vok::screens::EnableConsole();
  }
  if (o.watch && o.warpScene.empty()) {
    if (int rc = SetUpReload(ini)) return rc;
  }
  if (o.warpScene.empty()) Finish(vok::shell::RunProgram(ini, o.saveDir));
  ArmWarpRun(o);
  const int rc = vok::shell::RunProgram(ini, o.saveDir);
  if (rc == 1) {
    std::fprintf(stderr,
                 "vok: warp: %s was not reached: the story ended, or waited for what a warp "
                 "cannot give (a click on a hit map or a polled rectangle, a minigame), or %llu "
                 "virtual minutes passed first\n",
                 o.warp.c_str(), o.warpLimitMinutes);
  }
  Finish(2);
}
