/*
 * Writes small pictures to packs and loose files, loads them back, and checks the canvas bytes,
 * the shared image header and the collected reports. The helpers turn a Picture into bitmap bytes,
 * optionally LZSS-encoded; Open then packs and opens the entries, and LoadImageToCanvas or
 * OverlayMaskedImage draws from whichever source is found. The overlay tests use the same path
 * with two loose files, an image and its mask. The header and the reports are program-wide state:
 * a header check concerns the latest load, and reports pile up within a test until they are
 * cleared.
 */
#include "archive/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "archive/lzss_encode.h"
#include "archive/pack.h"
#include "archive_fixture.h"
#include "platform/memory.h"

namespace vok::archive {
namespace {

using testing::Bgr;
using testing::OwnCanvas;
using testing::Picture;
using testing::Str;
using testing::WriteFile;
using testing::WritePack;

// The .gr form of a file is the LZSS encoding of its complete bitmap bytes, headers included, so
// cutting the input first gives a .gr that decodes to a short bitmap.
std::string Gr(const std::vector<uint8_t>& file) {
  return Str(EncodeLzss(file.data(), file.size()));
}

// One colour everywhere makes the row order irrelevant, so these pictures show which file was
// loaded or whether anything was drawn, not whether the rows landed correctly.
std::string SolidBmp(int w, int h, Bgr c) { return Str(Picture(w, h, c).Bmp()); }

// Returns a reference to the live header, which the next load changes; a test that compares two
// loads has to copy it in between.
const graphics::ImageHeader& Header() { return graphics::ProgramCanvases().imageHeader; }

// Files go into dir_, which the fixture has made the current directory, so a load by bare name
// finds them there.
class ImageTest : public testing::ArchiveTest {
 protected:
  // Opens the pack written in the test directory (an empty one by default).
  void Open(const std::vector<testing::PackItem>& items = {}) {
    // Both pack files are rewritten on each call, so a test can call this repeatedly with other
    // entries. With no entries the pack is empty but open, and loads fall through to the loose
    // files.
    WritePack(dir_, items);
    ASSERT_EQ(OpenPack(), 1);
  }
};

// The expected order is pack .bmp, pack .gr, loose .bmp, loose .gr. Each source has its own
// colour, so the pixel tells which file won.
TEST_F(ImageTest, SourcesAreTriedInOrder) {
  const Bgr packBmp{1, 1, 1}, packGr{2, 2, 2}, looseBmp{3, 3, 3}, looseGr{4, 4, 4};
  WriteFile(dir_ / "both.bmp", SolidBmp(8, 8, looseBmp));
  WriteFile(dir_ / "loose.bmp", SolidBmp(8, 8, looseBmp));
  WriteFile(dir_ / "loose.gr", Gr(Picture(8, 8, looseGr).Bmp()));
  WriteFile(dir_ / "onlygr.gr", Gr(Picture(8, 8, looseGr).Bmp()));
  // The pack lists both.gr ahead of both.bmp, so a search that took the first matching index entry
  // would show colour 2 instead of the expected 1.
  Open({{"both.gr", Gr(Picture(8, 8, packGr).Bmp())},
        {"both.bmp", SolidBmp(8, 8, packBmp)},
        {"grpack.gr", Gr(Picture(8, 8, packGr).Bmp())}});
  struct {
    const char* name;
    Bgr want;
  } cases[] = {{"both", packBmp}, {"grpack", packGr}, {"loose", looseBmp}, {"onlygr", looseGr}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    OwnCanvas canvas;
    EXPECT_EQ(LoadImageToCanvas(k.name, canvas.c), 0);
    EXPECT_EQ(canvas.Get(0, 0), k.want);
    EXPECT_EQ(canvas.Get(7, 7), k.want);
  }
  // A loose name.bmp loses to the pack's name.gr.
  WriteFile(dir_ / "grpack.bmp", SolidBmp(8, 8, looseBmp));
  OwnCanvas canvas;
  LoadImageToCanvas("grpack", canvas.c);
  EXPECT_EQ(canvas.Get(3, 3), packGr);
  EXPECT_TRUE(Reports().empty());
}

// The marked pixels sit at corners of the picture, and the probes at (401, 0) and (0, 300) are the
// first column and line outside it. A row step of 1,203 bytes instead of the padded 1,204 would
// shift every row after the first in the file.
TEST_F(ImageTest, SmallerPictureReplacesOnlyTheTopLeft) {
  Picture pic(401, 300, {10, 20, 30});  // 401: rows carry a padding byte
  pic.Set(0, 0, {1, 2, 3});
  pic.Set(400, 299, {4, 5, 6});
  pic.Set(400, 0, {7, 8, 9});
  Open({{"small.bmp", Str(pic.Bmp())}});
  OwnCanvas canvas(640, 480, {99, 99, 99});
  LoadImageToCanvas("small", canvas.c);
  EXPECT_EQ(canvas.Get(0, 0), (Bgr{1, 2, 3}));
  EXPECT_EQ(canvas.Get(400, 299), (Bgr{4, 5, 6}));
  EXPECT_EQ(canvas.Get(400, 0), (Bgr{7, 8, 9}));
  EXPECT_EQ(canvas.Get(200, 150), (Bgr{10, 20, 30}));
  EXPECT_EQ(canvas.Get(401, 0), (Bgr{99, 99, 99}));
  EXPECT_EQ(canvas.Get(0, 300), (Bgr{99, 99, 99}));
  EXPECT_EQ(Header().width, 401);
  EXPECT_EQ(Header().height, 300);
  EXPECT_EQ(Header().bitCount, 24);
  EXPECT_EQ(Header().size, 40u);
}

// The same 1280x960 file goes to two canvas sizes. On 640x480 the pixel at (639, 479) must come
// from that place in the picture, which proves clipping from the top left rather than scaling or
// taking the first rows of the file.
TEST_F(ImageTest, LargerPictureIsClippedAndFillsTheSheet) {
  Picture pic(1280, 960, {5, 5, 5});
  pic.Set(1279, 959, {6, 6, 6});
  pic.Set(639, 479, {7, 7, 7});
  WriteFile(dir_ / "sheet.gr", Gr(pic.Bmp()));
  Open();
  OwnCanvas screen;
  LoadImageToCanvas("sheet", screen.c);
  EXPECT_EQ(screen.Get(639, 479), (Bgr{7, 7, 7}));
  EXPECT_EQ(screen.Get(0, 0), (Bgr{5, 5, 5}));
  OwnCanvas sheet(1280, 960);
  // The upper-case name finds sheet.gr: the lookup ignores the case of the name given.
  LoadImageToCanvas("SHEET", sheet.c);
  EXPECT_EQ(sheet.Get(1279, 959), (Bgr{6, 6, 6}));
  EXPECT_EQ(Header().width, 1280);
  EXPECT_TRUE(Reports().empty());
}

// A missing picture still returns 0, so callers learn of it from the reports and the black area.
// The first message names the last source tried, in lower case; the second keeps the caller's
// spelling.
TEST_F(ImageTest, MissingPictureShowsTwoMessagesAndBlack) {
  Open({{"other.bmp", SolidBmp(2, 2, {1, 1, 1})}});
  OwnCanvas canvas(640, 480, {50, 50, 50});
  EXPECT_EQ(LoadImageToCanvas("Missing", canvas.c), 0);
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_EQ(Reports()[0], "デコード用のファイルが開けません missing.gr");
  EXPECT_EQ(Reports()[1], "ＣＧ文件读取失败 Missing");
  EXPECT_EQ(canvas.Get(0, 0), (Bgr{0, 0, 0}));
  EXPECT_EQ(canvas.Get(639, 479), (Bgr{0, 0, 0}));
  // On the sheet only the 640x480 area at the top left turns black.
  OwnCanvas sheet(1280, 960, {50, 50, 50});
  LoadImageToCanvas("Missing", sheet.c);
  EXPECT_EQ(sheet.Get(639, 479), (Bgr{0, 0, 0}));
  EXPECT_EQ(sheet.Get(640, 0), (Bgr{50, 50, 50}));
  EXPECT_EQ(sheet.Get(0, 480), (Bgr{50, 50, 50}));
}

// InjectAllocFailures takes how many allocations to let through and how many to fail after that:
// (0, 1) fails the first, (1, 1) the second. Changing the number or order of allocations in the
// load moves these failures to other blocks.
TEST_F(ImageTest, MissingMemory) {
  Open({{"pic.gr", Gr(Picture(4, 4, {9, 9, 9}).Bmp())}});
  OwnCanvas canvas(640, 480, {50, 50, 50});
  // The decode buffer itself.
  platform::InjectAllocFailures(0, 1);
  // This is the failure that returns -1 and leaves the canvas as it was; the later ones return 0
  // and end like a missing picture.
  EXPECT_EQ(LoadImageToCanvas("pic", canvas.c), -1);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "无法创建解码用内存");
  EXPECT_EQ(canvas.Get(0, 0), (Bgr{50, 50, 50}));
  // The second block of a packed .gr: the picture counts as not found.
  core::Reports().lines.clear();
  platform::InjectAllocFailures(1, 1);
  EXPECT_EQ(LoadImageToCanvas("pic", canvas.c), 0);
  ASSERT_EQ(core::Reports().lines.size(), 2u);
  EXPECT_EQ(core::Reports().lines[0], "无法创建包数据内存");
  EXPECT_EQ(core::Reports().lines[1], "ＣＧ文件读取失败 pic");
  EXPECT_EQ(canvas.Get(0, 0), (Bgr{0, 0, 0}));
  // The read block of a loose .gr.
  core::Reports().lines.clear();
  WriteFile(dir_ / "loose.gr", Gr(Picture(4, 4, {9, 9, 9}).Bmp()));
  platform::InjectAllocFailures(1, 1);
  EXPECT_EQ(LoadImageToCanvas("loose", canvas.c), 0);
  ASSERT_EQ(core::Reports().lines.size(), 2u);
  EXPECT_EQ(core::Reports().lines[0], "无法创建解码用内存");
  EXPECT_EQ(core::Reports().lines[1], "ＣＧ文件读取失败 loose");
}

// Bitmap bytes with a changed information header.
std::string WithHeader(std::string bmp, int32_t width, int32_t height, uint16_t bits = 24,
                       uint32_t compression = 0) {
  // The offsets count from the start of the file: the 14-byte file header, then 4, 8, 14 and 16
  // bytes into the information header. The string must hold at least 34 bytes.
  std::memcpy(bmp.data() + 18, &width, 4);
  std::memcpy(bmp.data() + 22, &height, 4);
  std::memcpy(bmp.data() + 28, &bits, 2);
  std::memcpy(bmp.data() + 30, &compression, 4);
  return bmp;
}

// Each file is wrong in a different way, yet every load must return 0 without a report.
TEST_F(ImageTest, DamagedPicturesStayInsideTheirBuffers) {
  const std::string small = SolidBmp(4, 4, {8, 8, 8});
  // Nothing but 18-byte matches: 680,000 bytes that expand past 4,000,000.
  std::string bomb;
  // The explicit length 17 is needed because the literal starts with a zero byte; without it the
  // string would be empty.
  for (int i = 0; i < 40000; ++i)
    bomb += std::string(
        "\x00\x00\x0F\x00\x0F\x00\x0F\x00\x0F"
        "\x00\x0F\x00\x0F\x00\x0F\x00\x0F",
        17);
  // The sizes aim at different limits: 100000 x 100000 x 3 does not fit in 32 bits, 640 x 5000 x 3
  // is 9,600,000 bytes, more than the 4,000,000 named above, and INT32_MIN has no positive
  // counterpart. "short" keeps just the 14-byte file header.
  Open({{"short.bmp", small.substr(0, 14)},
        {"huge.bmp", WithHeader(small, 100000, 100000)},
        {"tall.bmp", WithHeader(small, 640, 5000)},
        {"paletted.bmp", WithHeader(small, 4, 4, 8)},
        {"rle.bmp", WithHeader(small, 4, 4, 24, 1)},
        {"bomb.gr", bomb},
        {"minwidth.bmp", WithHeader(small, INT32_MIN, INT32_MIN)}});
  for (const char* name : {"short", "huge", "tall", "paletted", "rle", "bomb", "minwidth"}) {
    SCOPED_TRACE(name);
    OwnCanvas canvas(640, 480, {50, 50, 50});
    EXPECT_EQ(LoadImageToCanvas(name, canvas.c), 0);
    EXPECT_TRUE(Reports().empty());
  }
  OwnCanvas canvas(640, 480, {50, 50, 50});
  // An 8-bit picture is skipped rather than blacked out, unlike a missing one.
  LoadImageToCanvas("paletted", canvas.c);
  EXPECT_EQ(canvas.Get(0, 0), (Bgr{50, 50, 50}));
  LoadImageToCanvas("short", canvas.c);  // header of zeros: nothing drawn
  EXPECT_EQ(canvas.Get(0, 0), (Bgr{50, 50, 50}));
  EXPECT_EQ(Header().width, 0);
}

TEST_F(ImageTest, TruncatedLooseBitmapShowsBlackForTheMissingRows) {
  Picture pic(10, 10, {60, 60, 60});
  std::string bmp = Str(pic.Bmp());
  const size_t rowBytes = 32;  // 30 bytes and 2 of padding
  WriteFile(dir_ / "cut.bmp", bmp.substr(0, 54 + 4 * rowBytes));
  Open();
  OwnCanvas canvas(640, 480, {50, 50, 50});
  LoadImageToCanvas("cut", canvas.c);
  EXPECT_EQ(canvas.Get(0, 9), (Bgr{60, 60, 60}));  // the bottom rows come first
  EXPECT_EQ(canvas.Get(0, 6), (Bgr{60, 60, 60}));
  EXPECT_EQ(canvas.Get(0, 5), (Bgr{0, 0, 0}));  // the rest of the buffer is zero
  EXPECT_EQ(canvas.Get(10, 0), (Bgr{50, 50, 50}));
  // A file that ends inside the header keeps the rest of the header as it was.
  WriteFile(dir_ / "stub.bmp", Str(Picture(7, 3).Bmp()).substr(0, 22));  // size and width
  // The 22 bytes end right after the width: 14 of file header, 4 of size, 4 of width. The width
  // becomes 7, while the height 10 is left over from loading cut.bmp.
  LoadImageToCanvas("stub", canvas.c);
  EXPECT_EQ(Header().width, 7);
  EXPECT_EQ(Header().height, 10);
}

TEST_F(ImageTest, TopDownRowsAreDrawnTopDown) {
  Picture pic(2, 2, {1, 1, 1});
  pic.Set(0, 1, {2, 2, 2});  // bottom-left in the file's first row
  Open({{"flip.bmp", WithHeader(Str(pic.Bmp()), 2, -2)}});
  OwnCanvas canvas;
  LoadImageToCanvas("flip", canvas.c);
  EXPECT_EQ(canvas.Get(0, 0), (Bgr{2, 2, 2}));
  EXPECT_EQ(canvas.Get(0, 1), (Bgr{1, 1, 1}));
}

// The load's blocks are not cleared; what a short picture leaves unwritten
// must still come out as from a zeroed block, from every source. Each case
// loads once from blocks filled with zeros and once from blocks filled
// with 0xA5, and the canvas and ImageHeader must agree.
TEST_F(ImageTest, ShortPicturesLoadAsFromAZeroedBlock) {
  // 33 * 3 = 99 bytes plus one of padding gives the row length of 100 that the cuts below are
  // computed from.
  Picture pic(33, 20, {10, 20, 30});  // rows of 100 bytes with padding
  pic.Set(5, 5, {1, 2, 3});
  const std::string whole = Str(pic.Bmp());
  std::string topDown = whole;
  const int32_t negative = -20;
  // Offset 22 is the height; its sign alone turns the picture top-down.
  std::memcpy(&topDown[22], &negative, 4);
  // The cuts fall at different stages of the load: 54 + 100 * 7 + 37 ends 37 bytes into the eighth
  // row, 30 and 9 end inside the two headers, and the empty file supplies nothing at all.
  struct Case {
    const char* label;
    std::string file;
  } cases[] = {
      {"whole", whole},
      {"cut in a row", whole.substr(0, 54 + 100 * 7 + 37)},
      {"headers only", whole.substr(0, 54)},
      {"cut in the information header", whole.substr(0, 30)},
      {"cut in the file header", whole.substr(0, 9)},
      {"empty", ""},
      {"top-down, cut", topDown.substr(0, 54 + 100 * 12 + 5)},
  };
  for (const Case& k : cases) {
    for (const char* source : {"pack bmp", "pack gr", "loose bmp", "loose gr"}) {
      SCOPED_TRACE(std::string(k.label) + ", " + source);
      const std::string s = source;
      std::vector<testing::PackItem> items;
      // Files of the previous source must go: a leftover pic.bmp would be found before pic.gr, and
      // the loose .gr case would never be exercised.
      std::filesystem::remove(dir_ / "pic.bmp");
      std::filesystem::remove(dir_ / "pic.gr");
      const std::string gr = Gr(std::vector<uint8_t>(k.file.begin(), k.file.end()));
      if (s == "pack bmp") items.push_back({"pic.bmp", k.file});
      if (s == "pack gr") items.push_back({"pic.gr", gr});
      if (s == "loose bmp") WriteFile(dir_ / "pic.bmp", k.file);
      if (s == "loose gr") WriteFile(dir_ / "pic.gr", gr);
      Open(items);
      std::vector<uint8_t> canvases[2];
      graphics::ImageHeader headers[2];
      for (int fill : {0, 1}) {
        platform::FillUnclearedBlocksForTests(fill ? 0xA5 : 0);
        // A short file can leave part of the header as it was, so both runs start from the same
        // known bytes; otherwise the second would inherit the first one's header.
        std::memset(&graphics::ProgramCanvases().imageHeader, 0x11, sizeof(graphics::ImageHeader));
        OwnCanvas canvas(640, 480, {99, 99, 99});
        LoadImageToCanvas("pic", canvas.c);
        canvases[fill] = canvas.bytes;
        headers[fill] = Header();
      }
      // Done before the checks and outside the inner loop, because the fill setting is global and
      // the fixture's TearDown does not reset it directly.
      platform::FillUnclearedBlocksForTests(-1);
      EXPECT_EQ(canvases[0], canvases[1]);
      EXPECT_EQ(std::memcmp(&headers[0], &headers[1], sizeof headers[0]), 0);
    }
  }
}

TEST(DrawPackedBitmap, RowsBeyondTheDataAreLeftOut) {
  graphics::ImageHeader h{40, 2, 3, 1, 24, 0, 0, 0, 0, 0, 0};
  const uint8_t bits[16] = {1, 1, 1, 2, 2, 2, 0, 0, 3, 3, 3, 4, 4, 4, 0, 0};  // two rows of 8
  OwnCanvas canvas(640, 480, {9, 9, 9});
  EXPECT_EQ(DrawPackedBitmap(canvas.c, h, bits, sizeof bits), 1);
  EXPECT_EQ(canvas.Get(0, 2), (Bgr{1, 1, 1}));  // file row 0: the bottom line
  EXPECT_EQ(canvas.Get(1, 1), (Bgr{4, 4, 4}));
  EXPECT_EQ(canvas.Get(0, 0), (Bgr{9, 9, 9}));  // file row 2 is not there
  h.bitCount = 32;
  EXPECT_EQ(DrawPackedBitmap(canvas.c, h, bits, sizeof bits), 0);
}

// Two pixels take 6 bytes, padded to 8, so the file has 54 + 2 * 8 = 70 bytes. The rows keep the
// order of the input: the caller supplies them bottom-up already.
TEST(MakeBmp, HeaderAndPaddedRows) {
  const uint8_t px[2 * 3 * 2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<uint8_t> bmp = MakeBmp(px, 2, 2, 6);
  ASSERT_EQ(bmp.size(), 54u + 16u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  uint32_t u;
  int32_t i;
  std::memcpy(&u, &bmp[2], 4);
  EXPECT_EQ(u, 70u);
  std::memcpy(&u, &bmp[10], 4);
  EXPECT_EQ(u, 54u);
  std::memcpy(&i, &bmp[18], 4);
  EXPECT_EQ(i, 2);
  std::memcpy(&i, &bmp[22], 4);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(bmp[28], 24);
  const std::vector<uint8_t> rows(bmp.begin() + 54, bmp.end());
  EXPECT_EQ(rows, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}));
  EXPECT_TRUE(MakeBmp(px, 0, 2, 6).empty());
  // Three pixels need 9 bytes a row, more than the stride of 6; the result is empty rather than a
  // read into the next row.
  EXPECT_TRUE(MakeBmp(px, 3, 2, 6).empty());  // stride shorter than a row
}

// The mask value goes into the blue byte alone, with green and red zero, so a blend that read
// another channel would see 0 everywhere.
class OverlayTest : public ImageTest {
 protected:
  // A 640x480 picture pair: image and mask with the given values.
  void Pictures(int w, int h, Bgr image, uint8_t maskValue) {
    WriteFile(dir_ / "img.bmp", SolidBmp(w, h, image));
    WriteFile(dir_ / "msk.bmp", SolidBmp(w, h, {maskValue, 0, 0}));
    Open();
  }
};

// The middle values agree with (image * m + canvas * (255 - m)) / 256, rounded down: m = 128 gives
// 38200 / 256 = 149, m = 1 gives 50900 / 256 = 198. The ends are exact instead: the same formula
// would give 199 for m = 0 and 99 for m = 255.
TEST_F(OverlayTest, BlendsThroughTheMask) {
  struct {
    uint8_t m;
    uint8_t want;
  } cases[] = {{0, 200}, {255, 100}, {128, 149}, {1, 198}};
  for (const auto& k : cases) {
    SCOPED_TRACE(int(k.m));
    ResetArchiveForTests();
    Pictures(640, 480, {100, 100, 100}, k.m);
    OwnCanvas dst(640, 480, {200, 200, 200});
    // Start column 100 and 50 columns cover 100 to 149 over the full height; 99 and 150 are the
    // nearest columns that must stay unchanged.
    EXPECT_EQ(OverlayMaskedImage(100, 50, dst.c, "img", "msk"), 1);
    EXPECT_EQ(dst.Get(100, 0), (Bgr{k.want, k.want, k.want}));
    EXPECT_EQ(dst.Get(149, 479), (Bgr{k.want, k.want, k.want}));
    EXPECT_EQ(dst.Get(99, 0), (Bgr{200, 200, 200}));
    EXPECT_EQ(dst.Get(150, 0), (Bgr{200, 200, 200}));
  }
  EXPECT_TRUE(Reports().empty());
}

// Image and mask are both read from their own column 0, whatever the start column: column 5 lands
// on 300 + 5 = 305. Column 7 has mask 0 and leaves the canvas visible.
TEST_F(OverlayTest, MaskColumnsFollowTheImageColumns) {
  Picture img(200, 480, {100, 100, 100});
  Picture msk(200, 480, {0, 0, 0});
  img.Set(5, 7, {10, 20, 30});
  msk.Set(5, 7, {255, 0, 0});
  msk.Set(6, 7, {255, 0, 0});
  WriteFile(dir_ / "img.bmp", Str(img.Bmp()));
  WriteFile(dir_ / "msk.bmp", Str(msk.Bmp()));
  Open();
  OwnCanvas dst(640, 480, {1, 1, 1});
  EXPECT_EQ(OverlayMaskedImage(300, 200, dst.c, "img", "msk"), 1);
  EXPECT_EQ(dst.Get(305, 7), (Bgr{10, 20, 30}));
  EXPECT_EQ(dst.Get(306, 7), (Bgr{100, 100, 100}));
  EXPECT_EQ(dst.Get(307, 7), (Bgr{1, 1, 1}));
  // TransitionCanvas holds the image afterwards.
  EXPECT_EQ(graphics::ProgramCanvases().transition.At(5, 7)[2], 30);
}

// The end column may equal the canvas width but not pass it: 600 + 40 = 640 is accepted, 600 + 41
// = 641 is refused. Image and mask must also match in width and height. A refused call returns 0
// and changes no pixel.
TEST_F(OverlayTest, RangeAndSizeErrors) {
  Pictures(640, 480, {100, 100, 100}, 255);
  OwnCanvas dst(640, 480, {200, 200, 200});
  const std::vector<uint8_t> before = dst.bytes;
  EXPECT_EQ(OverlayMaskedImage(600, 41, dst.c, "img", "msk"), 0);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "マスクで指定された範囲は無効です XSize = 41 LocateX = 600");
  EXPECT_EQ(dst.bytes, before);
  EXPECT_EQ(OverlayMaskedImage(600, 40, dst.c, "img", "msk"), 1);
  WriteFile(dir_ / "wide.bmp", SolidBmp(641, 480, {1, 1, 1}));
  WriteFile(dir_ / "short.bmp", SolidBmp(640, 479, {1, 1, 1}));
  core::Reports().lines.clear();
  // Taken anew because the accepted overlay above has changed the canvas.
  const std::vector<uint8_t> drawn = dst.bytes;
  EXPECT_EQ(OverlayMaskedImage(0, 10, dst.c, "wide", "msk"), 0);
  EXPECT_EQ(OverlayMaskedImage(0, 10, dst.c, "short", "msk"), 0);
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_EQ(Reports()[0], "遮罩数据 msk 与图像数据 wide 的大小不一致");
  EXPECT_EQ(Reports()[1], "遮罩数据 msk 与图像数据 short 的大小不一致");
  EXPECT_EQ(dst.bytes, drawn);
}

