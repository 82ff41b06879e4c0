/*
 * Builds message texts by plain search and replace of a marker rather than through printf, so a
 * percent sign inside a name is copied as it stands.
 */
#include "archive/messages.h"

#include <initializer_list>

#include "formats/text.h"

namespace vok::archive {
namespace {

std::string Fill(std::string_view templ, std::string_view marker,
                 std::initializer_list<std::string> values) {
  std::string out;
  auto next = values.begin();
  size_t at = 0;
  while (at < templ.size()) {
    const size_t hit = templ.find(marker, at);
    // Markers left over when the values run out stay in the text as written, and values left over
    // when the markers run out are dropped.
    if (hit == std::string_view::npos || next == values.end()) break;
    out.append(templ.substr(at, hit - at));
    out += *next++;
    // The search goes on in the template behind the marker, so a "%s" within an inserted name is
    // not filled.
    at = hit + marker.size();
  }
  out.append(templ.substr(at));
  return out;
}

std::string Name(std::string_view bytes) {
  return formats::ToUtf8(formats::CodePage::Cp936, bytes);
}

}  // namespace

std::string FormatMessage(std::string_view templ, std::string_view name) {
  return Fill(templ, "%s", {Name(name)});
}

std::string FormatMessage(std::string_view templ, std::string_view name1, std::string_view name2) {
  return Fill(templ, "%s", {Name(name1), Name(name2)});
}

std::string FormatMessage(std::string_view templ, int value1, int value2) {
  return Fill(templ, "%d", {std::to_string(value1), std::to_string(value2)});
}

}  // namespace vok::archive
