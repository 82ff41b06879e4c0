/*
 * Shows fourteen saves as two columns of seven cells over the dimmed game picture and loads the
 * one clicked. SaveBrowserScreen reads the saves once into a list of Entry, then loops: a
 * BrowserView draws the list through Painter and returns an index or a negative code, the view is
 * destroyed, and Load asks for confirmation. A refusal starts the loop again with the same list.
 * The views only refer to that list, so it has to outlive them.
 */
#include "screens/save_browser.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/comfort.h"
#include "core/input.h"
#include "graphics/glyph_text.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/window.h"
#include "save/one_slot_save.h"
#include "script/quick_saves.h"
#include "script/save_thumbs.h"
#include "script/scene_restore.h"
#include "script/screen_result.h"
#include "state/store.h"

namespace vok::screens {
namespace {

using script::ScreenResult;

constexpr int kW = platform::kSurfaceWidth, kH = platform::kSurfaceHeight;
constexpr int kDarken = 64;  // of 256: the picture stays faintly visible
constexpr int kPlayerSlots = 10;
constexpr int kRows = 7;
constexpr int kCellW = 312, kCellH = 62, kGapX = 4, kGapY = 4;
// Centres the grid: on 640x480 the two columns take 628 pixels, leaving 6 on each side, and the
// seven rows take 458, leaving 11 above and below.
constexpr int kLeft = (kW - 2 * kCellW - kGapX) / 2;
constexpr int kTop = (kH - kRows * kCellH - (kRows - 1) * kGapY) / 2;
// The thumbnail shown at half its size.
constexpr int kPictureW = script::kThumbWidth / 2, kPictureH = script::kThumbHeight / 2;
constexpr int kTextLeft = 6 + kPictureW + 8;
constexpr int kFontEm = 14;
constexpr int kLineStep = 20;
// Colour references: red in the low byte, then green, then blue.
constexpr uint32_t kInk = 0xFFFFFF;
constexpr uint32_t kFaint = 0xB0B0B0;
constexpr uint32_t kFrame = 0x707070;
constexpr uint32_t kFrameLit = 0xFFFFFF;
constexpr uint32_t kCellFill = 0x202020;
constexpr uint32_t kNoPicture = 0x404040;

// "黑体", the face of the program's own dialogs, in UTF-8.
constexpr char kFace[] = "\xe9\xbb\x91\xe4\xbd\x93";
constexpr char kSlotLabel[] = "スロット";
constexpr char kQuickLabel[] = "クイック";
constexpr char kAutoLabel[] = "オート";
constexpr char kEmptyText[] = "空き";

// A null record marks an empty save: such an entry gets no thumbnail, its cell does not light up
// and a click on it is ignored. The slot number decides how Load restores the entry.
struct Entry {
  std::string label;                          // UTF-8
  int slot = 0;                               // 1 to 10, or 0 for a one-slot file
  std::string file;                           // the one-slot file
  std::unique_ptr<state::SceneState> record;  // what a load of it restores; null when empty
  bool hasThumb = false;
  script::SaveThumb thumb;
};

// Builds the list in cell order: indexes 0 to 9 are slots 1 to 10, index 10 is the quick save, and
// 11 to 13 are automatic saves 1 to 3.
std::vector<Entry> ReadEntries() {
  std::vector<Entry> out(kBrowserEntries);
  for (int k = 0; k < kBrowserEntries; ++k) {
    Entry& e = out[static_cast<size_t>(k)];
    std::string stem;
    if (k < kPlayerSlots) {
      e.slot = k + 1;
      e.label = kSlotLabel + std::to_string(e.slot);
      stem = script::SlotThumbStem(e.slot);
      const state::SceneState& slot = state::Store().slots[e.slot];
      // The entry owns a copy for display; loading a slot goes by its number instead.
      if (slot.inUse == 1) e.record = std::make_unique<state::SceneState>(slot);
    } else {
      const int a = k - kPlayerSlots;  // 0: quick, then the automatic ones
      e.file = a == 0 ? save::kQuickSaveName : save::AutoSaveName(a);
      e.label = a == 0 ? std::string(kQuickLabel) : kAutoLabel + std::to_string(a);
      stem = script::OneSlotThumbStem(e.file);
      auto record = std::make_unique<state::SceneState>();
      std::string why;
      // A file that cannot be read leaves the record null and is shown as empty; the reason is not
      // reported.
      if (save::ReadOneSlotSave(e.file, *record, why) == 1) e.record = std::move(record);
    }
    // The thumbnail is looked up with the save's own time, so it needs a record. Without a
    // thumbnail the cell still shows its date and chapter, and can still be loaded.
    if (e.record) e.hasThumb = script::ReadSaveThumb(stem, e.record->saveTime, e.thumb);
  }
  return out;
}

// UTF-8 to code points; a broken sequence is one U+FFFD.
std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    // The lead byte gives the sequence length, 0 for a byte that cannot start one. E9 BB 91 has
    // length 3: its bits 9, 3B and 11 (hex) join to U+9ED1.
    const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    // Checking the length first keeps the loop below from reading past the end of a cut-off
    // sequence.
    bool ok = n > 0 && i + static_cast<size_t>(n) <= s.size();
    for (int k = 1; ok && k < n; ++k) {
      const uint8_t t = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
      ok = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    out += ok ? c : U'\uFFFD';
    // After an error only one byte is skipped, so the text behind it survives: E9 41 becomes
    // U+FFFD followed by "A".
    i += ok ? static_cast<size_t>(n) : 1;
  }
  return out;
}

// Drawing into a 640x480 bottom-up picture laid out as the surface.
class Painter {
 public:
  // The pixels are borrowed and must outlive the painter. A null font is allowed: Text then draws
  // nothing, while fills and pictures still work.
  Painter(uint8_t* pixels, platform::FontHandle font) : px_(pixels), font_(std::move(font)) {
    if (font_) ascent_ = platform::GetTextMetrics(*font_).ascent;
  }