TEST_F(OverlayTest, ShorterPicturesCoverTheTopLines) {
  Picture img(640, 100, {100, 100, 100});
  Picture msk(640, 100, {255, 0, 0});
  msk.Set(0, 99, {0, 0, 0});
  WriteFile(dir_ / "img.bmp", Str(img.Bmp()));
  WriteFile(dir_ / "msk.bmp", Str(msk.Bmp()));
  Open();
  graphics::Canvas& scratch = graphics::ProgramCanvases().transition;
  std::memset(scratch.pixels, 255, scratch.Bytes());  // stale content below the pictures
  OwnCanvas dst(640, 480, {7, 7, 7});
  EXPECT_EQ(OverlayMaskedImage(0, 640, dst.c, "img", "msk"), 1);
  EXPECT_EQ(dst.Get(0, 0), (Bgr{100, 100, 100}));
  EXPECT_EQ(dst.Get(639, 98), (Bgr{100, 100, 100}));
  EXPECT_EQ(dst.Get(0, 99), (Bgr{7, 7, 7}));
  EXPECT_EQ(dst.Get(0, 100), (Bgr{7, 7, 7}));
  EXPECT_EQ(dst.Get(639, 479), (Bgr{7, 7, 7}));
}

// -10 + 650 = 640 passes the range check. Image columns 10 to 639 land on 0 to 629; the last ten
// canvas columns would need image columns from 640 on and keep their colour.
TEST_F(OverlayTest, ColumnsLeftOfTheCanvasAreLeftOut) {
  Picture img(640, 480, {100, 100, 100});
  img.Set(10, 3, {11, 11, 11});
  WriteFile(dir_ / "img.bmp", Str(img.Bmp()));
  WriteFile(dir_ / "msk.bmp", SolidBmp(640, 480, {255, 0, 0}));
  Open();
  OwnCanvas dst(640, 480, {7, 7, 7});
  EXPECT_EQ(OverlayMaskedImage(-10, 650, dst.c, "img", "msk"), 1);
  EXPECT_EQ(dst.Get(0, 3), (Bgr{11, 11, 11}));
  EXPECT_EQ(dst.Get(629, 3), (Bgr{100, 100, 100}));
  EXPECT_EQ(dst.Get(630, 3), (Bgr{7, 7, 7}));  // image columns past 640 are not read
  EXPECT_EQ(dst.Get(639, 4), (Bgr{7, 7, 7}));  // nothing wraps into the line below
}

