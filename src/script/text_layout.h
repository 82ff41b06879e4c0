// The layout that each statement showing text has, found statically: the
// statements of a script's source walked in order (the labels one after
// another, as the text lies), keeping the `CS`, `CPS` and `SEGS` in effect
// and where the original text of each page reaches. Translated text is
// typeset in that layout (graphics/typeset.h).
//
// The default text area of a page, when a translation names none
// (X-Vok-Text-Area): from the page's origin (`textLeft`, `textTop`) to a
// right edge of 640 - `textLeft` (as far from the picture's right as the
// text starts from its left) and down to the lowest line that the longest
// original page typed from the same origin and line step reaches (that
// line's top + `lineStep`).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "graphics/typeset.h"
#include "script/script_types.h"

namespace vok::script {

// What `CS` and `CPS` set: the font's size, the steps and the page origin.
struct TextLayout {
  int32_t fontSize = 0;
  int32_t charStep = 0;
  int32_t lineStep = 0;
  int32_t textLeft = 0;
  int32_t textTop = 0;
  bool operator==(const TextLayout&) const = default;
};

// A choice button as `SEGS` places it: its box and where its caption starts.
struct ChoiceButton {
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t textX = 0, textY = 0;
};

struct TextStatement {
  enum class Kind { Message, Line, Choice };  // CP and CPC; CPL; SEP
  Kind kind = Kind::Message;
  std::string command;
  size_t begin = 0;  // the statement's first byte in the source
  int line = 0;      // of the source, from 1
  TextLayout layout;
  uint32_t colour = 0;  // a colour reference: white for CP
  // The shown texts, UTF-8 with LF line breaks: the message or line, or
  // the captions of the buttons that SEP shows (one per button).
  std::vector<std::string> texts;
  // Message text: its page (counted from 0 in source order), whether it is
  // the first statement of that page, and where the cursor stands when it
  // begins, with the original two-byte text before it on the page.
  int page = -1;
  bool pageStart = false;
  int32_t cursorX = 0, cursorY = 0;
  // CPL: where its line is drawn. SEP: the buttons it shows.
  int32_t x = 0, y = 0;
  std::array<ChoiceButton, 4> buttons{};
};

// Origins of pages: (textLeft, textTop, lineStep).
using TextOrigin = std::tuple<int32_t, int32_t, int32_t>;

struct TextLayouts {
  std::vector<TextStatement> statements;  // in source order
  // The lowest bottom that an original page from each origin reaches.
  std::map<TextOrigin, int32_t> originalBottoms;
};

// Walks UTF-8 script source (as `voktool script decompile` writes it).
TextLayouts WalkTextLayouts(std::string_view utf8Source);
// The same for a loaded script: its unscrambled text and label table,
// decompiled first (offsets and lines are then the decompiled source's).
// Empty when the text does not decompile.
TextLayouts WalkCompiledScript(std::string_view text, const std::vector<LabelRecord>& labels);

// The default text area of a page in `layout` (see above); with no page
// typed from that origin, one line high.
graphics::TextArea DefaultTextArea(const TextLayouts& layouts, const TextLayout& layout);

// Where the original two-byte text `utf8` leaves the cursor when typed from
// (x, y) in `layout`: each character a charStep on, each line break back to
// textLeft and a lineStep down; a register display counts one digit.
// `lastTop` receives the top of the last line a character was typed on
// (unchanged when none is).
void AdvanceOriginal(std::string_view utf8, const TextLayout& layout, int32_t& x, int32_t& y,
                     int32_t& lastTop);

// A translation's register displays replaced: "R" followed by one to four
// ASCII digits is a display of that register, `digits` gives its text.
std::string ExpandRegisterDisplays(std::string_view utf8,
                                   const std::function<std::string(int)>& digits);

}  // namespace vok::script