  void Fill(int x, int y, int w, int h, uint32_t colour) {
    // The clipping is required, because Put writes without checking for a null pixel.
    for (int yy = std::max(0, y); yy < std::min(kH, y + h); ++yy) {
      for (int xx = std::max(0, x); xx < std::min(kW, x + w); ++xx) Put(xx, yy, colour);
    }
  }
  void Frame(int x, int y, int w, int h, uint32_t colour) {
    Fill(x, y, w, 1, colour);
    Fill(x, y + h - 1, w, 1, colour);
    Fill(x, y, 1, h, colour);
    Fill(x + w - 1, y, 1, h, colour);
  }
  // A thumbnail (160x120, bottom-up) at half its size, 2x2 boxes averaged.
  void Picture(int x, int y, const std::vector<uint8_t>& thumb) {
    constexpr int kTw = script::kThumbWidth, kTh = script::kThumbHeight;
    for (int j = 0; j < kPictureH; ++j) {
      for (int i = 0; i < kPictureW; ++i) {
        unsigned sum[3] = {0, 0, 0};
        for (int dy = 0; dy < 2; ++dy) {
          // Rows are stored bottom first, so the top of the picture comes from the end of the
          // data: j = 0 and dy = 0 read row 119.
          const size_t row = static_cast<size_t>(kTh - 1 - (2 * j + dy)) * kTw * 3;
          for (int dx = 0; dx < 2; ++dx) {
            const uint8_t* p = thumb.data() + row + static_cast<size_t>(2 * i + dx) * 3;
            for (int k = 0; k < 3; ++k) sum[k] += p[k];
          }
        }
        uint8_t* q = At(x + i, y + j);
        if (q) {
          // Adding 2 rounds to the nearest value: a sum of 10 gives 3, not 2.
          for (int k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>((sum[k] + 2) / 4);
        }
      }
    }
  }
  // One line of text with its cell's top at y, cut with "…" to `width`.
  void Text(int x, int y, int width, std::string_view utf8, uint32_t colour) {
    if (!font_) return;
    std::u32string text = Decode(utf8);
    std::vector<int> advance;
    int total = 0;
    for (char32_t c : text) {
      advance.push_back(Advance(c));
      total += advance.back();
    }
    // Characters are dropped from the end until the rest and the ellipsis fit. With 16 characters
    // of 14 pixels, 224 exceeds a width of 212, so two go and 14 characters plus the ellipsis take
    // 210. If nothing fits, the ellipsis alone is drawn.
    if (total > width) {
      const int dots = Advance(U'\u2026');
      while (!text.empty() && total + dots > width) {
        total -= advance.back();
        advance.pop_back();
        text.pop_back();
      }
      text += U'\u2026';
    }
    int pen = x;
    for (char32_t c : text) pen += Glyph(pen, y, c, colour);
  }

 private:
  // Maps top-down coordinates to the bottom-up buffer, three bytes per pixel: y = 0 is the last
  // stored row. Outside the surface it returns null, which lets glyphs and thumbnails be clipped
  // pixel by pixel.
  uint8_t* At(int x, int y) {
    if (x < 0 || y < 0 || x >= kW || y >= kH) return nullptr;
    return px_ + (static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 3;
  }
  void Put(int x, int y, uint32_t colour) {
    uint8_t* p = At(x, y);
    // The pixel stores blue first, the reverse of the colour reference.
    p[0] = static_cast<uint8_t>(colour >> 16);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour);
  }
  // A failed glyph counts as zero wide, as it does in Glyph, so the measured width agrees with
  // what is drawn.
  int Advance(char32_t c) {
    platform::GlyphMetrics gm;
    return platform::GetGlyphGray8(*font_, c, gm, buffer_, sizeof buffer_) >= 0 ? gm.cellIncX : 0;
  }
  // The glyph blended as the game's own text is; its advance.
  int Glyph(int x, int y, char32_t c, uint32_t colour) {
    platform::GlyphMetrics gm;
    const int32_t bytes = platform::GetGlyphGray8(*font_, c, gm, buffer_, sizeof buffer_);
    // Zero bytes means a glyph without ink, such as a space, which only moves the pen. The height
    // test also guards the division below.
    if (bytes <= 0 || gm.blackBoxY == 0) return bytes == 0 ? gm.cellIncX : 0;
    // Rows may be padded, so the row length comes from the byte count: 192 bytes in 12 rows give
    // 16, even if the box is only 13 wide.
    const unsigned pitch = static_cast<unsigned>(bytes) / gm.blackBoxY;
    const uint8_t ink[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour)};
    for (unsigned j = 0; j < gm.blackBoxY; ++j) {
      for (unsigned i = 0; i < gm.blackBoxX && i < pitch; ++i) {
        // The cell's top plus the ascent is the baseline, and originY counts upwards from it: with
        // ascent 12 and originY 11, the first row lands at y + 1.
        uint8_t* p = At(x + gm.originX + static_cast<int>(i),
                        y + ascent_ - gm.originY + static_cast<int>(j));
        if (!p) continue;
        const int level = buffer_[j * pitch + i];
        for (int k = 0; k < 3; ++k) p[k] = graphics::BlendGlyphByte(level, p[k], ink[k]);
      }
    }
    return gm.cellIncX;
  }

