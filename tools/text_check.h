// The check that translated text fits, shared by "voktool text check" and
// "voktool explore --lang".
#pragma once
#include <string>
#include <vector>

namespace vok::tool {

struct TextCheckRequest {
  std::string game, lang, latinFont, sheet, key;
};

// A page that runs past its text area, or a choice caption wider than its
// button: the line the check prints ("lang/LL.po:LINE: page overflows by
// N lines") and the line of the statement in the decompiled script.
struct TextCheckFinding {
  std::string message;
  int sourceLine = 0;
};

// What --lang may name: a language code ("de", "pt_BR", "sr@latin"), never
// a path.
bool LanguageCode(const std::string& lang);

// Typesets every translated text of GAME/lang/LL.po where the script puts
// it, prints each finding on standard output (with `print`), draws the
// overflowing pages into the contact sheet, and returns 0 (every page
// fits), 1 (a finding or a file error; the error said on standard error).
int CheckTranslatedText(const TextCheckRequest& in, bool print,
                        std::vector<TextCheckFinding>& findings);

}  // namespace vok::tool
