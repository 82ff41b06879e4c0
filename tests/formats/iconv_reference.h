// The host's iconv doing the three conversions of formats/text.h the way
// the program once did them: the yardstick that the program's own tables
// are tested and measured against. glibc only.
#pragma once
#if defined(__GLIBC__)
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/text.h"

namespace vok::iconv_reference {

// One descriptor per direction and code page, kept open.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (IsOpen()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `in`, replacing each bad input by `replacement` and skipping
  // `skip` bytes of it, or, with `strict`, stopping there (false, and the
  // offset in `badOffset`).
  bool Convert(std::string_view in, std::string& out, bool strict, size_t* badOffset,
               std::string_view replacement = "", size_t skip = 0) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char buffer[1024];
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      const size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(buffer, static_cast<size_t>(outPtr - buffer));
      if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
      if (strict) {
        if (badOffset) *badOffset = static_cast<size_t>(inPtr - in.data());
        return false;
      }
      out.append(replacement);
      const size_t n = skip < inLeft ? skip : inLeft;
      inPtr += n;
      inLeft -= n;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
  }

 private:
  iconv_t cd_;
};

inline const char* Name(formats::CodePage cp) {
  return cp == formats::CodePage::Cp936 ? "CP936" : "CP932";
}

struct CodePage {
  explicit CodePage(formats::CodePage cp)
      : toUtf8("UTF-8", Name(cp)), fromUtf8(Name(cp), "UTF-8"), toUtf32("UTF-32LE", Name(cp)) {}

  std::string ToUtf8(std::string_view bytes) {
    std::string out;
    toUtf8.Convert(bytes, out, false, nullptr, "\xEF\xBF\xBD", 1);
    return out;
  }
  bool FromUtf8(std::string_view utf8, std::string& out, size_t* badOffset) {
    return fromUtf8.Convert(utf8, out, true, badOffset);
  }
  char32_t CharToUnicode(unsigned code) {
    char bytes[2];
    size_t n = 0;
    if (code > 0xFF) bytes[n++] = static_cast<char>(code >> 8);
    bytes[n++] = static_cast<char>(code & 0xFF);
    std::string out;
    if (!toUtf32.Convert(std::string_view(bytes, n), out, true, nullptr) || out.size() != 4) {
      return 0;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(out.data());
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<char32_t>(b[3]) << 24;
  }

  Converter toUtf8, fromUtf8, toUtf32;
};

}  // namespace vok::iconv_reference
#endif
