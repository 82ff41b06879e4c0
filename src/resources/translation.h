// Translations shown at run time: the catalogue of a game's lang/LL.po and
// the choice of the language to show.
//
// An entry is found by its context and its source text; an entry that is
// fuzzy, has an empty msgstr, or a msgstr equal to its msgid (what msginit
// fills in) translates nothing, and its text is shown as the game has it.
// Only PO files are read: gettext gives no reader of compiled .mo files for
// a file of our choosing, and a translator ships the PO file anyway.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vok::resources {

struct Catalogue {
  std::string language;  // "en", "pt_BR"; "" for none
  // (context, msgid): msgstr. The screens' catalogue has many texts under
  // one context.
  std::map<std::pair<std::string, std::string>, std::string> entries;
  std::string header;     // the header entry's msgstr
  std::string directory;  // where the file lies
};

// Reads a PO file into `out` (its language left as it is). False, with the
// reader's messages in `error`, when the file cannot be read.
bool LoadCatalogue(const std::string& path, Catalogue& out, std::string& error);

// The translation of `id` under `context`, or null for a miss.
const std::string* Translate(const Catalogue& catalogue, std::string_view context,
                             std::string_view id);

// A value of the catalogue's header ("X-Vok-Text-Area"), or "".
std::string HeaderValue(const Catalogue& catalogue, std::string_view key);

// The languages a game ships: the LL of each lang/LL.po in `langDir`,
// sorted; the screens' catalogues (vok-screens.LL.po) are not languages of
// their own.
std::vector<std::string> ShippedLanguages(const std::string& langDir);

// Where the choice of language comes from, strongest first: the --lang
// option, lang= of the player's settings file, then the environment.
struct LanguageWish {
  std::string option;
  std::string config;
  std::string languageVariable;  // $LANGUAGE: LL_CC:LL:... in order
  std::string lcAll, lcMessages, lang;
};

// The language to show: "" for the game's own text. An option or setting
// naming "none" shows the original, one naming a language shows that one
// (`error` says so when the game does not ship it, and "" is returned);
// otherwise the first language of $LANGUAGE, then of $LC_ALL, $LC_MESSAGES
// or $LANG (the first of them that is set), that the game ships, each tried
// whole ("pt_BR", without ".UTF-8" or "@..."), then as its language alone
// ("pt").
std::string ChooseLanguage(const LanguageWish& wish, const std::vector<std::string>& shipped,
                           std::string& error);

}  // namespace vok::resources
