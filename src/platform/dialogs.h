// Message boxes and modal yes/no dialogs. From the script thread a call is
// handed to the main thread and waits for the answer. On the headless
// backend, and in a window driven by an events file or a stop time, nothing
// waits: a message box returns at once and a yes/no dialog takes the next
// queued `answer` of the events file (yes without one).
//
// Wherever a window exists, the layer draws boxes and dialogs itself inside
// it; the system's message box only without a window (or when the layer's
// own cannot be drawn). When neither can be shown, a yes/no dialog takes
// its `unasked` answer, the one that loses nothing.
#pragma once
#include <string>
#include <string_view>

namespace vok::platform {

// The English text of one of the program's own texts ("" when it has
// none). The message table lives above this layer; start-up installs it.
using GlossFunction = std::string (*)(std::string_view);
// `boxesInEnglish`: message boxes and dialogs show the English text (where
// there is one) in place of the program's own.
void SetMessageGloss(GlossFunction gloss, bool boxesInEnglish);
// The translation of one of the program's own texts in the language the
// player has chosen ("" for none); start-up installs it above this layer.
// A box or dialog shows it before anything else.
using TranslationFunction = std::string (*)(std::string_view);
void SetMessageTranslation(TranslationFunction translate);
// "" without an installed table or a row for the text.
std::string MessageGloss(std::string_view text);
// The text a box or dialog shows for `text`.
std::string ShownText(std::string_view text);

// One line for standard error: line breaks written as \n.
std::string OneLine(std::string_view text);

// Every box also goes to standard error, in every backend, as the line
// "message box: CAPTION: TEXT" (as the box shows them) and, where the box
// shows the program's own text and it has an English meaning,
// "  (en) ENGLISH". `echoed`: the text has already gone to standard error
// (a report), so no line is written, and the headless backend, whose boxes
// are nothing but those lines, shows nothing.
void MessageBoxOk(std::string_view textUtf8, std::string_view captionUtf8, bool echoed = false);

struct YesNoDialogText {
  std::string_view caption;
  std::string_view text;
  std::string_view yes;
  std::string_view no;
  bool yesIsDefault;
  // The answer when nobody can be asked: 2 (no) unless saying yes is what
  // keeps the player's work (the quit question of a close request).
  int unasked = 2;
};
// 1 yes, 2 no (closing the dialog or Escape count as no).
int YesNoDialog(const YesNoDialogText& dialog);

}  // namespace vok::platform
