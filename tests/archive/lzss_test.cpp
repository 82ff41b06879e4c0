/*
 * Checks the LZSS decoder and encoder against each other and against independent ones. Hand-built
 * streams pin the token format, the ring's wrap-around and the stops at the end of input or
 * output. Generated streams go through DecodeLzss, the paths of DecodeLzssOn and the reference
 * decoders, which must agree on count and bytes. EncodeLzss must round-trip, and its streams may
 * be no longer than those of ReferenceEncoder, a tree-based encoder kept here. The last tests
 * decode loose files through DecodeLzssFile and look at the reports it leaves. Random data comes
 * from fixed seeds, so a failure repeats.
 */
#include "archive/lzss.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/bmp_write.h"
#include "archive/image.h"
#include "archive/lzss_encode.h"
#include "archive_fixture.h"
#include "lzss_reference.h"
#include "picture_fixtures.h"

namespace vok::archive {
namespace {

using Bytes = std::vector<uint8_t>;

// Decodes into a buffer of `capacity` bytes and trims it to the count returned. Output longer than
// `capacity` would come back cut, so callers leave room beyond what they expect.
Bytes Decode(const Bytes& in, size_t capacity = 1 << 20) {
  Bytes out(capacity);
  const int64_t n = DecodeLzss(out.data(), out.size(), in.data(), in.size());
  EXPECT_GE(n, 0);
  out.resize(static_cast<size_t>(n));
  return out;
}

// The classic binary-tree encoder (N 4096, F 18, threshold 2, greedy), with
// the ring cleared to zero as our decoder expects: the yardstick that our
// encoder must match or beat.
class ReferenceEncoder {
 public:
  // Sets up the trees, the ring and the local state on each call, so one object can encode several
  // inputs in turn. lson_ needs no clearing: InsertNode sets both children of a node before
  // linking it.
  Bytes Encode(const Bytes& in) {
    Bytes out;
    for (int i = kN + 1; i <= kN + 256; ++i) rson_[i] = kNil;
    for (int i = 0; i < kN; ++i) dad_[i] = kNil;
    std::fill(std::begin(text_), std::end(text_), 0);
    // One group: code[0] holds eight flag bits, lowest first, and up to eight tokens of two bytes
    // follow, hence 17. A set bit marks a literal.
    uint8_t code[17] = {0};
    int codePtr = 1;
    uint8_t mask = 1;
    // r is where the string being coded starts, s the slot for the next input byte. s stays 18
    // ahead of r modulo 4,096 (4,078 + 18 = 4,096, which is 0), so the slot about to be refilled
    // is also the oldest one.
    int s = 0, r = kN - kF;
    size_t at = 0;
    int len = 0;
    for (; len < kF && at < in.size(); ++len) text_[r + len] = in[at++];
    if (len == 0) return out;
    // Enters the 18 strings that start in the zeros just before r, so that leading zeros in the
    // input can match at once. r goes in last because each InsertNode overwrites the match found,
    // and the loop needs the one for r.
    for (int i = 1; i <= kF; ++i) InsertNode(r - i);
    InsertNode(r);
    do {
      // Near the end of the input the bytes past `len` are stale, and a match must not run into
      // them.
      if (matchLength_ > len) matchLength_ = len;
      // A match costs two bytes, so one of two bytes or fewer gains nothing. It becomes a literal,
      // and length 1 makes the window below move by one byte.
      if (matchLength_ <= kThreshold) {
        matchLength_ = 1;
        code[0] |= mask;
        code[codePtr++] = text_[r];
      } else {
        // Low eight bits of the position, then its high four bits above the length less 3.
        // Position 4,078 (0xFEE) with length 5 gives 0xEE, 0xF2.
        code[codePtr++] = static_cast<uint8_t>(matchPosition_);
        code[codePtr++] = static_cast<uint8_t>(((matchPosition_ >> 4) & 0xF0) |
                                               (matchLength_ - (kThreshold + 1)));
      }
      // The mask is eight bits wide, so the shift after the eighth token drops the bit and leaves
      // 0: the group is full.
      if ((mask <<= 1) == 0) {
        out.insert(out.end(), code, code + codePtr);
        code[0] = 0;
        codePtr = mask = 1;
      }
      // Saved because the InsertNode calls below replace matchLength_.
      const int last = matchLength_;
      int i = 0;
      for (; i < last && at < in.size(); ++i) {
        const uint8_t c = in[at++];
        // The old string leaves its tree before its first byte is overwritten; otherwise later
        // searches would compare against a node that no longer sorts where it hangs.
        DeleteNode(s);
        text_[s] = c;
        // Repeats the ring's first 17 bytes after its end, so a string starting at 4,095 can be
        // compared over 18 bytes without wrapping.
        if (s < kF - 1) text_[s + kN] = c;
        s = (s + 1) & (kN - 1);
        r = (r + 1) & (kN - 1);
        InsertNode(r);
      }
      // The input ran out within this token: the window still moves on by the rest of it, but the
      // lookahead shrinks, and no string is inserted once it is empty.
      while (i++ < last) {
        DeleteNode(s);
        s = (s + 1) & (kN - 1);
        r = (r + 1) & (kN - 1);
        if (--len) InsertNode(r);
      }
    } while (len > 0);
    // Writes out a last group of fewer than eight tokens; codePtr is 1 when the previous group
    // ended exactly with the input.
    if (codePtr > 1) out.insert(out.end(), code, code + codePtr);
    return out;
  }

