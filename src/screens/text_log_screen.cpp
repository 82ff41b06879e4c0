#include "screens/text_log_screen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/comfort.h"
#include "core/input.h"
#include "graphics/canvas.h"
#include "graphics/glyph_text.h"
#include "graphics/typeset.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "script/text_log.h"
#include "sound/wave_stream.h"
#include "state/store.h"

namespace vok::screens {
namespace {

using script::ScreenResult;

constexpr int kW = 640, kH = 480;
constexpr int kMargin = 16;
constexpr int kDarken = 88;     // of 256: the picture stays faintly visible
constexpr int kWheelLines = 3;  // lines per notch
constexpr uint32_t kGrey = 0x808080;

// The marks in the left margin: a bar beside every line of a page read for
// the first time this run, a triangle on the first line of a page that
// played a voice (clicking it plays the voice again). Colours are red +
// 256 green + 65,536 blue.
constexpr uint32_t kFirstReadColour = 0x60D060;  // green
constexpr uint32_t kVoiceColour = 0x40C0F0;      // amber
constexpr int kBarX = 2, kBarWidth = 3;
constexpr int kVoiceX = 6, kVoiceWidth = 8, kVoiceHeight = 10;

// One row of the log as shown: a line of a page, or the gap between pages.
struct Row {
  const script::LogLine* line = nullptr;  // null: the gap between two pages
  const script::LogPage* page = nullptr;
  bool first = false;  // the page's first line
};

std::vector<Row> Rows() {
  std::vector<Row> rows;
  const auto& pages = script::TextLogPages();
  for (const script::LogPage& page : pages) {
    size_t end = page.lines.size();
    while (end > 0 && page.lines[end - 1].runs.empty()) --end;  // trailing empty lines
    if (end == 0) continue;
    if (!rows.empty()) rows.push_back({nullptr});
    for (size_t i = 0; i < end; ++i) rows.push_back({&page.lines[i], &page, i == 0});
  }
  return rows;
}

bool ShowsVoice(const Row& row) {
  return row.first && !row.page->voice.name.empty() && core::ComfortConfig().logVoice == 1;
}

void FillRect(graphics::Canvas& c, int x, int y, int w, int h, uint32_t colour) {
  for (int yy = std::max(0, y); yy < std::min(kH, y + h); ++yy) {
    for (int xx = std::max(0, x); xx < std::min(kW, x + w); ++xx) {
      uint8_t* p = c.At(xx, yy);
      p[0] = static_cast<uint8_t>(colour >> 16);
      p[1] = static_cast<uint8_t>(colour >> 8);
      p[2] = static_cast<uint8_t>(colour);
    }
  }
}

class LogView {
 public:
  LogView() : rows_(Rows()) {
    const state::SceneState& live = state::Store().live;
    fontHeight_ = live.fontHeight > 0 ? live.fontHeight : 24;
    fontDescent_ = live.fontDescent;
    fontSize_ = live.fontSize;
    charStep_ = live.charStep > 0 ? live.charStep : fontHeight_;
    lineStep_ = std::max(live.lineStep, fontHeight_);
    visible_ = std::max(1, (kH - 2 * kMargin) / lineStep_);
    top_ = MaxTop();
    if (overlay_.Active()) {
      // Nothing else writes the overlay until it is shown.
      backdrop_.assign(overlay_.Pixels(), overlay_.Pixels() + static_cast<size_t>(kW) * kH * 3);
    }
    frame_.resize(backdrop_.size());
  }

