// The program's own dialog, drawn inside the window whenever there is one
// (the system's message box only without it): a caption bar, the text and the buttons in
// the program's own face, over a darkened copy of the window picture (the
// window surface itself is not touched). Enter answers yes, Escape no; a
// button answers when it is pressed and released under the pointer. Its
// buttons are the hot spots a game controller steps between meanwhile.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/hot_spots.h"

namespace vok::platform::detail {
namespace {

constexpr int kW = kSurfaceWidth;
constexpr int kH = kSurfaceHeight;

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kFrame{90, 90, 96}, kCaptionBar{44, 66, 120}, kBody{236, 236, 236};
constexpr Rgb kInk{16, 16, 16}, kCaptionInk{255, 255, 255};
constexpr Rgb kButton{214, 214, 214}, kButtonLit{186, 206, 240};

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool Has(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Decodes UTF-8 (a bad byte stands for itself).
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + static_cast<size_t>(n) >= s.size()) {
      out += c;
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits, and each later byte adds six. E4 BD 93 has n =
    // 2: 4, then 0x13D, then 0x4F53.
    char32_t v = n == 0 ? c : c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) v = v << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += v;
    i += static_cast<size_t>(n) + 1;
  }
  return out;
}

// Draws into a pixel buffer it does not own, and keeps a reference to the font, so both must
// outlive it. Coordinates are top-down, and Put drops whatever falls outside the surface.
class Painter {
 public:
  Painter(uint8_t* pixels, const Font& font) : px_(pixels), font_(font) {
    metrics_ = GetTextMetrics(font);
  }

  // Clamping the loops to the surface keeps a box that is partly outside cheap; level 64 replaces
  // the pixel outright.
  void Fill(const Box& b, Rgb c) {
    for (int y = std::max(0, b.y); y < std::min(kH, b.y + b.h); ++y) {
      for (int x = std::max(0, b.x); x < std::min(kW, b.x + b.w); ++x) Put(x, y, c, 64);
    }
  }

  // The four strips lie inside the box, so a frame never enlarges it.
  void Frame(const Box& b, int thickness, Rgb c) {
    Fill({b.x, b.y, b.w, thickness}, c);
    Fill({b.x, b.y + b.h - thickness, b.w, thickness}, c);
    Fill({b.x, b.y, thickness, b.h}, c);
    Fill({b.x + b.w - thickness, b.y, thickness, b.h}, c);
  }

  int LineHeight() const { return metrics_.height; }

  int Width(const std::u32string& text) {
    int w = 0;
    for (char32_t ch : text) {
      GlyphMetrics gm;
      // With no buffer the call only reports the size and the metrics. A negative size skips the
      // character here and in Text alike, so measured and drawn widths agree.
      if (GetGlyphGray8(font_, ch, gm, nullptr, 0) < 0) continue;
      w += gm.cellIncX;
    }
    return w;
  }

  // The text with its line's top at y, starting at x.
  void Text(int x, int y, const std::u32string& text, Rgb c) {
    const int baseline = y + metrics_.ascent;
    for (char32_t ch : text) {
      GlyphMetrics gm;
      int32_t size = GetGlyphGray8(font_, ch, gm, nullptr, 0);
      if (size < 0) continue;
      glyph_.assign(static_cast<size_t>(std::max(size, 1)), 0);
      // A blank glyph such as a space has size 0: nothing is drawn, but the pen still advances
      // below.
      if (size > 0 && GetGlyphGray8(font_, ch, gm, glyph_.data(), size) > 0) {
        // Glyph rows are padded to a multiple of four bytes, so a glyph 5 pixels wide has a pitch
        // of 8.
        const int pitch = static_cast<int>((gm.blackBoxX + 3) / 4 * 4);
        const int left = x + gm.originX, top = baseline - gm.originY;
        for (unsigned gy = 0; gy < gm.blackBoxY; ++gy) {
          for (unsigned gx = 0; gx < gm.blackBoxX; ++gx) {
            int level = glyph_[gy * static_cast<unsigned>(pitch) + gx];
            if (level > 0) Put(left + static_cast<int>(gx), top + static_cast<int>(gy), c, level);
          }
        }
      }
      x += gm.cellIncX;
    }
  }

