/*
 * Loads a game's translations, looks texts up in them and decides which language to show.
 * ShippedLanguages lists what a directory offers, ChooseLanguage picks from that list, and
 * LoadCatalogue fills the map that Translate searches. Untranslated entries are dropped on
 * loading, so a lookup needs no check beyond hit or miss.
 */
#include "resources/translation.h"

#include <algorithm>
#include <filesystem>

#include "resources/po_file.h"

namespace vok::resources {
namespace {

constexpr std::string_view kScreensPrefix = "vok-screens.";

// "pt_BR.UTF-8@euro" as the language it names: "pt_BR".
std::string Bare(std::string_view locale) {
  // With neither mark present, end is npos and substr returns the whole name.
  const size_t end = locale.find_first_of(".@");
  return std::string(locale.substr(0, end));
}

bool Ships(const std::vector<std::string>& shipped, const std::string& language) {
  return std::find(shipped.begin(), shipped.end(), language) != shipped.end();
}

// The first of the locale names that the game ships, whole or as its
// language alone; "" when none.
std::string FirstShipped(const std::vector<std::string>& names,
                         const std::vector<std::string>& shipped) {
  for (const std::string& name : names) {
    const std::string whole = Bare(name);
    // These name no language; the search goes on with the next name.
    if (whole.empty() || whole == "C" || whole == "POSIX") continue;
    if (Ships(shipped, whole)) return whole;
    // Only the territory is dropped: "pt_BR" can fall back to "pt", never to a shipped "pt_PT".
    const std::string language = whole.substr(0, whole.find('_'));
    if (Ships(shipped, language)) return language;
  }
  return "";
}

}  // namespace

bool LoadCatalogue(const std::string& path, Catalogue& out, std::string& error) {
  std::vector<PoEntry> entries;
  // Emptied before the read, so a failed load leaves no entries of an earlier catalogue.
  out.entries.clear();
  if (!ReadPoFile(path, entries, error, &out.header)) return false;
  out.directory = std::filesystem::path(path).parent_path().string();
  for (PoEntry& e : entries) {
    if (e.fuzzy || e.str.empty() || e.str == e.id) continue;
    // emplace keeps the first of two entries with the same context and msgid.
    out.entries.emplace(std::make_pair(std::move(e.context), std::move(e.id)), std::move(e.str));
  }
  return true;
}

// The pointer leads into the catalogue's map and ends with it or with the next load into it.
const std::string* Translate(const Catalogue& catalogue, std::string_view context,
                             std::string_view id) {
  const auto it = catalogue.entries.find(std::make_pair(std::string(context), std::string(id)));
  return it == catalogue.entries.end() ? nullptr : &it->second;
}

std::string HeaderValue(const Catalogue& catalogue, std::string_view key) {
  const std::string& h = catalogue.header;
  for (size_t at = 0; at < h.size();) {
    size_t end = h.find('\n', at);
    if (end == std::string::npos) end = h.size();
    const std::string_view line(h.data() + at, end - at);
    // The colon must follow the key at once: for "Language: pt_BR", the key "Language" gives
    // "pt_BR", while "Lang" meets a "u" and is passed over. Case counts.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
      std::string_view value = line.substr(key.size() + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
      return std::string(value);
    }
    at = end + 1;
  }
  return "";
}

std::vector<std::string> ShippedLanguages(const std::string& langDir) {
  std::vector<std::string> out;
  std::error_code ec;
  // A directory that cannot be opened sets ec and yields no entries, so the list is empty.
  for (const auto& entry : std::filesystem::directory_iterator(langDir, ec)) {
    if (!entry.is_regular_file(ec) || entry.path().extension() != ".po") continue;
    const std::string stem = entry.path().stem().string();
    if (stem.empty() || stem.rfind(kScreensPrefix, 0) == 0) continue;
    out.push_back(stem);
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::string ChooseLanguage(const LanguageWish& wish, const std::vector<std::string>& shipped,
                           std::string& error) {
  error.clear();
  // The first of the two that is set decides alone: an option the game does not ship is an error
  // and does not fall through to the setting. Names must match exactly, without the trimming
  // locale names get.
  for (const std::string* named : {&wish.option, &wish.config}) {
    if (named->empty()) continue;
    if (*named == "none") return "";
    if (Ships(shipped, *named)) return *named;
    error = "the game ships no translation " + *named + " (lang/" + *named + ".po)";
    return "";
  }
  std::vector<std::string> names;
  // Splits at colons and skips empty parts, so "de::pt_BR" gives two names. With "en" and "pt"
  // shipped, that list ends at "pt".
  for (size_t at = 0; at <= wish.languageVariable.size();) {
    size_t end = wish.languageVariable.find(':', at);
    if (end == std::string::npos) end = wish.languageVariable.size();
    if (end > at) names.push_back(wish.languageVariable.substr(at, end - at));
    at = end + 1;
  }
  // Only the first variable that is set counts, even if it holds "C".
  for (const std::string* locale : {&wish.lcAll, &wish.lcMessages, &wish.lang}) {
    if (locale->empty()) continue;
    names.push_back(*locale);
    break;
  }
  return FirstShipped(names, shipped);
}

}  // namespace vok::resources