  uint8_t* px_;
  platform::FontHandle font_;
  int ascent_ = kFontEm;
  uint8_t buffer_[4096];
};

// The browser's picture in the overlay; -1 closed, -2 the program is
// closing, else the entry clicked.
class BrowserView {
 public:
  // Negative, so that they cannot be mistaken for an entry index, which starts at 0.
  static constexpr int kClosed = -1, kQuit = -2;

  // Takes the overlay's pixels as the backdrop of each later frame. If the overlay is not active
  // the buffers stay empty, so the caller must check Active before Run.
  explicit BrowserView(const std::vector<Entry>& entries) : entries_(entries) {
    if (!overlay_.Active()) return;
    backdrop_.assign(overlay_.Pixels(), overlay_.Pixels() + static_cast<size_t>(kW) * kH * 3);
    frame_.resize(backdrop_.size());
    platform::FontSpec spec;
    // As in Windows font requests, a negative height asks for the em size rather than the cell
    // height.
    spec.height = -kFontEm;
    spec.faceUtf8 = kFace;
    font_ = platform::CreateFont(spec);
  }
  bool Active() const { return overlay_.Active(); }

  int Run() {
    for (;;) {
      core::Point p;
      core::GetCursorClient(p);
      const int under = Hit(p.x, p.y);
      // Redraws only when the pointer enters another cell or leaves one. The starting value -2 is
      // never returned by Hit, which forces the first picture.
      if (under != lit_) {
        lit_ = under;
        Show();
      }
      platform::SleepMs(1);
      if (core::QuitRequested() == 1) return kQuit;
      if (core::RightPressed()) return kClosed;
      if ((core::TakeComfortKeys() & core::kComfortEscape) != 0) return kClosed;
      if (core::Input().leftDown == 1) {
        // Uses the place where the button went down, not where the pointer is now, and reads it
        // before LeftPressed handles the press.
        const int x = core::Input().leftDownX, y = core::Input().leftDownY;
        core::LeftPressed();
        const int k = Hit(x, y);
        // An empty save cannot be loaded: the click does nothing.
        if (k >= 0 && entries_[static_cast<size_t>(k)].record) return k;
      }
    }
  }

