// PNG text chunks and PNGs read from memory: what the save browser keeps
// beside each thumbnail, and the bytes of a damaged or foreign file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/image_io.h"

namespace vok::formats {
namespace {

// Writes the PNG to a temporary file, reads its bytes back and deletes the file. The process id
// and the test's name in the path keep tests running side by side apart.
std::string WrittenPng(int width, int height, const std::vector<PngText>& texts) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  // The bytes repeat only after 256 steps, as 13 is odd, so a shifted or swapped byte shows. The
  // round-trip test works out the same sequence again.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 13);
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("vok-png-text-" + std::to_string(getpid()) + "-" +
        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
          .string();
  EXPECT_TRUE(WritePng(path, pixels.data(), width, height, width * 3, texts));
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::remove(path.c_str());
  return bytes.str();
}

TEST(PngText, TextsAndPixelsComeBackFromMemory) {
  const std::vector<PngText> texts = {
      {"date", "2000-01-01 00:00:03"},
      {"line", "站台上只剩下我。"},
      {"chapter", ""},
  };
  const std::string bytes = WrittenPng(5, 3, texts);
  std::vector<PngText> back;
  ASSERT_TRUE(ReadPngTexts(bytes, back));
  ASSERT_EQ(back.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(back[i].key, texts[i].key);
    EXPECT_EQ(back[i].utf8, texts[i].utf8);
  }
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(DecodePng(bytes, pixels, w, h));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(pixels[i], uint8_t(i * 13)) << i;
  // No texts asked for, none written: the file is the plain one.
  ASSERT_TRUE(ReadPngTexts(WrittenPng(5, 3, {}), back));
  // The list still held the three texts from above, so this also shows that a read replaces what
  // was there.
  EXPECT_TRUE(back.empty());
}

TEST(PngText, DamagedBytesAreRefused) {
  const std::string good = WrittenPng(4, 4, {{"line", "x"}});
  struct Case {
    const char* what;
    std::string bytes;
    bool texts, pixels;  // what can still be read
  };
  // A PNG signature has 8 bytes and the header chunk ends at byte 33, so a cut at 20 falls inside
  // it. Cutting 20 bytes off the end takes the 12-byte end chunk and 8 bytes before it: the
  // picture is incomplete, the text still readable.
  const Case cases[] = {
      {"empty", "", false, false},
      {"no PNG", "GIF89a and more bytes after", false, false},
      {"the signature alone", good.substr(0, 8), false, false},
      {"cut in the header", good.substr(0, 20), false, false},
      {"cut before the end", good.substr(0, good.size() - 20), true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<PngText> texts;
    EXPECT_EQ(ReadPngTexts(k.bytes, texts), k.texts);
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    EXPECT_EQ(DecodePng(k.bytes, pixels, w, h), k.pixels);
  }
}

TEST(PngText, APictureLargerThanAskedForIsRefusedBeforeDecoding) {
  const std::string bytes = WrittenPng(40, 30, {});
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  // The limit is inclusive: a width of 40 fails at 39 and passes at 40, while the height of 30 is
  // within both.
  EXPECT_FALSE(DecodePng(bytes, pixels, w, h, 39));
  EXPECT_TRUE(pixels.empty());
  EXPECT_TRUE(DecodePng(bytes, pixels, w, h, 40));
}

}  // namespace
}  // namespace vok::formats