 private:
  // kNil is 4,096, one past the last ring position, so it can't be mistaken for a node.
  static constexpr int kN = 4096, kF = 18, kThreshold = 2, kNil = kN;

  // Adds the string at r to the binary tree for its first byte and leaves the longest match met on
  // the way in matchLength_ and matchPosition_. The tree roots are 4,097 + byte, beyond the ring
  // positions. A root has just a right child, which is why cmp starts at 1 and why only rson_ has
  // room for the roots.
  void InsertNode(int r) {
    int cmp = 1;
    const uint8_t* key = &text_[r];
    int p = kN + 1 + key[0];
    rson_[r] = lson_[r] = kNil;
    matchLength_ = 0;
    for (;;) {
      if (cmp >= 0) {
        if (rson_[p] != kNil) {
          p = rson_[p];
        } else {
          rson_[p] = r;
          dad_[r] = p;
          return;
        }
      } else {
        if (lson_[p] != kNil) {
          p = lson_[p];
        } else {
          lson_[p] = r;
          dad_[r] = p;
          return;
        }
      }
      // All strings in one tree share their first byte, so comparing starts at the second. The
      // last difference also decides the branch taken next.
      int i = 1;
      for (; i < kF; ++i) {
        if ((cmp = key[i] - text_[p + i]) != 0) break;
      }
      // Strictly longer, so of equal matches the first one met is kept.
      if (i > matchLength_) {
        matchPosition_ = p;
        if ((matchLength_ = i) >= kF) break;
      }
    }
    // All 18 bytes are equal: r takes over the place, parent and children of p. The newer position
    // stays in the ring longer, and p leaves the tree.
    dad_[r] = dad_[p];
    lson_[r] = lson_[p];
    rson_[r] = rson_[p];
    // A missing child is kNil, so this may write dad_[4096]; the arrays have one spare element for
    // that.
    dad_[lson_[p]] = r;
    dad_[rson_[p]] = r;
    // The right side is tested first because the parent may be a root, which has no element in
    // lson_. The same holds in DeleteNode.
    if (rson_[dad_[p]] == p) {
      rson_[dad_[p]] = r;
    } else {
      lson_[dad_[p]] = r;
    }
    dad_[p] = kNil;
  }

  // Takes p out of its tree by putting q in its place. With one child or none, q is that child or
  // kNil; with two, q is the largest node of the left subtree, which keeps the order. A slot that
  // was never inserted has no parent and is left alone.
  void DeleteNode(int p) {
    if (dad_[p] == kNil) return;
    int q;
    if (rson_[p] == kNil) {
      q = lson_[p];
    } else if (lson_[p] == kNil) {
      q = rson_[p];
    } else {
      q = lson_[p];
      if (rson_[q] != kNil) {
        do {
          q = rson_[q];
        } while (rson_[q] != kNil);
        // q came from deeper down: its left child moves up into its old place before q adopts p's
        // left subtree. If the left child has no right child, it is q itself and keeps its own
        // left side.
        rson_[dad_[q]] = lson_[q];
        dad_[lson_[q]] = dad_[q];
        lson_[q] = lson_[p];
        dad_[lson_[p]] = q;
      }
      rson_[q] = rson_[p];
      dad_[rson_[p]] = q;
    }
    dad_[q] = dad_[p];
    if (rson_[dad_[p]] == p) {
      rson_[dad_[p]] = q;
    } else {
      lson_[dad_[p]] = q;
    }
    dad_[p] = kNil;
  }