  // Nothing to show, or the window shows something else over the game.
  bool Empty() const { return rows_.empty() || !overlay_.Active(); }
  int MaxTop() const { return std::max(0, static_cast<int>(rows_.size()) - visible_); }
  int Top() const { return top_; }
  void ScrollTo(int top) {
    top = std::clamp(top, 0, MaxTop());
    if (top != top_) dirty_ = true;
    top_ = top;
  }
  int Visible() const { return visible_; }
  // The lines shown, as UTF-8: what Ctrl+C copies over the log. The gap
  // between two pages is an empty line.
  std::string ShownText() const {
    std::string out;
    for (int i = 0; i < visible_ && top_ + i < static_cast<int>(rows_.size()); ++i) {
      const Row& row = rows_[static_cast<size_t>(top_ + i)];
      if (i > 0) out += '\n';
      if (row.line) out += script::LineText(*row.line);
    }
    return out;
  }
  int LineStep() const { return lineStep_; }
  // The voice whose mark covers the point, or null.
  const script::LogVoice* VoiceAt(int x, int y) const {
    if (x < 0 || x >= kMargin || y < kMargin) return nullptr;
    const int i = (y - kMargin) / lineStep_;
    if (i >= visible_ || top_ + i >= static_cast<int>(rows_.size())) return nullptr;
    const Row& row = rows_[static_cast<size_t>(top_ + i)];
    return row.line && ShowsVoice(row) ? &row.page->voice : nullptr;
  }

  // A run of typeset translation: in the default face at the text's size,
  // on one line from x. The x after it.
  int DrawTranslatedRun(graphics::Canvas& c, const script::LogRun& run, int x, int y) {
    if (!face_) face_ = graphics::OpenTypesetFace("", graphics::TypesetPixelSize(fontSize_));
    graphics::TypesetOptions options;
    options.area = {x, y, x + 100000, y + 100000};
    options.lineStep = lineStep_;
    const graphics::TypesetPage page = graphics::Typeset(face_, run.text, options, x, y);
    graphics::DrawClusters(c, face_, page, 0, page.clusters.size(), run.colour, c.pixels);
    return page.endX;
  }

  void Show() {
    if (!dirty_) return;
    dirty_ = false;
    frame_ = backdrop_;
    graphics::Canvas c = Wrap(frame_);
    c.font = graphics::ProgramCanvases().screen.font;
    for (int i = 0; i < visible_ && top_ + i < static_cast<int>(rows_.size()); ++i) {
      const int y = kMargin + i * lineStep_;
      const Row& row = rows_[static_cast<size_t>(top_ + i)];
      if (!row.line) {
        FillRect(c, kMargin, y + lineStep_ / 2, kW - 3 * kMargin, 1, kGrey);
        continue;
      }
      if (row.page->firstRead) FillRect(c, kBarX, y, kBarWidth, lineStep_, kFirstReadColour);
      if (ShowsVoice(row)) {
        // A triangle pointing right, as a play button.
        const int top = y + (fontHeight_ - kVoiceHeight) / 2;
        for (int r = 0; r < kVoiceHeight; ++r) {
          const int w =
              (r < kVoiceHeight / 2 ? r + 1 : kVoiceHeight - r) * kVoiceWidth * 2 / kVoiceHeight;
          FillRect(c, kVoiceX, top + r, w, 1, kVoiceColour);
        }
      }
      int x = kMargin;
      for (const script::LogRun& run : row.line->runs) {
        if (run.utf8) {
          x = DrawTranslatedRun(c, run, x, y);
          continue;
        }
        for (size_t k = 0; k < run.text.size() && x < kW;) {
          const uint8_t b = static_cast<uint8_t>(run.text[k]);
          const size_t n = (b >= 0x81 && k + 1 < run.text.size()) ? 2 : 1;
          const std::string_view ch(run.text.data() + k, n);
          if (ch != "\xA1\xA1") {
            graphics::DrawGlyph(c, x, y, fontDescent_, fontHeight_, run.colour, ch, c.pixels);
          }
          x += charStep_;
          k += n;
        }
      }
    }
    // Where the view lies in the whole log.
    const int track = kH - 2 * kMargin;
    const int total = std::max(1, static_cast<int>(rows_.size()));
    const int thumb = std::max(8, track * std::min(visible_, total) / total);
    const int at = MaxTop() == 0 ? 0 : (track - thumb) * top_ / MaxTop();
    FillRect(c, kW - kMargin, kMargin, 3, track, 0x404040);
    FillRect(c, kW - kMargin, kMargin + at, 3, thumb, 0xC0C0C0);
    overlay_.Show(frame_.data());
  }

