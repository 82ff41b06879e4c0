#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

namespace vok::platform {
namespace {

const char* IconvName(CodePage cp) { return cp == CodePage::Cp936 ? "CP936" : "CP932"; }

// The descriptor for one pair of encodings, opened once per thread (an
// iconv descriptor is not shared between threads) and kept: opening one
// loads its tables, and text is converted a few characters at a time.
// Returned in its initial state; -1 when the pair cannot be converted.
iconv_t Converter(const char* to, const char* from) {
  struct Open {
    std::string to, from;
    iconv_t cd;
  };
  struct Cache {
    std::vector<Open> open;
    ~Cache() {
      for (Open& o : open) iconv_close(o.cd);
      // Empty again, should a destructor that runs later still convert.
      std::vector<Open>().swap(open);
    }
  };
  thread_local Cache cache;
  for (Open& o : cache.open) {
    if (o.to == to && o.from == from) {
      iconv(o.cd, nullptr, nullptr, nullptr, nullptr);
      return o.cd;
    }
  }
  iconv_t cd = iconv_open(to, from);
  if (cd != reinterpret_cast<iconv_t>(-1)) cache.open.push_back({to, from, cd});
  return cd;
}

// Converts with iconv, replacing what does not convert. Returns false (and
// the offset) on the first unconvertible input when `strict` is set.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out, bool strict,
             size_t* badOffset, std::string_view replacement, size_t skipOnError) {
  iconv_t cd = Converter(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char buffer[1024];
  bool ok = true;
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (strict) {
      if (badOffset) *badOffset = static_cast<size_t>(inPtr - in.data());
      ok = false;
      break;
    }
    out.append(replacement);
    size_t skip = skipOnError;
    if (skip > inLeft) skip = inLeft;
    inPtr += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return ok;
}

}  // namespace

std::string ToUtf8(CodePage cp, std::string_view bytes) {
  std::string out;
  // A bad lead byte is skipped alone so that the next byte can start a character.
  Convert("UTF-8", IconvName(cp), bytes, out, false, nullptr, "\xEF\xBF\xBD", 1);
  return out;
}

bool FromUtf8(CodePage cp, std::string_view utf8, std::string& out, size_t* badOffset) {
  return Convert(IconvName(cp), "UTF-8", utf8, out, true, badOffset, "", 0);
}

char32_t CharToUnicode(CodePage cp, unsigned code) {
  char bytes[2];
  size_t n = 0;
  if (code > 0xFF) bytes[n++] = static_cast<char>(code >> 8);
  bytes[n++] = static_cast<char>(code & 0xFF);
  std::string out;
  if (!Convert("UTF-32LE", IconvName(cp), std::string_view(bytes, n), out, true, nullptr, "", 0) ||
      out.size() != 4) {
    return 0;
  }
  return static_cast<char32_t>(static_cast<uint8_t>(out[0]) | (static_cast<uint8_t>(out[1]) << 8) |
                               (static_cast<uint8_t>(out[2]) << 16) |
                               (static_cast<uint32_t>(static_cast<uint8_t>(out[3])) << 24));
}

}  // namespace vok::platform