// A script may give any column: one far left of the canvas leaves every
// column out instead of overflowing the column arithmetic.
TEST_F(OverlayTest, ExtremeColumnsDrawNothing) {
  Pictures(640, 480, {100, 100, 100}, 255);
  OwnCanvas dst(640, 480, {7, 7, 7});
  const std::vector<uint8_t> before = dst.bytes;
  // -640 is the nearest start that draws nothing: its 640 columns end just before column 0. The
  // minimum int cannot be negated, so skipping columns by computing -x would overflow.
  for (const int x : {std::numeric_limits<int>::min(), -2'000'000'000, -640}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(OverlayMaskedImage(x, 640, dst.c, "img", "msk"), 1);
    EXPECT_EQ(dst.bytes, before);
  }
  // One step further right leaves a single visible column: image column 639 on canvas column 0.
  EXPECT_EQ(OverlayMaskedImage(-639, 640, dst.c, "img", "msk"), 1);
  EXPECT_EQ(dst.Get(0, 0), (Bgr{100, 100, 100}));
  EXPECT_EQ(dst.Get(1, 0), (Bgr{7, 7, 7}));
  EXPECT_TRUE(Reports().empty());
}

// The first allocation of an overlay is the mask's block. Its failure ends the call with 0 and one
// report before the canvas is touched.
TEST_F(OverlayTest, MissingMemory) {
  Pictures(640, 480, {100, 100, 100}, 255);
  OwnCanvas dst(640, 480, {7, 7, 7});
  platform::InjectAllocFailures(0, 1);
  EXPECT_EQ(OverlayMaskedImage(0, 10, dst.c, "img", "msk"), 0);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "无法创建遮罩数据内存");
  EXPECT_EQ(dst.Get(0, 0), (Bgr{7, 7, 7}));
}

}  // namespace
}  // namespace vok::archive
