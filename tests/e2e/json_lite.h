// A small JSON reader for the tests' checks of state dumps.
#pragma once
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vok::test {

// Turns JSON text into a tree of values that tests read by key or index. Parse starts a recursive
// descent: Value looks at the next character, calls itself for nested values and Str for strings
// and keys. The helpers share one position, passed by reference, which each moves past what it has
// consumed. The kind tells which of the other members holds the value. Malformed text that the
// parser notices ends in an exception, not a partial tree.
struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  // Throws on a missing key or a non-object, so a const lookup never inserts an empty field as
  // std::map's own operator would.
  const Json& operator[](const std::string& key) const {
    auto it = fields.find(key);
    if (kind != Object || it == fields.end()) throw std::runtime_error("no field " + key);
    return it->second;
  }
  const Json& operator[](size_t i) const {
    if (kind != Array || i >= items.size()) throw std::runtime_error("no item");
    return items[i];
  }
  bool Has(const std::string& key) const { return kind == Object && fields.count(key) != 0; }
  // Drops any fraction towards zero, and gives 0 for a value that is not a number, since number
  // keeps its default.
  long long Int() const { return static_cast<long long>(number); }

  static Json Parse(const std::string& s) {
    size_t p = 0;
    Json j = Value(s, p);
    Space(s, p);
    if (p != s.size()) throw std::runtime_error("trailing text in JSON");
    return j;
  }

 private:
  static void Space(const std::string& s, size_t& p) {
    while (p < s.size() && (s[p] == ' ' || s[p] == '\n' || s[p] == '\r' || s[p] == '\t')) ++p;
  }
  static void Expect(const std::string& s, size_t& p, char c) {
    Space(s, p);
    if (p >= s.size() || s[p] != c) throw std::runtime_error(std::string("expected ") + c);
    ++p;
  }
  // Appends one code point as one to four bytes, six bits in each continuation byte: 0x597D
  // becomes E5 A5 BD.
  static void Utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  static std::string Str(const std::string& s, size_t& p) {
    Expect(s, p, '"');
    std::string out;
    while (p < s.size() && s[p] != '"') {
      char c = s[p++];
      if (c != '\\') {
        out += c;
        continue;
      }
      char e = s.at(p++);
      switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          unsigned cp = std::stoul(s.substr(p, 4), nullptr, 16);
          p += 4;
          if (cp >= 0xD800 && cp < 0xDC00 && s.compare(p, 2, "\\u") == 0) {
            unsigned lo = std::stoul(s.substr(p + 2, 4), nullptr, 16);
            p += 6;
            // Joins a surrogate pair, ten bits from each half: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          Utf8(out, cp);
          break;
        }
        default: out += e;
      }
    }
    // The loop also stops at the end of the text, so an unterminated string throws here.
    Expect(s, p, '"');
    return out;
  }
  static Json Value(const std::string& s, size_t& p) {
    Space(s, p);
    if (p >= s.size()) throw std::runtime_error("end of JSON");
    Json j;
    char c = s[p];
    if (c == '{') {
      j.kind = Object;
      ++p;
      Space(s, p);
      // An empty object must return here because the loop below demands a key. At the end of the
      // text s[p] reads as a null character, so Expect does the throwing.
      if (s[p] == '}') return ++p, j;
      for (;;) {
        std::string key = Str(s, p);
        Expect(s, p, ':');
        // A repeated key keeps its last value.
        j.fields[key] = Value(s, p);
        Space(s, p);
        if (s[p] == ',') {
          ++p;
          continue;
        }
        Expect(s, p, '}');
        return j;
      }
    }
    if (c == '[') {
      j.kind = Array;
      ++p;
      Space(s, p);
      if (s[p] == ']') return ++p, j;
      for (;;) {
        j.items.push_back(Value(s, p));
        Space(s, p);
        if (s[p] == ',') {
          ++p;
          continue;
        }
        Expect(s, p, ']');
        return j;
      }
    }
    if (c == '"') {
      j.kind = String;
      j.text = Str(s, p);
      return j;
    }
    if (s.compare(p, 4, "true") == 0) {
      p += 4;
      j.kind = Bool;
      j.boolean = true;
      return j;
    }
    if (s.compare(p, 5, "false") == 0) {
      p += 5;
      j.kind = Bool;
      return j;
    }
    if (s.compare(p, 4, "null") == 0) {
      p += 4;
      return j;
    }
    char* end = nullptr;
    j.number = std::strtod(s.c_str() + p, &end);
    // strtod leaves end at the start when it finds no number, which also rejects a trailing comma
    // in an array.
    if (end == s.c_str() + p) throw std::runtime_error("bad JSON value");
    p = static_cast<size_t>(end - s.c_str());
    j.kind = Number;
    return j;
  }
};

}  // namespace vok::test