  uint8_t text_[kN + kF - 1];
  int matchPosition_ = 0, matchLength_ = 0;
  int lson_[kN + 1], rson_[kN + 257], dad_[kN + 1];
};

TEST(DecodeLzss, FixedStreams) {
  struct Case {
    const char* what;
    Bytes in;
    Bytes out;
  };
  // Tokens are read from the lowest flag bit up. In the third case the bytes 0x34, 0x1F mean
  // position 0x134 and length 15 + 3 = 18, all zeros because nothing was written there yet.
  const Case cases[] = {
      {"eight literals", {0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"one match at ring position 0", {0x00, 0x00, 0x00}, {0, 0, 0}},
      {"longest match of the cleared ring", {0x00, 0x34, 0x1F}, Bytes(18, 0)},
      // A literal at 4,078, then a match of 5 from 4,078: it overlaps itself.
      {"overlapping match", {0x01, 'a', 0xEE, 0xF2}, Bytes(6, 'a')},
      {"flag byte promising more than remains", {0xFF, 'x', 'y'}, {'x', 'y'}},
      {"match cut off by the end", {0x01, 'q', 0x12}, {'q'}},
      {"flag byte alone", {0xFF}, {}},
      {"empty", {}, {}},
      // After the first flag byte, the second one is read for the ninth token.
      {"second flag byte", {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0x01, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(c.in), c.out);
  }
}

TEST(DecodeLzss, MatchPositionsWrapAroundTheRing) {
  // 20 literals fill ring positions 4,078..4,095 and 0..1; a match at 4,094
  // of length 4 reads positions 4,094, 4,095, 0 and 1.
  Bytes in;
  Bytes lits;
  for (int i = 0; i < 20; ++i) lits.push_back(static_cast<uint8_t>(100 + i));
  for (int i = 0; i < 20; ++i) {
    if (i % 8 == 0) in.push_back(i < 16 ? 0xFF : 0x0F);  // the last group: 4 literals, a match
    in.push_back(lits[i]);
  }
  in.push_back(0xFE);         // 4,094 & 0xFF
  in.push_back(0xF0 | 0x01);  // (4,094 >> 4) & 0xF0, length 4
  Bytes want = lits;
  // Literal 16 was stored at 4,078 + 16 = 4,094, so the match repeats literals 16 to 19.
  for (int i : {16, 17, 18, 19}) want.push_back(lits[i]);
  EXPECT_EQ(Decode(in), want);
}

TEST(DecodeLzss, StopsWhenTheOutputIsFull) {
  // One 18-byte match into 5 bytes, then a literal that no longer fits.
  const Bytes in = {0x02, 0x00, 0x0F, 'z'};
  Bytes out(5, 0xAA);
  EXPECT_EQ(DecodeLzss(out.data(), out.size(), in.data(), in.size()), 5);
  // With no room at all nothing is decoded, whatever the input holds.
  EXPECT_EQ(DecodeLzss(out.data(), 0, in.data(), in.size()), 0);
}

// Builds the densest streams the format allows: a zero flag byte and eight 18-byte matches turn 17
// bytes into 144. The inner loop then ends the stream at different places within a further group,
// some of them between the two bytes of a match.
TEST(DecodeLzss, NeverExceedsTheSizeBoundOfItsInput) {
  for (size_t groups : {0u, 1u, 5u, 100u}) {
    for (size_t extra = 0; extra < 17; ++extra) {
      Bytes in;
      for (size_t g = 0; g < groups; ++g) {
        in.push_back(0x00);
        for (int t = 0; t < 8; ++t) in.insert(in.end(), {0x00, 0x0F});
      }
      in.push_back(0x00);
      for (size_t e = 1; e < extra; ++e) in.push_back(0x0F);
      const size_t bound = LzssMaxDecodedSize(in.size());
      // One byte more than the bound, so that a decoder exceeding it could show it in the count.
      Bytes out(bound + 1);
      EXPECT_LE(static_cast<size_t>(DecodeLzss(out.data(), out.size(), in.data(), in.size())),
                bound);
    }
  }
}

TEST(DecodeLzss, ArbitraryBytesDecodeWithinBounds) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    Bytes in(rng() % 300);
    for (auto& b : in) b = static_cast<uint8_t>(rng());
    Bytes out(rng() % 64);  // often far too small
    const int64_t n = DecodeLzss(out.data(), out.size(), in.data(), in.size());
    EXPECT_GE(n, 0);
    EXPECT_LE(static_cast<size_t>(n), out.size());
  }
}

// Values run from 0 to alphabet - 1: a small alphabet gives many repeats, 256 gives nearly none
// worth a match.
Bytes Random(size_t n, uint32_t seed, int alphabet) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng() % alphabet);
  return b;
}

