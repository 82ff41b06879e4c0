// The English meaning of a few of the game's own texts, for tests of the
// layers below the message table (resources/message_texts.h), which the
// program installs as the gloss of reports, boxes and dialogs.
#pragma once
#include <string>
#include <string_view>

namespace vok::test {

inline std::string StubGloss(std::string_view text) {
  static constexpr std::string_view kTable[][2] = {
      {"游戏未安装\n或文件已损坏\n请重新安装",
       "the game is not installed or its files are damaged; please reinstall"},
      {"剧本结束", "end of the script"},
      {"无法打开存档文件", "cannot open the save file"},
      {"正在创建存档文件", "creating the save file"},
      {"创建存档文件", "create save file"},
      {"无法创建存档文件\n硬盘空间不足或硬盘出错",
       "cannot create the save file; the disk is full or faulty"},
      {"はい", "Yes"},
      {"終了しますか？", "Do you want to quit?"},
  };
  for (const auto& row : kTable) {
    if (row[0] == text) return std::string(row[1]);
  }
  return "";
}

}  // namespace vok::test
