/*
 * Replays the layout commands of a script's source without running it and copies the layout in
 * force into a record for each statement that shows text. Messages also move a simulated cursor
 * through AdvanceOriginal, which tells where the next message of the page begins and how far down
 * the page reaches. When a page closes, that depth is merged into a map keyed by the page's origin
 * and line step, which DefaultTextArea later looks up. The order of the source matters, because
 * each statement sees just the settings made before it.
 */
#include "script/text_layout.h"

#include <algorithm>
#include <limits>

#include "graphics/glyph_text.h"
#include "script/interpreter.h"
#include "script/script_compiler.h"

namespace vok::script {
namespace {

constexpr int kButtons = 4;

// Arguments count from 1, so `k` must be at least 1. A missing argument reads as 0, as a missing
// text reads as "" in TextArg.
int32_t Arg(const SourceStatement& st, size_t k) {
  return k <= st.args.size() ? Atoi(st.args[k - 1].c_str()) : 0;
}

std::string TextArg(const SourceStatement& st, size_t k) {
  return k <= st.args.size() ? st.args[k - 1] : std::string();
}

uint32_t ColourOf(int32_t red, int32_t green, int32_t blue) {
  return static_cast<uint32_t>(red) + 256u * static_cast<uint32_t>(green) +
         65536u * static_cast<uint32_t>(blue);
}

constexpr int32_t kNone = std::numeric_limits<int32_t>::min();

// Sums are made in 64 bits and cut to their low 32 here, so extreme script values wrap round
// instead of overflowing a signed int.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void AdvanceOriginal(std::string_view utf8, const TextLayout& layout, int32_t& x, int32_t& y,
                     int32_t& lastTop) {
  // Half steps: two single-byte characters are read as one pair.
  int64_t halves = 0;
  // Setting `lastTop` here and not at line breaks means that a trailing break does not make the
  // page deeper.
  auto typed = [&](int64_t h) {
    halves += h;
    lastTop = y;
  };
  // An odd half rounds up to a whole step: with a charStep of 20, "abc" is 3 halves, so 2 steps,
  // and moves x by 40.
  auto flush = [&]() {
    x = Wrap(x + (halves + 1) / 2 * static_cast<int64_t>(layout.charStep));
    halves = 0;
  };
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b == '\n') {
      flush();
      x = layout.textLeft;
      y = Wrap(static_cast<int64_t>(y) + layout.lineStep);
      i += 1;
    } else if (b == 'R') {
      // A register display: R and up to four bytes of its number.
      size_t n = 0;
      // The bytes need not be digits: "R12ab" takes all four, while "R12345" takes "1234" and
      // leaves "5" to be typed as an ordinary character.
      while (n < 4 && i + 1 + n < utf8.size() &&
             static_cast<unsigned char>(utf8[i + 1 + n]) < 0x80 && utf8[i + 1 + n] != 'R' &&
             utf8[i + 1 + n] != '\n') {
        ++n;
      }
      flush();
      // Two halves make the one digit's width. A bare R adds no width, but the flush before it has
      // still ended the single-byte run.
      if (n > 0) typed(2);
      flush();
      i += 1 + n;
    } else if (b < 0x80) {
      typed(1);
      i += 1;
    } else {
      // Ends the single-byte run first, so an odd character never pairs with half of a wide one.
      // The wide one then counts one step, however many UTF-8 bytes it has.
      flush();
      typed(2);
      i += 1;
      while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
    }
  }
  flush();
}