// A stream of `tokens` tokens: literals with the given chance, else matches
// of any length from `distance(rng)` bytes back of the output so far (which
// may reach before its start, into the ring's zeros).
template <class Distance>
Bytes TokenStream(uint32_t seed, int tokens, double literals, Distance distance) {
  std::mt19937 rng(seed);
  std::bernoulli_distribution literal(literals);
  Bytes in;
  // An index, not a pointer, because in.push_back may move the buffer before the group's later
  // bits are set.
  size_t flagAt = 0;
  size_t out = 0;
  for (int t = 0; t < tokens; ++t) {
    if (t % 8 == 0) {
      flagAt = in.size();
      in.push_back(0);
    }
    if (literal(rng)) {
      in[flagAt] = static_cast<uint8_t>(in[flagAt] | (1u << (t % 8)));
      in.push_back(static_cast<uint8_t>(rng()));
      ++out;
      continue;
    }
    const unsigned length = rng() % 16;
    // kLzssStart + out is where the decoder will be writing, so the mask gives the ring position
    // that far back. At the start, distance 1 gives 4,077. Going below zero does no harm, as the
    // ring size is a power of two.
    const unsigned position =
        static_cast<unsigned>(kLzssStart + out - distance(rng)) & (kLzssRingSize - 1);
    in.push_back(static_cast<uint8_t>(position));
    in.push_back(static_cast<uint8_t>(((position >> 4) & 0xF0) | length));
    out += length + kLzssThreshold + 1;
  }
  return in;
}