 private:
  // Blends level/64 of colour c over pixel (x, y).
  void Put(int x, int y, Rgb c, int level) {
    if (x < 0 || y < 0 || x >= kW || y >= kH) return;
    // Rows are stored bottom-up, three bytes to a pixel in blue, green, red order: y = 0 lands in
    // the last row of the buffer.
    uint8_t* p = px_ + static_cast<size_t>(kH - 1 - y) * kW * 3 + static_cast<size_t>(x) * 3;
    auto mix = [level](uint8_t under, uint8_t over) {
      return static_cast<uint8_t>((over * level + under * (64 - level)) / 64);
    };
    p[0] = mix(p[0], c.b);
    p[1] = mix(p[1], c.g);
    p[2] = mix(p[2], c.r);
  }

  uint8_t* px_;
  const Font& font_;
  TextMetrics metrics_;
  std::vector<uint8_t> glyph_;
};

// Everything Draw and Hit need, computed once by Arrange so that the picture and the clickable
// areas cannot differ. buttons and labels run in parallel by index.
struct Layout {
  Box box, caption;
  std::vector<std::u32string> lines;
  int textTop = 0;
  std::vector<Box> buttons;
  std::vector<std::u32string> labels;
};

// Sizes the box from its contents, then centres it. With a line height of 16 and one line of text,
// the caption takes 24 and a button 28, so the height is 24 + 20 + 20 + 16 + 28 + 16 = 124.
Layout Arrange(Painter& p, const std::u32string& caption, const std::u32string& text,
               const std::vector<std::u32string>& labels) {
  Layout l;
  l.labels = labels;
  std::u32string line;
  for (char32_t ch : text) {
    if (ch == U'\n') {
      l.lines.push_back(line);
      line.clear();
    } else if (ch != U'\r') {
      line += ch;
    }
  }
  // The last line has no newline to close it, so it is added here; empty text still gives one
  // line.
  l.lines.push_back(line);
  const int lh = p.LineHeight();
  int textW = p.Width(caption) + 32;
  for (const auto& s : l.lines) textW = std::max(textW, p.Width(s) + 48);
  // All buttons share the width of the widest label plus its margins, and at least 88. Two of that
  // width with the gap take 192.
  int buttonW = 88;
  for (const auto& s : labels) buttonW = std::max(buttonW, p.Width(s) + 28);
  const int gap = 16, buttonH = lh + 12;
  const int buttonsW =
      static_cast<int>(labels.size()) * buttonW + (static_cast<int>(labels.size()) - 1) * gap;
  const int w = std::min(kW - 16, std::max({textW, buttonsW + 48, 240}));
  const int captionH = lh + 8;
  const int h = std::min(
      kH - 16, captionH + 20 + static_cast<int>(l.lines.size()) * (lh + 4) + 16 + buttonH + 16);
  l.box = {(kW - w) / 2, (kH - h) / 2, w, h};
  l.caption = {l.box.x + 2, l.box.y + 2, w - 4, captionH};
  l.textTop = l.caption.y + captionH + 20;
  const int by = l.box.y + h - 16 - buttonH;
  int bx = l.box.x + (w - buttonsW) / 2;
  for (size_t i = 0; i < labels.size(); ++i, bx += buttonW + gap) {
    l.buttons.push_back({bx, by, buttonW, buttonH});
  }
  return l;
}

// Paints back to front, since each step covers the one before. lit is the button under the
// pointer, or -1 for none; def gets the thicker border.
void Draw(Painter& p, const Layout& l, const std::u32string& caption, int lit, int def) {
  p.Fill(l.box, kBody);
  p.Frame(l.box, 2, kFrame);
  p.Fill(l.caption, kCaptionBar);
  p.Text(l.caption.x + 8, l.caption.y + 4, caption, kCaptionInk);
  int y = l.textTop;
  for (const auto& s : l.lines) {
    p.Text(l.box.x + (l.box.w - p.Width(s)) / 2, y, s, kInk);
    y += p.LineHeight() + 4;
  }
  for (size_t i = 0; i < l.buttons.size(); ++i) {
    const Box& b = l.buttons[i];
    p.Fill(b, static_cast<int>(i) == lit ? kButtonLit : kButton);
    p.Frame(b, static_cast<int>(i) == def ? 2 : 1, kInk);
    // The 6 pixels above the label are half of the 12 that Arrange adds to the line height.
    p.Text(b.x + (b.w - p.Width(l.labels[i])) / 2, b.y + 6, l.labels[i], kInk);
  }
}

