// The loading picture from the pack, as the first snapshot shows it.
#include <algorithm>
#include <cstring>

#include "archive/bmp_write.h"
#include "archive/image.h"
#include "archive/lzss.h"
#include "archive/lzss_reference.h"
#include "archive/pack.h"
#include "e2e_support.h"
#include "formats/image_io.h"

namespace vok::test {
namespace {

// A picture with a distinct value in every byte position that matters:
// rows, columns and the three colour bytes.
std::vector<uint8_t> Pattern(int w, int h) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* q = &p[(static_cast<size_t>(h - 1 - y) * w + x) * 3];
      q[0] = static_cast<uint8_t>(x * 7 + y);
      q[1] = static_cast<uint8_t>(y * 3);
      q[2] = static_cast<uint8_t>((x / 8) ^ (y / 8));
    }
  return p;
}

// The pack opens after the window, so the loading picture is a loose file
// beside the pack: plain, or LZSS-coded as nowload.gr.
TEST(Pictures, FirstSnapshotShowsTheLoadingPictureExactly) {
  for (bool lzss : {false, true}) {
    GameDir game;
    game.WriteIni("INSTMODE=0\n");
    std::vector<uint8_t> nowload = Pattern(640, 480);
    std::string bmp = (game / "nowload.bmp").string();
    ASSERT_TRUE(archive::WriteBmpFile(bmp, nowload.data(), 640, 480, 640 * 3));
    if (lzss) {
      RunResult e = game.LooseBmpToGr("nowload");
      ASSERT_EQ(e.exitCode, 0) << e.err;
    }
    RunResult p = game.BuildPack();
    ASSERT_EQ(p.exitCode, 0) << p.err;
    // No script: start-up ends after showing the picture, which the
    // snapshot catches during the 100 ms that it stays alone.
    std::string png = (game / "first.png").string();
    RunResult r = game.RunVok("--snapshot 50=" + Quote(png));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.reports,
              (std::vector<std::string>{"无法打开剧本文件\\n请重新安装", "脚本初始化失败"}));
    std::vector<uint8_t> shot;
    int w = 0, h = 0;
    ASSERT_TRUE(formats::ReadPng(png, shot, w, h)) << r.err;
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    size_t diff = 0;
    while (diff < shot.size() && shot[diff] == nowload[diff]) ++diff;
    EXPECT_EQ(diff, nowload.size()) << (lzss ? "from .gr" : "from .bmp") << ": byte " << diff;
  }
}

TEST(Pictures, MissingLoadingPictureLeavesTheScreenBlackWithTwoMessages) {
  GameDir game;
  game.WriteIni("INSTMODE=0\n");
  ASSERT_EQ(game.BuildPack().exitCode, 0);
  std::string png = (game / "first.png").string();
  RunResult r = game.RunVok("--snapshot 50=" + Quote(png));
  ASSERT_GE(r.reports.size(), 2u) << r.err;
  EXPECT_EQ(r.reports[0], "デコード用のファイルが開けません nowload.gr");
  EXPECT_EQ(r.reports[1], "ＣＧ文件读取失败 nowload");
  std::vector<uint8_t> shot;
  int w = 0, h = 0;
  ASSERT_TRUE(formats::ReadPng(png, shot, w, h));
  EXPECT_EQ(std::count(shot.begin(), shot.end(), 0), static_cast<long>(shot.size()));
}

// Every LZSS picture of the demo, in its pack and beside it, decodes to the
// same bytes through each path of the decoder, the plain ring decoder and
// the wide reference.
TEST(Pictures, DemoPicturesDecodeAlikeOnEveryPath) {
  GameDir game;
  const RunResult built = BuildDemo(game);
  ASSERT_EQ(built.exitCode, 0) << built.err;
  std::vector<std::pair<std::string, std::string>> coded;  // name, LZSS bytes
  const std::string index = ReadFileText(game / archive::kPackIndexFile);
  const std::string data = ReadFileText(game / archive::kPackDataFile);
  for (size_t at = 0; at + sizeof(archive::PackEntry) <= index.size();
       at += sizeof(archive::PackEntry)) {
    archive::PackEntry e;
    std::memcpy(&e, index.data() + at, sizeof e);
    const std::string name(e.name, strnlen(e.name, sizeof e.name));
    if (name.size() < 3 || name.substr(name.size() - 3) != ".gr") continue;
    ASSERT_LE(uint64_t{e.offset} + e.size, data.size()) << name;
    coded.emplace_back(name, data.substr(e.offset, e.size));
  }
  for (const auto& f : fs::directory_iterator(game.Path())) {
    if (f.path().extension() == ".gr") {
      coded.emplace_back(f.path().filename().string(), ReadFileText(f.path()));
    }
  }
  ASSERT_GT(coded.size(), 1u);
  for (const auto& [name, bytes] : coded) {
    SCOPED_TRACE(name);
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
    std::vector<uint8_t> want(archive::kDecodeBufferSize);
    const int64_t count =
        archive::testing::DecodeLzssThroughRing(want.data(), want.size(), in, bytes.size());
    ASSERT_GT(count, 54);  // a bitmap file header and more
    std::vector<uint8_t> got(want.size());
    for (archive::LzssPath path : {archive::LzssPath::Portable, archive::LzssPath::Shuffle}) {
      if (!archive::LzssPathRuns(path)) continue;
      std::fill(got.begin(), got.end(), 0);
      EXPECT_EQ(archive::DecodeLzssOn(path, got.data(), got.size(), in, bytes.size()), count);
      EXPECT_TRUE(got == want) << (path == archive::LzssPath::Portable ? "portable" : "shuffle");
    }
#ifdef VOK_LZSS_WIDE_REFERENCE
    if (archive::testing::WideReferenceRuns()) {
      std::fill(got.begin(), got.end(), 0);
      EXPECT_EQ(archive::testing::DecodeLzssReference(got.data(), got.size(), in, bytes.size()),
                count);
      EXPECT_TRUE(std::equal(want.begin(), want.begin() + count, got.begin())) << "reference";
    }
#endif
  }
}

}  // namespace
}  // namespace vok::test
