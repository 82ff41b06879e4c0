// The demo in a web browser: the site of scripts/build web played in
// headless Chromium through the page's real mouse and touch input
// (web/test/walk.js), its pictures compared with the native program's
// pictures of the same inputs, a save kept in IndexedDB over a reload of
// the page and carried over an export and import. Runs where
// VOK_WEB_SITE names the built site (scripts/test sets it after building
// the web build); skipped otherwise.
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "formats/image_io.h"
#include "json_lite.h"

namespace vok::test {
namespace {

constexpr int kW = 640, kH = 480;

// RGB rows top down, as the page's canvas gives them.
using Rgb = std::string;

Rgb FromPng(const fs::path& png) {
  std::vector<uint8_t> bgr;
  int w = 0, h = 0;
  if (!formats::ReadPng(png.string(), bgr, w, h) || w != kW || h != kH) return "";
  Rgb rgb(static_cast<size_t>(kW) * kH * 3, '\0');
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = &bgr[(static_cast<size_t>(kH - 1 - y) * kW + x) * 3];
      char* q = &rgb[(static_cast<size_t>(y) * kW + x) * 3];
      q[0] = static_cast<char>(p[2]);
      q[1] = static_cast<char>(p[1]);
      q[2] = static_cast<char>(p[0]);
    }
  }
  return rgb;
}

// Writes `rgb` as a PNG beside it, for a person to look at.
void KeepAsPng(const Rgb& rgb, const fs::path& png) {
  if (rgb.size() != static_cast<size_t>(kW) * kH * 3) return;
  std::vector<uint8_t> bgr(rgb.size());
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const char* p = &rgb[(static_cast<size_t>(y) * kW + x) * 3];
      uint8_t* q = &bgr[(static_cast<size_t>(kH - 1 - y) * kW + x) * 3];
      q[0] = static_cast<uint8_t>(p[2]);
      q[1] = static_cast<uint8_t>(p[1]);
      q[2] = static_cast<uint8_t>(p[0]);
    }
  }
  formats::WritePng(png.string(), bgr.data(), kW, kH, kW * 3);
}

// Pixels of the labels' pale ink (as the demo's screens test counts them).
int PaleInk(const Rgb& rgb, int x, int y, int w, int h) {
  int n = 0;
  for (int yy = y; yy < y + h; ++yy) {
    for (int xx = x; xx < x + w; ++xx) {
      const auto* p =
          reinterpret_cast<const uint8_t*>(&rgb[(static_cast<size_t>(yy) * kW + xx) * 3]);
      n += p[0] >= 235 && p[1] >= 225 && p[2] >= 195;
    }
  }
  return n;
}