int Hit(const Layout& l, int x, int y) {
  for (size_t i = 0; i < l.buttons.size(); ++i) {
    if (l.buttons[i].Has(x, y)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// Returns 1 for yes or OK, 2 for no, and 0 when there is no font or no active overlay, in which
// case nothing was shown.
int RunWindowDialog(Backend& backend, const std::string& caption, const std::string& text,
                    const YesNoDialogText* yesNo) {
  FontSpec spec;
  spec.height = -16;
  spec.faceUtf8 = "\xe9\xbb\x91\xe4\xbd\x93";
  FontHandle font = CreateFont(spec);
  if (!font) return 0;
  WindowOverlay overlay(96);
  if (!overlay.Active()) return 0;
  // The painter holds on to this pixel pointer, so the overlay has to stay alive until the
  // function returns.
  Painter painter(overlay.Pixels(), *font);
  std::vector<std::u32string> labels;
  if (yesNo) {
    labels = {Decode(std::string(yesNo->yes)), Decode(std::string(yesNo->no))};
  } else {
    labels = {U"OK"};
  }
  const std::u32string cap = Decode(caption);
  const Layout layout = Arrange(painter, cap, Decode(text), labels);
  std::vector<HotSpot> buttons;
  for (const Box& b : layout.buttons) buttons.push_back({b.x, b.y, b.w, b.h});
  const HotSpotScope spots(buttons);
  // Answers by button index: yes, no (an OK box has OK alone).
  auto answer = [&](int button) { return yesNo && button == 1 ? 2 : 1; };
  // The answer given when the program is told to quit before the user chose; with two buttons,
  // anything but 1 in unasked counts as no.
  const int unasked = yesNo ? (yesNo->unasked == 1 ? 1 : 2) : 1;
  // A pristine copy of the darkened picture to draw each look on.
  const std::vector<uint8_t> under(overlay.Pixels(), overlay.Pixels() + kW * kH * 3);
  // Hit never returns -2, so lit = -2 forces a draw on the first turn. pressed is the button the
  // mouse went down on, -1 for none.
  int lit = -2, pressed = -1;
  for (;;) {
    if (QuitSignalled()) return unasked;
    std::deque<Message> in;
    backend.Pump(in);
    for (const Message& m : in) {
      if (m.id == MsgId::LButtonDown) pressed = Hit(layout, m.ptX, m.ptY);
      if (m.id == MsgId::LButtonUp) {
        const int b = Hit(layout, m.ptX, m.ptY);
        // A press and a release both outside the buttons compare equal at -1, hence the test for b
        // >= 0.
        if (b >= 0 && b == pressed) return answer(b);
        pressed = -1;
      }
      if (m.id == MsgId::KeyDown && m.wParam == kKeyEnter) return 1;
      if (m.id == MsgId::KeyDown && m.wParam == kKeyEscape) return yesNo ? 2 : 1;
      if (m.id == MsgId::Paint) lit = -2;  // shown again from scratch
    }
    int cx = 0, cy = 0;
    // The pointer is polled rather than taken from messages, and the dialog is redrawn only when
    // the button under it changes.
    backend.CursorClient(cx, cy);
    const int now = Hit(layout, cx, cy);
    if (now != lit) {
      lit = now;
      // Restoring the copy first means nothing blended by the previous look remains.
      std::memcpy(overlay.Pixels(), under.data(), under.size());
      // Button 0 gets the heavy border because Enter answers 1, as that button does.
      Draw(painter, layout, cap, lit, 0);
      overlay.Show();
    }
    // The pause keeps the waiting loop from taking a whole processor core.
    SleepMs(10);
  }
}

}  // namespace vok::platform::detail
