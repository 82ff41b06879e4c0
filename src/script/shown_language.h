// The translation shown at run time: which of the game's shipped languages
// the player sees (or the game's own text), and the text each shown
// statement takes in it.
//
// After the arguments of a statement are read, those that are shown text
// (CP, CPC, CPL, ST and SEP's captions) are looked up in the catalogue by
// the statement's context and the script's text; a hit replaces the
// argument with the translation, so that the drawing, the text log, speech,
// auto-advance and the clipboard all take the text shown. The translation
// goes into the game's code page: message text has its single-byte
// characters in their full-width forms (a register display such as R12 is
// kept), a line break in it starts a new line, and a character that the
// code page lacks shows as "？". A miss, or a run without a translation,
// leaves the arguments as the script has them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/typeset.h"
#include "script/interpreter.h"

namespace vok::script {

// The languages of the game's lang/ directory that the player may cycle
// through, and the one shown first ("" for the game's own text). A
// catalogue that cannot be read is left out, with a line in `errors`.
void SetUpTranslations(const std::string& langDir, const std::vector<std::string>& languages,
                       const std::string& first, std::vector<std::string>& errors);
// The translation of a built-in screen's own text under `context`
// ("message" for the program's message boxes and dialogs) from the
// language's vok-screens.LL.po; "" for a miss or the game's own text. Any
// thread.
std::string ScreenTranslation(std::string_view context, std::string_view text);

// A text of the game's settings as the chosen language shows it: a comment
// line (context "COMMENT00" to "COMMENT31") or an item's name and lines
// ("ITEM00/name", "ITEM00/line1", ...), given as the code page 936 bytes
// the program holds (the full-width spaces that pad a field are not part
// of the text looked up). A hit gives the translation in the code page,
// its single-byte characters as full-width forms, cut to `limit` bytes at a
// character; a miss, or the game's own text, gives `bytes`. Any thread.
std::string ShownSettingText(std::string_view context, std::string_view bytes, size_t limit);

// The language shown ("" for the game's own text).
std::string ShownLanguage();
// The next in the cycle: the original, then each language, then the
// original again. Any thread; the script thread takes it up (TakeLanguageSwitch).
void RequestNextLanguage();
// The script thread: true when a switch was requested and is now made.
bool TakeLanguageSwitch();

// The script thread, after a statement's arguments are read: `begin` is
// the offset of the statement's name in the script text.
void TranslateArguments(int32_t begin, ScriptRuntime& rt);

// The translation of the text of the CP, CPC or CPL statement being run, as
// UTF-8 to typeset in the face of ShownFace; null when the statement shows
// its arguments (the script's text, or a translation in the code page
// when no face can be opened).
const std::string* TypesetMessage();
// The translated caption of SEP's button k (from 0) of the statement being
// run, as UTF-8 to typeset; null when the button shows its argument.
const std::string* TypesetCaption(int k);

// A register display in a translation: "R" and one to four ASCII digits,
// replaced by the register's value (a negative value shows 0); an "R" of a
// word stays a letter. `command` names the command in messages.
std::string ExpandTranslatedRegisters(std::string_view utf8, const char* command);

// The face translated message text is typeset in at the script's `CS`
// size: X-Vok-Font of the catalogue (a family or a file beside it) at
// X-Vok-Font-Scale, else the default face; null when none can be opened.
graphics::TypesetFace ShownFace(int fontSize);
// The text area of X-Vok-Text-Area, or the default of the text layout for
// a page from that origin in the live CS (as voktool text check has it).
graphics::TextArea ShownTextArea(int32_t textLeft, int32_t textTop);

// The translated text as bytes of the game's code page for the command
// (see above), at most `limit` bytes, never half a character.
std::string ShownBytes(const std::string& command, const std::string& utf8, size_t limit);

// The message text of the page on screen (CP, CPC and CPL since the last
// new page), kept as read from the script with the cursor it began at, and
// the screen canvas as it was before the page's first text, so that a
// switch of language can type the page again.
struct PageStatement {
  int32_t begin = 0;
  std::string name;
  std::vector<std::string> args;  // from argument 1
  int32_t cursorX = 0, cursorY = 0;
};
// The script thread, after a statement's arguments are read (before they
// are translated).
void NoteStatement(int32_t begin, const ScriptRuntime& rt, int32_t cursorX, int32_t cursorY);
// A new page: none kept.
void ClearPageStatements();
const std::vector<PageStatement>& PageStatements();
// Puts the screen canvas back as it was before the page's first text.
void RestorePageScreen();

// Test hook: no translations.
// The script's shown texts are looked up again from its text at the next
// statement: the reload calls it when it has replaced the script.
void ForgetShownTexts();
void ResetTranslations();

}  // namespace vok::script
