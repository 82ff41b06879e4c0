#include "script/save_thumbs.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/comfort.h"
#include "formats/image_io.h"
#include "formats/printable.h"
#include "formats/text.h"
#include "graphics/canvas.h"
#include "graphics/primitives.h"
#include "platform/desktop.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/user_files.h"
#include "save/save_file.h"
#include "script/layer_state.h"
#include "script/text_log.h"

namespace vok::script {
namespace {

// Four by four pixels of the picture make one of the thumbnail.
constexpr int kBox = graphics::kCanvasWidth / kThumbWidth;
static_assert(kBox * kThumbWidth == graphics::kCanvasWidth);
static_assert(kBox * kThumbHeight == graphics::kCanvasHeight);
// A page line longer than this is cut (at a character's start).
constexpr size_t kMostLineBytes = 480;
// A thumbnail file is a few tens of kilobytes; one far larger is none of ours.
constexpr size_t kMostThumbBytes = 1u << 20;

constexpr const char* kDateKey = "date";
constexpr const char* kChapterKey = "chapter";
constexpr const char* kLineKey = "line";

ThumbState& State() { return ScriptLayer().modules.thumbs; }

// The box filter: each pixel the rounded mean of its 4x4 block.
std::vector<uint8_t> ScaleDown(const graphics::Canvas& c) {
  std::vector<uint8_t> out(static_cast<size_t>(kThumbWidth) * kThumbHeight * 3);
  for (int y = 0; y < kThumbHeight; ++y) {
    for (int x = 0; x < kThumbWidth; ++x) {
      unsigned sum[3] = {0, 0, 0};
      for (int j = 0; j < kBox; ++j) {
        const uint8_t* p = c.pixels + static_cast<size_t>(y * kBox + j) * c.stride + x * kBox * 3;
        for (int i = 0; i < kBox * 3; ++i) sum[i % 3] += p[i];
      }
      uint8_t* q = out.data() + (static_cast<size_t>(y) * kThumbWidth + x) * 3;
      for (int k = 0; k < 3; ++k)
        q[k] = static_cast<uint8_t>((sum[k] + kBox * kBox / 2) / (kBox * kBox));
    }
  }
  return out;
}

// The last line of the page being read, cut to kMostLineBytes.
std::string LastLine() {
  const std::string page = CurrentPageText();
  std::string_view line(page);
  if (const size_t nl = line.rfind('\n'); nl != std::string_view::npos) line.remove_prefix(nl + 1);
  if (line.size() > kMostLineBytes) {
    size_t end = kMostLineBytes;
    while (end > 0 && (static_cast<uint8_t>(line[end]) & 0xC0) == 0x80) --end;
    line = line.substr(0, end);
  }
  return std::string(line);
}

// thumbs/ of the save directory, made when missing; "" (said on standard
// error) when something else is in its place.
std::string ThumbDir() {
  const std::string dir = platform::ResolvePath(save::SavePath(kThumbDirName));
  const std::string odd = platform::OddFileKind(dir);
  if (odd == "a directory") return dir;
  if (odd.empty() && !platform::FileExists(dir) && platform::MakeDirectories(dir)) return dir;
  std::fprintf(stderr, "vok: %s is %s, no directory of its own; no picture of the save written\n",
               save::ShownPath(dir).c_str(),
               odd.empty() ? "a file" : formats::Printable(odd, formats::BadUtf8::Keep).c_str());
  return "";
}

std::string ThumbPath(const std::string& stem) {
  return platform::ResolvePath(save::SavePath(std::string(kThumbDirName) + "/" + stem + ".png"));
}

}  // namespace

void TakeCheckpointWithPicture() {
  save::TakeCheckpoint();
  if (!core::ComfortConfig().thumbs) return;
  const graphics::Canvas& screen = graphics::ProgramCanvases().screen;
  if (!screen.pixels || screen.width != graphics::kCanvasWidth ||
      screen.height != graphics::kCanvasHeight) {
    return;
  }
  State().picture = ScaleDown(screen);
  State().line = LastLine();
}

std::string SlotThumbStem(int slot) { return "slot-" + std::to_string(slot); }

std::string OneSlotThumbStem(const std::string& saveFileName) {
  const size_t dot = saveFileName.rfind('.');
  return saveFileName.substr(0, dot);
}

std::string SaveDateText(const state::SaveTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{t.year},
                unsigned{t.month}, unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute},
                unsigned{t.second});
  return text;
}

std::string SaveChapterText(const state::SceneState& saved) {
  return formats::ToUtf8(
      formats::CodePage::Cp936,
      std::string_view(saved.caption, strnlen(saved.caption, sizeof saved.caption)));
}

int WriteSaveThumb(const std::string& stem, const state::SceneState& saved) {
  const ThumbState& s = State();
  if (!core::ComfortConfig().thumbs || s.picture.empty()) return 0;
  if (ThumbDir().empty()) return 0;
  const std::string path = ThumbPath(stem);
  const std::vector<formats::PngText> texts = {
      {kDateKey, SaveDateText(saved.saveTime)},
      {kChapterKey, SaveChapterText(saved)},
      {kLineKey, s.line},
  };
  return save::ReplaceOwnFile(
      path,
      [&](platform::FileReplacement& out) {
        return formats::WritePng(out.TemporaryPath(), s.picture.data(), kThumbWidth, kThumbHeight,
                                 kThumbWidth * 3, texts);
      },
      "the picture of the save was not written");
}

bool ReadSaveThumb(const std::string& stem, const state::SaveTime& time, SaveThumb& out) {
  out = SaveThumb{};
  std::string bytes;
  if (!platform::ReadRegularFile(ThumbPath(stem), bytes, kMostThumbBytes + 1) ||
      bytes.size() > kMostThumbBytes) {
    return false;
  }
  std::vector<formats::PngText> texts;
  if (!formats::ReadPngTexts(bytes, texts)) return false;
  for (const formats::PngText& t : texts) {
    if (t.key == kDateKey) out.date = t.utf8;
    if (t.key == kChapterKey) out.chapter = t.utf8;
    if (t.key == kLineKey) out.line = t.utf8.substr(0, kMostLineBytes);
  }
  if (out.date != SaveDateText(time)) return false;
  int w = 0, h = 0;
  if (!formats::DecodePng(bytes, out.pixels, w, h, kThumbWidth) || w != kThumbWidth ||
      h != kThumbHeight) {
    out = SaveThumb{};
    return false;
  }
  return true;
}

}  // namespace vok::script