// The decoder against the plain ring decoder and the wide reference, on
// streams of every make-up, decoded whole and cut short by the input and by
// the room in dst. Bytes of dst past the count returned stay as they were.
TEST(DecodeLzss, AgreesWithTheRingDecoderAndTheWideReference) {
  const Bytes picture = MakeBmp(testing::TypicalPicturePixels().data(), 640, 480, 640 * 3);
  auto any = [](std::mt19937& rng) { return 1 + rng() % kLzssRingSize; };
  // 1 to 40 covers both ways the wide reference copies, which part at 16.
  auto near = [](std::mt19937& rng) { return 1 + rng() % 40; };
  auto picturelike = [](std::mt19937& rng) {
    // One and two pixels back, one row of 640 * 3 = 1,920 bytes, a pixel to either side of that,
    // and the whole ring.
    const unsigned choices[] = {3, 6, 1920, 1923, 1917, 4096};
    return choices[rng() % 6];
  };
  struct Case {
    const char* what;
    Bytes in;
  };
  std::vector<Case> cases = {
      {"a full-screen picture", EncodeLzss(picture.data(), picture.size())},
      {"mostly matches from anywhere", TokenStream(1, 40000, 0.2, any)},
      {"mostly literals", TokenStream(2, 40000, 0.8, any)},
      {"short distances", TokenStream(3, 40000, 0.1, near)},
      {"pixel-row distances", TokenStream(4, 40000, 0.1, picturelike)},
      {"repetitive text", EncodeLzss(Random(100000, 5, 3).data(), 100000)},
  };
  std::mt19937 rng(11);
  for (int i = 0; i < 50; ++i) {
    Bytes junk(rng() % 3000);
    for (auto& b : junk) b = static_cast<uint8_t>(rng());
    cases.push_back({"arbitrary bytes", junk});
  }
  constexpr uint8_t kUntouched = 0xA5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes whole(LzssMaxDecodedSize(c.in.size()), kUntouched);
    const int64_t full =
        testing::DecodeLzssThroughRing(whole.data(), whole.size(), c.in.data(), c.in.size());
    // Whole; cut by dst (a few bytes short of the end, or anywhere); cut by
    // the input (just before the end, or anywhere).
    const size_t capacities[] = {whole.size(), static_cast<size_t>(full) - 1,
                                 static_cast<size_t>(full) * (rng() % 100) / 100, whole.size(),
                                 whole.size()};
    // Pairs up with `capacities` by index: the first three runs vary the room, the last two the
    // input. The min keeps a stream under three bytes from going below zero.
    const size_t lengths[] = {c.in.size(), c.in.size(), c.in.size(),
                              c.in.size() - std::min<size_t>(c.in.size(), 3),
                              c.in.size() * (rng() % 100) / 100};
    for (int k = 0; k < 5; ++k) {
      if (capacities[k] > whole.size()) continue;  // an empty stream has no byte short
      SCOPED_TRACE("capacity " + std::to_string(capacities[k]) + ", input " +
                   std::to_string(lengths[k]));
      // Both buffers have the full size even when the capacity is smaller, so comparing them whole
      // also shows a write beyond the capacity.
      Bytes want(whole.size(), kUntouched);
      Bytes got(whole.size(), kUntouched);
      const int64_t wantCount =
          testing::DecodeLzssThroughRing(want.data(), capacities[k], c.in.data(), lengths[k]);
      EXPECT_EQ(DecodeLzss(got.data(), capacities[k], c.in.data(), lengths[k]), wantCount);
      EXPECT_TRUE(got == want);
      for (LzssPath path : {LzssPath::Portable, LzssPath::Shuffle}) {
        if (!LzssPathRuns(path)) continue;
        SCOPED_TRACE(path == LzssPath::Portable ? "portable" : "shuffle");
        // Wipes the previous run's result, which would otherwise hide bytes that this path failed
        // to write.
        std::fill(got.begin(), got.end(), kUntouched);
        EXPECT_EQ(DecodeLzssOn(path, got.data(), capacities[k], c.in.data(), lengths[k]),
                  wantCount);
        EXPECT_TRUE(got == want);
      }
#ifdef VOK_LZSS_WIDE_REFERENCE
      if (testing::WideReferenceRuns()) {
        Bytes wide(whole.size() + 32);
        EXPECT_EQ(testing::DecodeLzssReference(wide.data(), capacities[k], c.in.data(), lengths[k]),
                  wantCount);
        // Compares just the counted bytes: the wide reference stores 32 bytes even for a match of
        // 3, so what follows may differ.
        EXPECT_TRUE(std::equal(want.begin(), want.begin() + wantCount, wide.begin()));
      }
#endif
    }
  }
}

TEST(EncodeLzss, RoundTrips) {
  const std::string text =
      "The player reads text in a message window, clicks to go on, picks choices with the mouse. ";
  std::vector<std::pair<std::string, Bytes>> inputs = {
      {"empty", {}},
      {"one byte", {42}},
      {"two zero bytes", {0, 0}},
      {"zeros across the ring", Bytes(10000, 0)},
      {"one value", Bytes(5000, 0x5A)},
      {"random", Random(20000, 1, 256)},
      {"few symbols", Random(20000, 2, 3)},
      {"text", {}},
      {"picture", testing::TypicalPicturePixels(160, 120)},
  };
  // Entry 7 is "text"; a row added above it would shift this index.
  for (int i = 0; i < 100; ++i)
    inputs[7].second.insert(inputs[7].second.end(), text.begin(), text.end());
  // Lengths around the longest match (18) and the ring size (4,096), and one of more than two
  // rings.
  for (size_t n : {3u, 17u, 18u, 19u, 4095u, 4096u, 4097u, 8200u}) {
    inputs.push_back({"pattern of " + std::to_string(n), Random(n, static_cast<uint32_t>(n), 4)});
  }
  for (const auto& [what, in] : inputs) {
    SCOPED_TRACE(what);
    const Bytes packed = EncodeLzss(in.data(), in.size());
    // The 64 spare bytes let output that is too long show up instead of being cut to fit.
    EXPECT_EQ(Decode(packed, in.size() + 64), in);
  }
}

