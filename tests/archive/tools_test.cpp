// voktool pack and lzss, run as processes on fixtures made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/image.h"
#include "archive/lzss.h"
#include "archive/pack.h"
#include "tool_fixture.h"

namespace vok::archive {
namespace {

using testing::Bgr;
using testing::OwnCanvas;
using testing::Picture;
using testing::Str;
using testing::ToolTest;
using testing::WriteFile;
namespace fs = std::filesystem;

TEST_F(ToolTest, BuiltPackLoadsInTheRuntime) {
  Pictures();
  for (const char* flag : {"", " --lzss"}) {
    SCOPED_TRACE(flag);
    ASSERT_EQ(Tool("pack build art -o game" + std::string(flag)), 0) << err_;
    ResetArchiveForTests();
    ASSERT_TRUE(platform::SetCurrentDir((dir_ / "game").string()));
    ASSERT_EQ(OpenPack(), 1);
    OwnCanvas canvas(640, 480, {9, 9, 9});
    LoadImageToCanvas("alpha", canvas.c);
    EXPECT_EQ(canvas.Get(0, 0), (Bgr{10, 20, 30}));
    EXPECT_EQ(canvas.Get(29, 19), (Bgr{1, 2, 3}));
    EXPECT_EQ(canvas.Get(30, 0), (Bgr{9, 9, 9}));
    LoadImageToCanvas("BETA", canvas.c);
    EXPECT_EQ(canvas.Get(639, 479), (Bgr{40, 50, 60}));
    EXPECT_TRUE(Reports().empty());
    ClosePack();
    ASSERT_TRUE(platform::SetCurrentDir(dir_.string()));
  }
  // The .gr form is compressed; the index names the entries so.
  EXPECT_LT(fs::file_size(dir_ / "game" / "pack.dat"), 921654u / 4);
  const std::string index = Read(dir_ / "game" / "index.idx");
  ASSERT_EQ(index.size(), 120u);
  EXPECT_STREQ(index.c_str(), "Alpha.gr");
  EXPECT_STREQ(index.c_str() + 60, "beta.gr");
}

TEST_F(ToolTest, ListAndExtract) {
  Pictures();
  ASSERT_EQ(Tool("pack build art -o game"), 0) << err_;
  ASSERT_EQ(Tool("pack list game"), 0) << err_;
  EXPECT_NE(out_.find("Alpha.bmp"), std::string::npos) << out_;
  EXPECT_NE(out_.find("beta.BMP"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("notes"), std::string::npos) << out_;
  ASSERT_EQ(Tool("pack extract game -o all"), 0) << err_;
  EXPECT_EQ(Read(dir_ / "all" / "Alpha.bmp"), Read(dir_ / "art" / "Alpha.bmp"));
  EXPECT_EQ(Read(dir_ / "all" / "beta.BMP"), Read(dir_ / "art" / "beta.BMP"));
  // By entry name or bare picture name, without regard to case.
  ASSERT_EQ(Tool("pack extract game ALPHA.BMP -o one"), 0) << err_;
  EXPECT_TRUE(fs::exists(dir_ / "one" / "Alpha.bmp"));
  EXPECT_FALSE(fs::exists(dir_ / "one" / "beta.BMP"));
  ASSERT_EQ(Tool("pack extract game beta -o two"), 0) << err_;
  EXPECT_TRUE(fs::exists(dir_ / "two" / "beta.BMP"));
  EXPECT_EQ(Tool("pack extract game gamma -o three"), 1);
  EXPECT_NE(err_.find("gamma is not in the pack"), std::string::npos) << err_;
}

// pack.dat is written as the pictures are read: a failed build must leave
// the pack that was there (and no part file) and a good one replaces it;
// a case twin far down a long list is still found.
TEST_F(ToolTest, FailedBuildKeepsTheOldPackAndLeavesNothingBehind) {
  Pictures();
  ASSERT_EQ(Tool("pack build art -o game"), 0) << err_;
  const std::string oldIndex = Read(dir_ / "game" / "index.idx");
  const std::string oldData = Read(dir_ / "game" / "pack.dat");

  fs::create_directories(dir_ / "many");
  const std::string one = Str(Picture(2, 2, {7, 8, 9}).Bmp());
  for (int i = 0; i < 1500; ++i) WriteFile(dir_ / "many" / ("p" + std::to_string(i) + ".bmp"), one);
  WriteFile(dir_ / "many" / "P1499.bmp", one);
  EXPECT_EQ(Tool("pack build many -o game"), 1);
  EXPECT_NE(err_.find("p1499.bmp: another picture has the same name but for letter case"),
            std::string::npos)
      << err_;
  EXPECT_EQ(Read(dir_ / "game" / "index.idx"), oldIndex);
  EXPECT_EQ(Read(dir_ / "game" / "pack.dat"), oldData);
  EXPECT_FALSE(fs::exists(dir_ / "game" / "pack.dat.partial"));
  EXPECT_EQ(Tool("pack build many -o fresh"), 1);
  EXPECT_FALSE(fs::exists(dir_ / "fresh"));

  fs::remove(dir_ / "many" / "P1499.bmp");
  ASSERT_EQ(Tool("pack build many -o game"), 0) << err_;
  EXPECT_EQ(Read(dir_ / "game" / "index.idx").size(), 1500 * sizeof(archive::PackEntry));
  EXPECT_EQ(Read(dir_ / "game" / "pack.dat").size(), 1500 * one.size());
  EXPECT_FALSE(fs::exists(dir_ / "game" / "pack.dat.partial"));
  EXPECT_NE(out_.find("1500 pictures, " + std::to_string(1500 * one.size()) + " bytes of data"),
            std::string::npos)
      << out_;
}

// Pictures are read and coded on several threads at once: the pack, and
// the messages about bad pictures, are the same on any number of them.
TEST_F(ToolTest, BuildGivesTheSameBytesAndMessagesOnAnyNumberOfThreads) {
  fs::create_directories(dir_ / "many");
  for (int i = 0; i < 37; ++i) {
    Picture p(40 + i * 7, 30 + i, {static_cast<uint8_t>(i * 5), 90, static_cast<uint8_t>(255 - i)});
    for (int x = 0; x < p.width; x += 3) p.Set(x, i % p.height, {1, 2, static_cast<uint8_t>(x)});
    WriteFile(dir_ / "many" / ("p" + std::to_string(100 + i) + ".bmp"), Str(p.Bmp()));
  }
  for (const char* flag : {"", " --lzss"}) {
    SCOPED_TRACE(flag);
    std::string index, data;
    for (const char* jobs : {"1", "2", "5", "16"}) {
      SCOPED_TRACE(jobs);
      const std::string out = std::string("out") + jobs;
      ASSERT_EQ(Tool("pack build many -o " + out + flag + " --jobs " + jobs), 0) << err_;
      if (index.empty()) {
        index = Read(dir_ / out / "index.idx");
        data = Read(dir_ / out / "pack.dat");
        ASSERT_EQ(index.size(), 37 * sizeof(PackEntry));
        continue;
      }
      EXPECT_TRUE(Read(dir_ / out / "index.idx") == index);
      EXPECT_TRUE(Read(dir_ / out / "pack.dat") == data);
    }
  }
  // Problems far apart in the list, in batches of their own or not.
  WriteFile(dir_ / "many" / "p105.bmp", "BM too short");
  WriteFile(dir_ / "many" / "P130.bmp", Str(Picture(2, 2).Bmp()));
  std::string messages;
  for (const char* jobs : {"1", "3", "16"}) {
    SCOPED_TRACE(jobs);
    EXPECT_EQ(Tool("pack build many -o bad --lzss --jobs " + std::string(jobs)), 1);
    if (messages.empty()) {
      messages = err_;
      EXPECT_LT(messages.find("p105.bmp: shorter than a bitmap header"),
                messages.find("p130.bmp: another picture has the same name"))
          << messages;
    }
    EXPECT_EQ(err_, messages);
  }
  EXPECT_FALSE(fs::exists(dir_ / "bad"));
  EXPECT_EQ(Tool("pack build many --jobs 0"), 2);
  EXPECT_EQ(Tool("pack build many --jobs x"), 2);
}

TEST_F(ToolTest, BadInputFailsClearly) {
  fs::create_directories(dir_ / "bad");
  WriteFile(dir_ / "bad" / "flat.bmp", "BM too short");
  std::string paletted = Str(Picture(4, 4).Bmp());
  paletted[28] = 8;
  WriteFile(dir_ / "bad" / "pal.bmp", paletted);
  EXPECT_EQ(Tool("pack build bad -o out"), 1);
  EXPECT_NE(err_.find("flat.bmp: shorter than a bitmap header"), std::string::npos) << err_;
  EXPECT_NE(err_.find("pal.bmp: not an uncompressed 24-bit bitmap"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(dir_ / "out" / "index.idx"));

  fs::create_directories(dir_ / "long");
  WriteFile(dir_ / "long" / (std::string(48, 'x') + ".bmp"), Str(Picture(1, 1).Bmp()));
  EXPECT_EQ(Tool("pack build long -o out"), 1);
  EXPECT_NE(err_.find("longer than 51 bytes"), std::string::npos) << err_;

  fs::create_directories(dir_ / "twins");
  WriteFile(dir_ / "twins" / "a.bmp", Str(Picture(1, 1).Bmp()));
  WriteFile(dir_ / "twins" / "A.bmp", Str(Picture(1, 1).Bmp()));
  EXPECT_EQ(Tool("pack build twins -o out"), 1);
  EXPECT_NE(err_.find("letter case"), std::string::npos) << err_;

  EXPECT_EQ(Tool("pack build nowhere -o out"), 1);
  EXPECT_EQ(Tool("pack list nowhere"), 1);
  EXPECT_NE(err_.find("cannot read index.idx"), std::string::npos) << err_;
  EXPECT_EQ(Tool("pack build"), 2);
  EXPECT_EQ(Tool("pack list"), 2);
  EXPECT_EQ(Tool("pack extract"), 2);
  EXPECT_EQ(Tool("lzss encode onlyone"), 2);
  EXPECT_EQ(Tool("lzss decode missing.gr out.bin"), 1);
}

TEST_F(ToolTest, ExtractWritesNothingOutsideItsDirectory) {
  // Records whose names would leave the output directory, and one whose
  // data lies past the end of pack.dat.
  testing::WritePack(dir_ / ".", {{"../escape.bmp", "x"}, {"ok.bmp", "fine"}, {"", "empty"}});
  std::string index = Read(dir_ / "index.idx");
  archive::PackEntry past{};
  std::memcpy(past.name, "past.bmp", 8);
  past.offset = 1000;
  past.size = 10;
  index.append(reinterpret_cast<const char*>(&past), sizeof past);
  WriteFile(dir_ / "index.idx", index);
  fs::create_directories(dir_ / "x" / "y");
  EXPECT_EQ(Tool("pack extract . -o x/y"), 1);
  EXPECT_NE(err_.find("not a plain file name"), std::string::npos) << err_;
  EXPECT_NE(err_.find("past.bmp lies beyond the end of pack.dat"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(dir_ / "x" / "escape.bmp"));
  EXPECT_EQ(Read(dir_ / "x" / "y" / "ok.bmp"), "fine");
  EXPECT_EQ(Tool("pack list ."), 1);  // the record past the end is pointed out
  EXPECT_NE(out_.find("past.bmp  (beyond pack.dat)"), std::string::npos) << out_;
}

// A demo source of its own: one picture recipe file, a script that only
// defines the labels the program needs, no sounds.
void WriteDemoSource(const fs::path& dir, const std::string& recipes) {
  fs::create_directories(dir / "script");
  WriteFile(dir / "pictures.txt", recipes);
  WriteFile(dir / "sounds.txt", "");
  WriteFile(dir / "script" / "00.txt", "&初期設定&\n&Ｈシーントップ&\n%\n");
}

TEST_F(ToolTest, DemoRecipesDrawRoundedPiecesSharedPartsAndCentredText) {
  WriteDemoSource(dir_ / "src",
                  "parts badge\n"
                  "round 0 0 20 10 4 200 0 0\n"
                  "end\n"
                  "picture pic 640 480\n"
                  "fill 0 0 255\n"
                  "use badge 100 50\n"
                  "use badge 300 60\n"
                  "panel 10 200 40 20 0 0 0 0 255 255 255\n"
                  "border 400 300 30 30 5 2 0 255 0\n"
                  "arrow 500 10 9 9 1 255 255 0\n"
                  "ctext 320 400 24 255 255 255 中\n"
                  "end\n");
  ASSERT_EQ(Tool("demo build game --from src"), 0) << err_;
  ASSERT_TRUE(platform::SetCurrentDir((dir_ / "game").string()));
  ASSERT_EQ(OpenPack(), 1);
  OwnCanvas canvas;
  LoadImageToCanvas("pic", canvas.c);
  const Bgr blue{255, 0, 0}, red{0, 0, 200}, green{0, 255, 0}, yellow{0, 255, 255};
  // The parts block, drawn twice at its offsets: rounded corners keep what
  // was there.
  for (auto [x, y] : {std::pair{100, 50}, std::pair{300, 60}}) {
    EXPECT_EQ(canvas.Get(x, y), blue) << x;
    EXPECT_EQ(canvas.Get(x + 19, y + 9), blue) << x;
    EXPECT_EQ(canvas.Get(x + 10, y + 5), red) << x;
    EXPECT_EQ(canvas.Get(x + 10, y), red) << x;
    EXPECT_EQ(canvas.Get(x + 20, y + 5), blue) << x;
  }
  EXPECT_EQ(canvas.Get(0, 0), blue);  // the block itself is never drawn at 0, 0
  // The panel's gradient runs from its top row to its bottom row.
  EXPECT_EQ(canvas.Get(10, 200), (Bgr{0, 0, 0}));
  EXPECT_EQ(canvas.Get(49, 219), (Bgr{255, 255, 255}));
  // A rim two pixels thick, hollow inside, rounded outside.
  EXPECT_EQ(canvas.Get(415, 300), green);
  EXPECT_EQ(canvas.Get(415, 301), green);
  EXPECT_EQ(canvas.Get(415, 302), blue);
  EXPECT_EQ(canvas.Get(400, 300), blue);
  EXPECT_EQ(canvas.Get(400, 315), green);
  // The arrow's point at the top middle, its base the full width.
  EXPECT_EQ(canvas.Get(504, 10), yellow);
  EXPECT_EQ(canvas.Get(500, 10), blue);
  EXPECT_EQ(canvas.Get(500, 18), yellow);
  EXPECT_EQ(canvas.Get(508, 18), yellow);
  // The glyph's ink lies in its em band (give or take the outline's
  // overshoot), centred on x = 320.
  int left = 640, right = -1;
  for (int y = 390; y < 430; ++y)
    for (int x = 250; x < 390; ++x)
      if (canvas.Get(x, y) != blue) {
        EXPECT_GE(y, 398);
        EXPECT_LT(y, 426);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0);
  EXPECT_GT(right - left, 12);
  EXPECT_NEAR((left + right) / 2.0, 320, 2.0);
  ClosePack();
  ASSERT_TRUE(platform::SetCurrentDir(dir_.string()));
}

TEST_F(ToolTest, DemoRecipeFaultsNameTheirLine) {
  const struct {
    std::string recipes, message;
  } cases[] = {
      {"picture a 8 8\nuse nothing 0 0\nend\n", "pictures.txt:2: no parts named nothing"},
      {"picture a 8 8\nrect 1 2 three 4 0 0 0\nend\n", "pictures.txt:2: bad operation: rect"},
      {"parts p\nuse p 1 1\nend\npicture a 8 8\nuse p 0 0\nend\n",
       "pictures.txt:2: parts used within themselves: p"},
      {"parts p\nrect 0 0 1 1 0 0 0\nend\nparts p\nend\n", "pictures.txt:4: expected: parts NAME"},
      {"parts p\nrect 0 0 1 1 0 0 0\n", "parts p has no end"},
      {"picture a 8 8\nparts p\nend\nend\n", "pictures.txt:2: parts inside a picture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recipes);
    fs::remove_all(dir_ / "src");
    WriteDemoSource(dir_ / "src", c.recipes);
    EXPECT_EQ(Tool("demo build game --from src"), 1);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }
}

TEST_F(ToolTest, LzssRoundTrip) {
  std::string plain;
  for (int i = 0; i < 5000; ++i) plain += static_cast<char>((i * i) % 7 + 'a');
  WriteFile(dir_ / "plain.bin", plain);
  ASSERT_EQ(Tool("lzss encode plain.bin packed.gr"), 0) << err_;
  const std::string packed = Read(dir_ / "packed.gr");
  EXPECT_LT(packed.size(), plain.size());
  ASSERT_EQ(Tool("lzss decode packed.gr back.bin"), 0) << err_;
  EXPECT_EQ(Read(dir_ / "back.bin"), plain);
  // The decoder of the tool and of the runtime agree.
  std::vector<uint8_t> out(plain.size());
  EXPECT_EQ(DecodeLzss(out.data(), out.size(), reinterpret_cast<const uint8_t*>(packed.data()),
                       packed.size()),
            static_cast<int64_t>(plain.size()));
  EXPECT_EQ(std::string(out.begin(), out.end()), plain);
}

}  // namespace
}  // namespace vok::archive