 private:
  static graphics::Canvas Wrap(std::vector<uint8_t>& pixels) {
    graphics::Canvas c;
    c.pixels = pixels.data();
    c.width = kW;
    c.height = kH;
    c.stride = kW * 3;
    return c;
  }

  std::vector<Row> rows_;
  // The darkened copy of the window picture that the log is drawn over;
  // the game's own picture is never touched.
  platform::WindowOverlay overlay_{kDarken};
  std::vector<uint8_t> backdrop_, frame_;
  int fontHeight_ = 24, fontDescent_ = 0, charStep_ = 24, lineStep_ = 24;
  int fontSize_ = 18;
  graphics::TypesetFace face_;
  int visible_ = 1, top_ = 0;
  bool dirty_ = true;
};

// Runs the view; ScreenResult::GoOn closed by the player, Closing the
// program is closing.
int RunLog(LogView& view) {
  bool dragging = false;
  int dragFromY = 0, dragFromTop = 0;
  for (;;) {
    view.Show();
    platform::SleepMs(1);
    if (core::QuitRequested() == 1) return ScreenResult::Closing;
    if (core::RightPressed()) return ScreenResult::GoOn;
    const uint32_t keys = core::TakeComfortKeys();
    if (keys & (core::kComfortEscape | core::kComfortLog)) return ScreenResult::GoOn;
    if (keys & core::kComfortCopy) platform::CopyToClipboard(view.ShownText());
    int top = view.Top();
    if (keys & core::kComfortPageUp) top -= view.Visible();
    if (keys & core::kComfortPageDown) top += view.Visible();
    if (keys & core::kComfortLineUp) top -= 1;
    if (keys & core::kComfortLineDown) top += 1;
    if (keys & core::kComfortHome) top = 0;
    if (keys & core::kComfortEnd) top = view.MaxTop();
    top -= kWheelLines * core::TakeWheelUp();
    if (const int down = core::TakeWheelDown()) {
      if (view.Top() >= view.MaxTop()) return ScreenResult::GoOn;  // wheel down past the end
      top += kWheelLines * down;
    }
    // Dragging moves the text with the pointer.
    core::Point p;
    core::GetCursorClient(p);
    if (core::Input().leftDown == 1) {
      const script::LogVoice* voice =
          view.VoiceAt(core::Input().leftDownX, core::Input().leftDownY);
      // A click on a voice mark plays the voice again, on its channel (the
      // voice switch of the settings holds, as for the script's own).
      if (voice && core::LeftPressed()) {
        if (state::Store().systemData.VoiceOn == 1) {
          sound::WaveCommand(voice->name.c_str(), voice->channel, sound::WAVE_PLAY, 0,
                             voice->volume, 0, 0);
        }
      }
    }
    if (core::LeftPressed()) {
      dragging = true;
      dragFromY = p.y;
      dragFromTop = top;
    }
    if (dragging) {
      top = dragFromTop - (p.y - dragFromY) / view.LineStep();
      if (core::LeftReleased()) dragging = false;
    }
    view.ScrollTo(top);
  }
}

}  // namespace

int TextLogScreen() {
  LogView view;
  if (view.Empty()) return ScreenResult::GoOn;
  core::Comfort().logOpen = 1;
  const int answer = RunLog(view);
  core::Comfort().logOpen = 0;
  // Keys and notches meant for the log stay with it.
  core::TakeComfortKeys();
  core::TakeWheelDown();
  core::TakeWheelUp();
  return answer;
}

}  // namespace vok::screens