 private:
  // The right and bottom edges are exclusive, and the gaps belong to no cell: the columns cover x
  // 6 to 317 and 322 to 633, so x = 320 gives -1.
  static int Hit(int x, int y) {
    for (int k = 0; k < kBrowserEntries; ++k) {
      const BrowserCell c = BrowserCellOf(k);
      if (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h) return k;
    }
    return -1;
  }

  void Show() {
    // Starting from the untouched backdrop keeps blended text from building up over earlier
    // frames.
    frame_ = backdrop_;
    Painter paint(frame_.data(), font_);
    for (int k = 0; k < kBrowserEntries; ++k) {
      const BrowserCell c = BrowserCellOf(k);
      const Entry& e = entries_[static_cast<size_t>(k)];
      paint.Fill(c.x, c.y, c.w, c.h, kCellFill);
      paint.Frame(c.x, c.y, c.w, c.h, k == lit_ && e.record ? kFrameLit : kFrame);
      const int px = c.x + 6, py = c.y + (c.h - kPictureH) / 2;
      if (e.hasThumb) {
        paint.Picture(px, py, e.thumb.pixels);
      } else {
        paint.Fill(px, py, kPictureW, kPictureH, kNoPicture);
      }
      const int tx = c.x + kTextLeft, width = c.w - kTextLeft - 6;
      // Centres three lines in the cell: (62 - 40 - 14) / 2 puts them 4, 24 and 44 pixels below
      // its top.
      const int ty = c.y + (c.h - 2 * kLineStep - kFontEm) / 2;
      paint.Text(tx, ty, width, e.label, kInk);
      if (!e.record) {
        paint.Text(tx, ty + kLineStep, width, kEmptyText, kFaint);
        continue;
      }
      const state::SceneState& r = *e.record;
      // After the longest label, "スロット10".
      constexpr int kDateX = 5 * kFontEm + 6;
      paint.Text(tx + kDateX, ty, width - kDateX, script::SaveDateText(r.saveTime), kInk);
      const std::string chapter = script::SaveChapterText(r);
      paint.Text(tx, ty + kLineStep, width, chapter, kFaint);
      if (e.hasThumb) paint.Text(tx, ty + 2 * kLineStep, width, e.thumb.line, kInk);
    }
    overlay_.Show(frame_.data());
  }

  const std::vector<Entry>& entries_;
  platform::WindowOverlay overlay_{kDarken};
  std::vector<uint8_t> backdrop_, frame_;
  platform::FontHandle font_;
  int lit_ = -2;  // the cell under the pointer; -2 before the first picture
};

// Asks and loads entry e. GoOn when the player says no.
int Load(const Entry& e) {
  const int answer =
      platform::YesNoDialog({"確認", "このセーブをロードしますか？", "はい", "いいえ", false});
  if (answer != 1) return ScreenResult::GoOn;
  if (e.slot == 0) return script::LoadOneSlotRecord(*e.record);
  // As the load page does: the slot itself, which brings its own fonts.
  return script::RestoreScene(e.slot) == 0 ? ScreenResult::Closing : ScreenResult::Replaced;
}

}  // namespace

// Cells run down the left column first: k = 9 is column 1, row 2, at x = 322 and y = 143. An index
// out of range is clamped to the first or last cell.
BrowserCell BrowserCellOf(int k) {
  const int i = std::clamp(k, 0, kBrowserEntries - 1);
  return {kLeft + (i / kRows) * (kCellW + kGapX), kTop + (i % kRows) * (kCellH + kGapY), kCellW,
          kCellH};
}

int SaveBrowserScreen() {
  const std::vector<Entry> entries = ReadEntries();
  for (;;) {
    int chosen = BrowserView::kClosed;
    {
      // The inner block destroys the view, and its overlay with it, before the question is asked.
      BrowserView view(entries);
      if (!view.Active()) return ScreenResult::GoOn;
      core::Comfort().logOpen = 1;  // Escape closes the browser, not the game
      chosen = view.Run();
      core::Comfort().logOpen = 0;
    }
    // Keys and notches meant for the browser stay with it.
    core::TakeComfortKeys();
    core::TakeWheelUp();
    core::DropSaveBrowserKey();
    // Tested before the general negative case, which would otherwise turn a closing program into a
    // plain GoOn.
    if (chosen == BrowserView::kQuit) return ScreenResult::Closing;
    if (chosen < 0) return ScreenResult::GoOn;
    // The question is asked over the game's picture; a no brings the
    // browser back.
    const int loaded = Load(entries[static_cast<size_t>(chosen)]);
    if (loaded != ScreenResult::GoOn) return loaded;
  }
}

}  // namespace vok::screens