TEST(WebDemo, PlaysAsNativeAndKeepsItsSaveOverAReload) {
  const char* site = std::getenv("VOK_WEB_SITE");
  if (!site || !*site) {
    GTEST_SKIP() << "VOK_WEB_SITE does not name a site of scripts/build web (scripts/test sets it)";
  }
  GameDir game;
  RunResult b = BuildDemo(game);
  ASSERT_EQ(b.exitCode, 0) << b.err;
  // The native program, headless on the simulated clock, given the inputs
  // the browser gets: the pointer left where the save-file box's OK was
  // (the headless box does not wait), a new game, the system menu, its save
  // page and slot 1 chosen.
  struct Step {
    const char* name;
    int snapshotMs;
  };
  const std::vector<Step> native = {
      {"title", 6000}, {"page", 11000}, {"menu", 14000}, {"savepage", 17000}, {"confirm", 20000}};
  WriteFileText(game / "events.txt",
                "1000 move 320 271\n"
                "7000 click 320 190\n"
                "12000 rclick 320 240\n"
                "15000 click 192 422\n"
                "18000 click 222 153\n");
  std::string options = "--stop-at 21000 --events " + Quote((game / "events.txt").string());
  for (const Step& s : native) {
    options += " --snapshot " + std::to_string(s.snapshotMs) + "=" +
               Quote((game / (std::string(s.name) + ".png")).string());
  }
  RunResult r = game.RunVok(options);
  ASSERT_EQ(r.exitCode, 1) << r.err;
  const fs::path refs = game / "refs", out = game / "web";
  fs::create_directories(refs);
  for (const Step& s : native) {
    const Rgb rgb = FromPng(game / (std::string(s.name) + ".png"));
    ASSERT_FALSE(rgb.empty()) << s.name;
    WriteFileText(refs / (std::string(s.name) + ".rgb"), rgb);
  }

  const std::string walk = std::string(VOK_SOURCE_DIR) + "/web/test/walk.js";
  RunResult w = RunCommand("node " + Quote(walk) + " " + Quote(site) + " " + Quote(out.string()) +
                               " " + Quote(refs.string()),
                           game / "walk.err");
  ASSERT_EQ(w.exitCode, 0) << w.err;
  const Json results = Json::Parse(ReadFileText(out / "results.json"));
  // A tap gave the new game's page, two fingers the menu; after the reload
  // and after the import the title came without the save-file box.
  for (const char* name :
       {"title", "page", "menu", "savepage", "confirm", "title-again", "title-imported"}) {
    SCOPED_TRACE(name);
    const Json& step = results["steps"][name];
    EXPECT_TRUE(step["compared"].boolean);
    if (!step["matched"].boolean) {
      KeepAsPng(ReadFileText(out / (std::string(name) + ".rgb")),
                out / (std::string(name) + ".png"));
      ADD_FAILURE() << "the browser's picture never equalled the native one; see "
                    << (out / (std::string(name) + ".png")) << " and " << (game / name) << ".png";
    }
  }
  // The save reached IndexedDB, and after the reload the title's load page
  // shows slot 1 saved: its date covers the "no save data" text that the
  // save page showed before.
  EXPECT_TRUE(results["steps"]["saved"]["synced"].boolean);
  const Rgb before = ReadFileText(refs / "savepage.rgb");
  const Rgb load = ReadFileText(out / "loadpage.rgb");
  ASSERT_EQ(load.size(), static_cast<size_t>(kW) * kH * 3);
  KeepAsPng(load, out / "loadpage.png");
  EXPECT_GT(PaleInk(before, 134, 149, 70, 5), 20);
  EXPECT_EQ(PaleInk(load, 134, 149, 70, 5), 0);
  EXPECT_GT(PaleInk(load, 125, 121, 194, 30), 25);  // slot 1's date and time
  // The export held the save file; the new visit without the browser's
  // saves had to make one again, and the import put it back.
  bool exportedSave = false;
  for (const Json& f : results["exportedFiles"].items) exportedSave |= f.text == "Save.sav";
  EXPECT_TRUE(exportedSave);
  EXPECT_TRUE(results["imported"].boolean);
  EXPECT_TRUE(results["importSynced"].boolean);
  // What the saves hold when the page is hidden is there at the next visit.
  EXPECT_TRUE(results["hideSynced"].boolean);
  EXPECT_TRUE(results["keptOverHide"].boolean);
  // Sound starts with the first click, as the browser allows.
  EXPECT_EQ(results["soundAfterClick"].text, "running");
  // 1400×1100: twice 640×480 in whole pixels; 500×420: smaller, smooth.
  const Json& large = results["scaleLarge"];
  EXPECT_EQ(large[0].Int(), 1280);
  EXPECT_EQ(large[1].Int(), 960);
  EXPECT_TRUE(large[2].boolean);
  const Json& small = results["scaleSmall"];
  EXPECT_LT(small[0].Int(), 640);
  EXPECT_NEAR(static_cast<double>(small[0].Int()) / small[1].Int(), 640.0 / 480, 0.01);
  EXPECT_FALSE(small[2].boolean);
  // Served without the isolation headers, the page says why it cannot run.
  EXPECT_TRUE(results["withoutIsolation"].boolean);
}

}  // namespace
}  // namespace vok::test