TextLayouts WalkTextLayouts(std::string_view utf8Source) {
  TextLayouts out;
  TextLayout layout;
  std::array<ChoiceButton, 4> buttons{};
  int32_t cursorX = 0, cursorY = 0;
  int page = -1;
  bool pageOpen = false;  // a message was typed since the page began
  int32_t pageBottom = 0;
  TextOrigin origin{};
  // Uses the origin kept when the page opened, so a `CS` in mid-page does not move its bottom to
  // another key. A new key starts at 0, the least bottom that can be recorded.
  auto closePage = [&]() {
    if (pageOpen) {
      int32_t& bottom = out.originalBottoms[origin];
      bottom = std::max(bottom, pageBottom);
    }
    pageOpen = false;
    cursorX = layout.textLeft;
    cursorY = layout.textTop;
  };
  for (const SourceStatement& st : ListStatements(utf8Source)) {
    if (st.kind != SourceStatement::Kind::Command || !st.known) continue;
    const std::string& name = st.name;
    if (name == "CS") {
      layout.charStep = Arg(st, 1);
      layout.lineStep = Arg(st, 2);
      layout.fontSize = Arg(st, 4);
    } else if (name == "CPS") {
      closePage();
      layout.textLeft = cursorX = Arg(st, 1);
      layout.textTop = cursorY = Arg(st, 2);
    } else if (name == "CW") {
      if (Arg(st, 1) == 2) closePage();
    } else if (name == "SEGS") {
      const int32_t k = Arg(st, 1);
      // A button number outside 0 to 3 skips the whole statement, the shared size included.
      if (k < 0 || k >= kButtons) continue;
      ChoiceButton& b = buttons[static_cast<size_t>(k)];
      b.x = Arg(st, 2);
      b.y = Arg(st, 3);
      b.textX = Arg(st, 9);
      b.textY = Arg(st, 10);
      // The size is the same for every button.
      for (ChoiceButton& each : buttons) {
        each.width = Arg(st, 6);
        each.height = Arg(st, 7);
      }
    } else if (name == "CP" || name == "CPC" || name == "CPL" || name == "SEP") {
      TextStatement t;
      t.command = name;
      t.begin = st.begin;
      t.line = st.line;
      t.layout = layout;
      t.colour = graphics::kWhite;
      if (name == "SEP") {
        t.kind = TextStatement::Kind::Choice;
        const int shown = std::clamp<int32_t>(Arg(st, 1), 0, kButtons);
        for (int k = 0; k < shown; ++k) t.texts.push_back(TextArg(st, 2 + static_cast<size_t>(k)));
        // A copy, so a later `SEGS` does not alter the buttons of this choice.
        t.buttons = buttons;
      } else if (name == "CPL") {
        t.kind = TextStatement::Kind::Line;
        t.colour = ColourOf(Arg(st, 1), Arg(st, 2), Arg(st, 3));
        t.x = Arg(st, 4);
        t.y = Arg(st, 5);
        t.texts.push_back(TextArg(st, 6));
      } else {
        t.kind = TextStatement::Kind::Message;
        if (name == "CPC") t.colour = ColourOf(Arg(st, 1), Arg(st, 2), Arg(st, 3));
        t.texts.push_back(TextArg(st, name == "CPC" ? 4 : 1));
        if (!pageOpen) {
          page += 1;
          pageOpen = true;
          t.pageStart = true;
          origin = {layout.textLeft, layout.textTop, layout.lineStep};
          // A page counts as at least one line high, even when its message types nothing.
          pageBottom = layout.textTop + layout.lineStep;
        }
        t.page = page;
        // Must be stored before AdvanceOriginal, which moves both cursors past this message.
        t.cursorX = cursorX;
        t.cursorY = cursorY;
        int32_t lastTop = kNone;
        AdvanceOriginal(t.texts[0], layout, cursorX, cursorY, lastTop);
        if (lastTop != kNone) {
          // With a textTop of 400 and a lineStep of 30 the page starts with a bottom of 430; a
          // character on its third line, top 460, lowers that to 490.
          pageBottom = std::max<int32_t>(pageBottom, Wrap(int64_t{lastTop} + layout.lineStep));
        }
      }
      out.statements.push_back(std::move(t));
    }
  }
  // The last page may have no `CPS` or `CW` after it, so its bottom is recorded here.
  closePage();
  return out;
}

TextLayouts WalkCompiledScript(std::string_view text, const std::vector<LabelRecord>& labels) {
  const DecompileResult d = DecompileScript(text, labels);
  return d.Ok() ? WalkTextLayouts(d.source) : TextLayouts{};
}

graphics::TextArea DefaultTextArea(const TextLayouts& layouts, const TextLayout& layout) {
  graphics::TextArea area;
  area.left = layout.textLeft;
  area.top = layout.textTop;
  area.right = 640 - layout.textLeft;
  const auto it =
      layouts.originalBottoms.find(TextOrigin{layout.textLeft, layout.textTop, layout.lineStep});
  area.bottom = it != layouts.originalBottoms.end() ? it->second : layout.textTop + layout.lineStep;
  return area;
}

std::string ExpandRegisterDisplays(std::string_view utf8,
                                   const std::function<std::string(int)>& digits) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t n = 0;
    // Only ASCII digits count here, unlike in AdvanceOriginal, and an R without one is copied as
    // it stands. "R12345" asks for register 1234 and keeps the "5".
    while (utf8[i] == 'R' && n < 4 && i + 1 + n < utf8.size() && IsAsciiDigit(utf8[i + 1 + n])) {
      ++n;
    }
    if (n == 0) {
      out += utf8[i++];
      continue;
    }
    out += digits(Atoi(std::string(utf8.substr(i + 1, n)).c_str()));
    i += 1 + n;
  }
  return out;
}

}  // namespace vok::script