TEST(EncodeLzss, MatchesOrBeatsTheClassicEncoderOnAFullScreenPicture) {
  const Bytes pixels = testing::TypicalPicturePixels();
  const Bytes bmp = MakeBmp(pixels.data(), 640, 480, 640 * 3);
  // 640 * 480 * 3 = 921,600 bytes of pixels and 54 of headers.
  ASSERT_EQ(bmp.size(), 921654u);
  ReferenceEncoder reference;
  const Bytes classic = reference.Encode(bmp);
  const Bytes ours = EncodeLzss(bmp.data(), bmp.size());
  // Both streams decode to the picture: the reference also checks the decoder.
  EXPECT_EQ(Decode(classic, kDecodeBufferSize), bmp);
  EXPECT_EQ(Decode(ours, kDecodeBufferSize), bmp);
  EXPECT_LE(ours.size(), classic.size());
  EXPECT_LT(ours.size(), bmp.size() / 2);  // the picture does compress
  RecordProperty("classic", static_cast<int>(classic.size()));
  RecordProperty("ours", static_cast<int>(ours.size()));
}

TEST(EncodeLzss, BeatsTheClassicEncoderOnRandomAndRepetitiveData) {
  ReferenceEncoder reference;
  for (const Bytes& in : {Random(50000, 3, 256), Random(50000, 4, 2), Bytes(30000, 0)}) {
    const Bytes ours = EncodeLzss(in.data(), in.size());
    EXPECT_LE(ours.size(), reference.Encode(in).size());
    EXPECT_EQ(Decode(ours, in.size() + 64), in);
  }
}

class DecodeLzssFileTest : public testing::ArchiveTest {};

TEST_F(DecodeLzssFileTest, DecodesALooseFile) {
  const Bytes plain = Random(3000, 9, 5);
  const Bytes packed = EncodeLzss(plain.data(), plain.size());
  testing::WriteFile(dir_ / "Thing.gr", testing::Str(packed));
  Bytes out(4000);
  // The name differs from the file's in case and must still find it. The buffer has 1,000 bytes to
  // spare, so 3,000 is the stream's own length.
  EXPECT_EQ(DecodeLzssFile("thing.GR", out.data(), out.size()), 3000);
  out.resize(3000);
  EXPECT_EQ(out, plain);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(DecodeLzssFileTest, MissingFileAndMissingMemoryAreReported) {
  Bytes out(16);
  EXPECT_EQ(DecodeLzssFile("nothing.gr", out.data(), out.size()), -1);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "デコード用のファイルが開けません nothing.gr");
  // The literal is split because "abc" would otherwise be read as more hex digits of \xFF.
  testing::WriteFile(dir_ / "a.gr", std::string("\xFF"
                                                "abc",
                                                4));
  // The file is there and well formed, so the failure below comes from the allocation.
  platform::InjectAllocFailures(0, 1);
  EXPECT_EQ(DecodeLzssFile("a.gr", out.data(), out.size()), -1);
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_EQ(Reports()[1], "无法创建解码用内存");
}

TEST_F(DecodeLzssFileTest, FileLargerThanTheBlockIsReadAsFarAsItGoes) {
  // 4,000,000 bytes of literals (flag 0xFF and 8 bytes), then more.
  std::string big;
  // Makes 444,545 groups, 4,000,905 bytes; decoded in full they would give 3,556,360 bytes.
  while (big.size() < kDecodeBufferSize + 900)
    big += std::string(
        "\xFF"
        "ABCDEFGH",
        9);
  testing::WriteFile(dir_ / "big.gr", big);
  Bytes out(kDecodeBufferSize);
  // 4,000,000 = 444,444 groups of 9 bytes + 4 bytes (a flag and 3 literals).
  EXPECT_EQ(DecodeLzssFile("big.gr", out.data(), out.size()), 444444 * 8 + 3);
}

}  // namespace
}  // namespace vok::archive
