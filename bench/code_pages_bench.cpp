// The program's code-page tables beside the host's iconv doing the same
// conversions (byte-identical output, checked before timing): a page of
// message text, code page 936 to UTF-8 and back.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/iconv_reference.h"
#include "formats/text.h"

namespace {

using vok::formats::CodePage;

// About 4 KB: hanzi of every row of the table, punctuation and ASCII.
std::string PageCp936() {
  // Each round of 17 steps adds 16 two-byte characters and one "Ab1 ", 36 bytes. After 113 rounds
  // (4068 bytes), 14 more characters bring the page to exactly 4096. Size is tested only between
  // appends, so no character is cut in half.
  std::string text;
  for (int i = 0; text.size() < 4096; ++i) {
    if (i % 17 == 16) {
      text += "Ab1 ";
      continue;
    }
    // Lead bytes run from 0xB0 to 0xD6 and trail bytes from 0xA1 to 0xFE. Since 7 and 94 share no
    // factor, the trail steps through all 94 values: i = 0 gives B0 A1, i = 1 gives B1 A8.
    text += static_cast<char>(0xB0 + i % 39);
    text += static_cast<char>(0xA1 + (i * 7) % 94);
  }
  return text;
}

// Aborts the whole run, so no timing is reported for tables whose output differs.
void Check(bool same) {
  if (!same) {
    std::fprintf(stderr, "code_pages_bench: the table and iconv disagree\n");
    std::abort();
  }
}

void BM_ToUtf8_Tables(benchmark::State& state) {
  const std::string page = PageCp936();
  vok::iconv_reference::CodePage ref(CodePage::Cp936);
  Check(vok::formats::ToUtf8(CodePage::Cp936, page) == ref.ToUtf8(page));
  for (auto _ : state) benchmark::DoNotOptimize(vok::formats::ToUtf8(CodePage::Cp936, page));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ToUtf8_Tables);

void BM_ToUtf8_Iconv(benchmark::State& state) {
  const std::string page = PageCp936();
  vok::iconv_reference::CodePage ref(CodePage::Cp936);
  for (auto _ : state) benchmark::DoNotOptimize(ref.ToUtf8(page));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ToUtf8_Iconv);

void BM_FromUtf8_Tables(benchmark::State& state) {
  // The benchmarks out of UTF-8 count UTF-8 bytes, those into it code-page bytes, so compare rates
  // only within one direction.
  const std::string utf8 = vok::formats::ToUtf8(CodePage::Cp936, PageCp936());
  vok::iconv_reference::CodePage ref(CodePage::Cp936);
  std::string out, want;
  // The strings are compared only once both conversions have reported success.
  Check(vok::formats::FromUtf8(CodePage::Cp936, utf8, out) && ref.FromUtf8(utf8, want, nullptr) &&
        out == want);
  for (auto _ : state) {
    vok::formats::FromUtf8(CodePage::Cp936, utf8, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_FromUtf8_Tables);

void BM_FromUtf8_Iconv(benchmark::State& state) {
  const std::string utf8 = vok::formats::ToUtf8(CodePage::Cp936, PageCp936());
  vok::iconv_reference::CodePage ref(CodePage::Cp936);
  std::string out;
  for (auto _ : state) {
    ref.FromUtf8(utf8, out, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_FromUtf8_Iconv);

// One glyph code to its code point, as the text drawing looks each one up.
void BM_CharToUnicode_Tables(benchmark::State& state) {
  unsigned code = 0xB0A1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vok::formats::CharToUnicode(CodePage::Cp936, code));
    // Steps through 18,270 values and wraps, so successive lookups differ. The walk also meets
    // values such as 0xB0FF and 0xB100, whose trail byte is outside 0xA1 to 0xFE. The iconv
    // benchmark must keep the same walk to stay comparable.
    code = code == 0xF7FE ? 0xB0A1 : code + 1;
  }
}
BENCHMARK(BM_CharToUnicode_Tables);

void BM_CharToUnicode_Iconv(benchmark::State& state) {
  // Built before the loop, so its construction is not timed.
  vok::iconv_reference::CodePage ref(CodePage::Cp936);
  unsigned code = 0xB0A1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ref.CharToUnicode(code));
    code = code == 0xF7FE ? 0xB0A1 : code + 1;
  }
}
BENCHMARK(BM_CharToUnicode_Iconv);

}  // namespace
