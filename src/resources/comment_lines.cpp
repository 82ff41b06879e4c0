#include "resources/comment_lines.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "core/report.h"
#include "formats/text.h"
#include "platform/profile.h"
#include "resources/layer_state.h"

namespace vok::resources {
namespace {

// Lines 0-13 answer the player's moves, 14-27 follow the opponent's own
// moves; 28 and 29 are never said; 30 when the opponent must pass, 31 when
// the player must.
constexpr std::array<std::string_view, kCommentLineCount> kDefaults = {
    "「哼哼，差距越来越大了哦」",  // player moved, opponent leads by 15 or more
    "「这样下去你要输惨啦」",
    "「我稍微领先一点点呢」",  // opponent leads by 5 to 14
    "「嘿嘿，是我占上风哦」",
    "「势均力敌呢……」",  // close game
    "「还不知道谁会赢哦」",
    "「呜……被你追上来了」",  // opponent behind by 6 to 15
    "「等等，我落后了吗？」",
    "「不、不要再吃我的子啦！」",  // opponent behind by more than 15
    "「呜哇，差太多了……」",
    "「啊！角被你拿走了！」",  // the player took a corner
    "「讨厌，那个角是我的！」",
    "「咦？怎么周围全变了？」",  // the hidden square fired on the player's move
    "「这、这是什么机关啊！」",
    "「嘻嘻，你快要输了哦」",  // opponent moved, player behind by more than 15
    "「认输吧，没希望啦」",
    "「加油哦，还差一些呢」",  // player behind by 6 to 15
    "「我可不会手下留情哦」",
    "「这一步怎么样？」",  // close game
    "「好紧张，好紧张……」",
    "「我一定会追上你的！」",  // player leads by 5 to 14
    "「还没结束呢！」",
    "「呜呜，你太厉害了……」",  // player leads by 15 or more
    "「再这样我要哭了啦」",
    "「耶！占到角啦！」",  // the opponent took a corner
    "「角落是我的了～」",
    "「哇！好多子都变成我的了！」",  // the hidden square fired on the opponent's move
    "「嘿嘿，运气真好～」",
    "「……」",
    "「……」",
    "「呜……我没有地方下了」",    // the opponent must pass
    "「诶嘿嘿……你，下不了哦」",  // the player must pass
};

bool Convert(std::string_view utf8, char* out) {
  std::string bytes;
  if (!formats::FromUtf8(formats::CodePage::Cp936, utf8, bytes)) return false;
  if (bytes.size() >= static_cast<size_t>(kCommentLineBytes)) return false;
  std::memset(out, 0, kCommentLineBytes);
  std::memcpy(out, bytes.data(), bytes.size());
  return true;
}

void FillDefaults(CommentTable& t) {
  for (int n = 0; n < kCommentLineCount; ++n) {
    if (!Convert(kDefaults[n], t.lines[n])) std::memset(t.lines[n], 0, kCommentLineBytes);
  }
  t.loaded = true;
}

CommentTable& Table() {
  CommentTable& table = ResourcesLayer().comments;
  if (!table.loaded) FillDefaults(table);
  return table;
}

}  // namespace

const char* CommentLine(int n) {
  if (n < 0 || n >= kCommentLineCount) return "";
  return Table().lines[n];
}

int SetCommentLine(int n, std::string_view utf8) {
  if (n < 0 || n >= kCommentLineCount) return 0;
  char converted[kCommentLineBytes];
  if (!Convert(utf8, converted)) return 0;
  std::memcpy(Table().lines[n], converted, kCommentLineBytes);
  return 1;
}

void ResetCommentLines() { FillDefaults(Table()); }

void LoadCommentLineSettings(const std::string& iniPath) {
  for (int n = 0; n < kCommentLineCount; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "COMMENT%02d", n);
    const std::string value = platform::GetProfileString(iniPath, "INST_DAT", key);
    if (value.empty()) continue;
    if (SetCommentLine(n, value) == 0) {
      core::ReportError(std::string("RUMO.INI: ") + key +
                        " is not a line of at most 99 bytes in code page 936; the built-in line "
                        "stays");
    }
  }
}

}  // namespace vok::resources
