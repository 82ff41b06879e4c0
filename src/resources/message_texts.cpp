/*
 * Finds the English for a message by running it against a fixed table of patterns. EnglishText
 * tries the rows from the top; Match compares one row's pattern with the text and collects what
 * the placeholders took, and Fill writes those pieces into the row's English. The pieces are views
 * into the caller's text, so they hold only while that text lives. Outside the placeholders a
 * message and its row must agree byte for byte, full-width forms, spaces and line breaks included,
 * or the lookup misses.
 */
#include "resources/message_texts.h"

#include <array>
#include <vector>

namespace vok::resources {
namespace {

// clang-format off
constexpr MessageRow kRows[] = {
    // Start-up and the main window.
    {"游戏未安装\n或文件已损坏\n请重新安装", "the game is not installed or its files are damaged; please reinstall"},
    {"无法创建窗口", "cannot create the window"},
    {"无法进入数据目录\n%s", "cannot enter the data directory %1"},
    {"无法读取设置文件\n%s\n%s", "cannot read the settings file %1: %2"},
    {"无法控制存档数据", "cannot control the save data"},
    {"无法初始化文件包控制", "cannot initialise the pack control"},
    {"Ｗａｖｅ初始化失败\n将不使用Ｗａｖｅ", "wave initialisation failed; wave will not be used"},
    {"脚本初始化失败", "script initialisation failed"},
    {"无法初始化屏幕", "cannot initialise the screen"},
    {"无法创建字体１　将异常终止", "cannot create font 1; ending abnormally"},
    {"无法创建字体２　将异常终止", "cannot create font 2; ending abnormally"},
    {"画面カラーを65535色(16Bit High Color)以上に設定してください", "set the screen colours to 65,535 colours (16-bit high colour) or more"},

    // The dialogs.
    {"終了確認", "Quit"},
    {"終了しますか？", "Do you want to quit?"},
    {"確認", "Confirm"},
    {"タイトルに戻りますか？", "Do you want to return to the title?"},
    {"はい", "Yes"},
    {"いいえ", "No"},

    // The pack and the pictures.
    {"移动数据包内 %s 文件指针时\n发生错误", "an error occurred moving the file pointer to %1 inside the data pack"},
    {"读取数据包内 %s 时\n发生错误", "an error occurred reading %1 inside the data pack"},
    {"无法创建解码用内存", "cannot create the memory for decoding"},
    {"无法创建包数据内存", "cannot create the memory for pack data"},
    {"ＣＧ文件读取失败 %s", "reading the CG file %1 failed"},
    {"デコード用のファイルが開けません %s", "cannot open the file %1 for decoding"},
    {"无法创建遮罩数据内存", "cannot create the memory for mask data"},
    {"遮罩数据 %s 与图像数据 %s 的大小不一致", "mask data %1 and image data %2 differ in size"},
    {"マスクで指定された範囲は無効です XSize = %d LocateX = %d", "the range given with the mask is invalid (XSize = %1, LocateX = %2)"},

    // Text.
    {"行文字无法输入回车", "a text line cannot contain a line break"},
    {"%s()命令内のレジスタ表示のレジスタ番号が指定されていません", "the register number of a register display in the %1() command is not given"},

    // The script file and the interpreter.
    {"无法打开剧本文件\n请重新安装", "cannot open the script file; please reinstall"},
    {" 不存在剧本编号 %s ", "script label %1 does not exist"},
    {"剧本结束", "end of the script"},
    {"&%s&内に無効な文字列があります %s", "there is an invalid string inside &%1&: %2"},
    {"&%s&内の%s()命令の引数が4095バイトを超えています", "an argument of the %2() command inside &%1& is longer than 4,095 bytes"},
    {"%s()命令のレジスタ番号 %d は範囲外です (R0～R1000)", "the register number %2 of the %1() command is out of range (R0 to R1000)"},
    {"%s()命令の第一引数が定数になっています\nレジスタナンバーに変換します。", "the first argument of %1() is a constant; it is converted to a register number"},
    {"%s()命令の第二引数が定数になっています\nレジスタナンバーに変換します。", "the second argument of %1() is a constant; it is converted to a register number"},
    {"%s()命令の第三引数が定数になっています\nレジスタナンバーに変換します。", "the third argument of %1() is a constant; it is converted to a register number"},
    {"%s()命令の第一引数が定数になっています", "the first argument of %1() is a constant"},
    {"%s()命令の第二引数が定数になっています", "the second argument of %1() is a constant"},
    {"%s()命令の第一引数が不正です", "the first argument of %1() is invalid"},
    {"%s()命令の第二引数が不正です", "the second argument of %1() is invalid"},
    {"%s()命令の第三引数が不正です", "the third argument of %1() is invalid"},
    {"RC()命令で0による除算があります\nレジスタは変更されません。", "RC() divides by 0; the register is not changed"},
    {"%s()命令のループ番号 %d は範囲外です (0～9)", "the loop number %2 of %1() is out of range (0 to 9)"},
    {"%s()命令のタイマー番号 %d は範囲外です (0～9)", "the timer number %2 of %1() is out of range (0 to 9)"},
    {"ST()命令の文字列が127バイトを超えています\n127バイトまでを使います。", "the text of ST() is longer than 127 bytes; the first 127 bytes are used"},

    // Scenes, choices and canvases.
    {"%s()命令の画像名が19バイトを超えています\n19バイトまでを使います。", "the picture name of %1() is longer than 19 bytes; the first 19 bytes are used"},
    {"%s()命令のマスク名が19バイトを超えています\n19バイトまでを使います。", "the mask name of %1() is longer than 19 bytes; the first 19 bytes are used"},
    {"GM()命令の立ち絵は4枚までです\nこの立ち絵は表示しません。", "GM() shows at most 4 characters; this one is not shown"},
    {"SEP命令内のレジスタ表記が間違っています", "the register notation in the SEP command is wrong"},
    {"SEGS()命令のボタン番号 %d は範囲外です (0～3)", "the button number %1 of SEGS() is out of range (0 to 3)"},
    {"SEP()命令のボタン数 %d は範囲外です (0～4)\n4つのボタンを表示します。", "the button count %1 of SEP() is out of range (0 to 4); 4 buttons are shown"},
    {"无法创建内存", "cannot create memory"},
    {"%s命令はこのＧＤＣ番号は受け付けません", "the %1 command does not accept this GDC number"},
    {"DGSC()命令の速度 %d は範囲外です (1～1000)\n最後の位置を表示します。", "the speed %1 of DGSC() is out of range (1 to 1000); the last position is shown"},
    {"DGSC()命令の速度 %d は範囲外です (1～1000)\n1000で動かします。", "the speed %1 of DGSC() is out of range (1 to 1000); it moves at 1000"},
    {"NGT()命令の値 %d が負の数です\n0として表示します。", "the value %1 of NGT() is negative; 0 is shown"},

    // Title, flags and items.
    {"%s()命令のCG番号 %d は範囲外です (0～%d)", "the CG number %2 of %1() is out of range (0 to %3)"},
    {"%s()命令のシーン番号 %d は範囲外です (0～%d)", "the scene number %2 of %1() is out of range (0 to %3)"},
    {"%s()命令のアイテム番号 %d は範囲外です (0～%d)", "the item number %2 of %1() is out of range (0 to %3)"},
    {"%s()命令のスロット番号 %d は範囲外です (0～%d)", "the slot number %2 of %1() is out of range (0 to %3)"},

    // Sound.
    {"PW命令が失敗しました", "the PW command failed"},
    {"PWB命令が失敗しました", "the PWB command failed"},
    {"Ｗａｖｅ播放处理异常", "abnormal wave playback processing"},
    {"%s()命令のチャンネル番号 %d は範囲外です (0～3)", "the channel number %2 of %1() is out of range (0 to 3)"},
    {"PT()命令の第二引数がレジスタではありません", "the second argument of PT() is not a register"},
    {"Ｗａｖｅ停止失败", "wave stop failed"},
    {"无法打开播放用%s", "cannot open %1 for playback"},
    {"SoundBufferのメモリ作成ができません", "the SoundBuffer memory cannot be created"},

    // The save file.
    {"无法创建存档文件\n硬盘空间不足或硬盘出错", "cannot create the save file; the disk is full or faulty"},
    {"存档文件创建错误", "save file creation error"},
    {"正在创建存档文件", "creating the save file"},
    {"创建存档文件", "create save file"},
    {"无法打开存档文件", "cannot open the save file"},
    {"无法读取存档文件", "cannot read the save file"},
    {"无法写入存档文件", "cannot write the save file"},
    {"存档文件已损坏", "the save file is damaged"},
    {"存档文件已损坏\n将从备份继续", "the save file is damaged; the game goes on from the backup"},
    {"存档文件已损坏\n将作为新游戏开始", "the save file is damaged; the game starts as a new one"},
    {"存档文件及其备份均已损坏\n将作为新游戏开始", "the save file and its backup are damaged; the game starts as a new one"},
    {"无法创建存档用内存", "cannot create the memory for saving"},
    {"无法保存到Ｓａｖｅ０", "cannot save to Save0"},
    {"无存档数据", "no save data"},
};
// clang-format on

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Matches `text` whole against `pattern`, collecting what each %s and %d
// matched. %s takes the shortest text that lets the rest match.
bool Match(std::string_view pattern, std::string_view text, std::vector<std::string_view>& caps) {
  // Each pass takes one equal byte off both sides. A placeholder hands the rest of the pattern to
  // a recursive call and returns, so the recursion goes no deeper than the pattern has
  // placeholders. On false, caps is as it was on entry, since each failed push is undone; the
  // retries below rely on that.
  while (!pattern.empty()) {
    if (pattern.size() >= 2 && pattern[0] == '%' && pattern[1] == 's') {
      std::string_view rest = pattern.substr(2);
      // Tries the cuts from the empty one up to the whole text, so %s may stand for nothing. With
      // the pattern "&%s&内に無効な文字列があります %s", a text that starts "&A&B&内に" fails at the cuts "" and
      // "A", because 内 must follow the second &, and succeeds at "A&B". A %s that ends the pattern
      // takes all that is left, as only then is the text used up.
      for (size_t n = 0; n <= text.size(); ++n) {
        // The piece goes in before the recursive call so that the pieces stand in pattern order,
        // which is the order %1, %2 and so on count in.
        caps.push_back(text.substr(0, n));
        if (Match(rest, text.substr(n), caps)) return true;
        caps.pop_back();
      }
      // No cut let the rest match, so the whole pattern fails from here; an enclosing %s may still
      // try a longer cut.
      return false;
    }
    if (pattern.size() >= 2 && pattern[0] == '%' && pattern[1] == 'd') {
      // n is the length of the sign, 0 or 1. Only a minus counts; "+5" is no number here.
      size_t n = (!text.empty() && text[0] == '-') ? 1 : 0;
      size_t digits = n;
      while (digits < text.size() && IsDigit(text[digits])) ++digits;
      // A sign alone, or no digit at all, is refused. Full-width digits are not digits to IsDigit
      // either.
      if (digits == n) return false;
      // The piece keeps its sign: "-5" is collected as "-5", not "5".
      caps.push_back(text.substr(0, digits));
      // Takes the full run of digits and never retries with fewer, unlike %s. A row with a digit
      // directly after %d could therefore never match: "%d5" against "125" takes all of "125" and
      // leaves nothing for the 5.
      if (Match(pattern.substr(2), text.substr(digits), caps)) return true;
      caps.pop_back();
      return false;
    }
    // Any other byte must be equal, a percent sign without s or d after it included. A text that
    // ends before its pattern fails here.
    if (text.empty() || text[0] != pattern[0]) return false;
    pattern.remove_prefix(1);
    text.remove_prefix(1);
  }
  // The pattern is used up, so the match holds only if the text is too. This keeps the short
  // "存档文件已损坏" from claiming the longer messages that begin with it.
  return text.empty();
}

// Copies the English text, putting the collected pieces in place of %1 to %9. The numbers let the
// English change the order: the pieces "X" and "12" turn "the loop number %2 of %1()" into "the
// loop number 12 of X()". Pieces are appended as they are and not searched again, so a "%1" inside
// one stays as text.
std::string Fill(std::string_view english, const std::vector<std::string_view>& caps) {
  std::string out;
  for (size_t i = 0; i < english.size(); ++i) {
    char c = english[i];
    // Just one digit is read, so "%10" means the first piece followed by "0". "%0" and a percent
    // sign at the very end are copied as ordinary text.
    if (c == '%' && i + 1 < english.size() && english[i + 1] >= '1' && english[i + 1] <= '9') {
      size_t k = static_cast<size_t>(english[i + 1] - '1');
      // A number beyond the pieces collected writes nothing, and the marker itself is still
      // dropped.
      if (k < caps.size()) out += caps[k];
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

// The rows and their strings are constants of the program, so the span stays valid for the whole
// run.
std::span<const MessageRow> MessageRows() { return kRows; }

// The cost grows with the table, as rows are tried one after another. When two patterns could
// match the same text, the upper row wins, so a more specific row belongs above a broader one.
std::string EnglishText(std::string_view text) {
  std::vector<std::string_view> caps;
  for (const MessageRow& row : kRows) {
    // The vector is reused from row to row; each row must start with no pieces, or %1 would name
    // the wrong one.
    caps.clear();
    if (Match(row.own, text, caps)) return Fill(row.english, caps);
  }
  return "";
}

// Names are compared exactly, so "EN" is refused. On false, out is left untouched and the caller's
// earlier value stands.
bool ParseMessageLanguage(std::string_view name, MessageLanguage& out) {
  if (name.empty() || name == "own") {
    out = MessageLanguage::Own;
    return true;
  }
  if (name == "en") {
    out = MessageLanguage::English;
    return true;
  }
  return false;
}

}  // namespace vok::resources
