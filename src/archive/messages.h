// The archive's message texts (UTF-8) and their formatting.
#pragma once
#include <string>
#include <string_view>

namespace vok::archive {

inline constexpr char kMsgPackSeekFailed[] = "移动数据包内 %s 文件指针时\n发生错误";
inline constexpr char kMsgPackReadFailed[] = "读取数据包内 %s 时\n发生错误";
inline constexpr char kMsgNoDecodeMemory[] = "无法创建解码用内存";
inline constexpr char kMsgNoPackMemory[] = "无法创建包数据内存";
inline constexpr char kMsgPictureNotFound[] = "ＣＧ文件读取失败 %s";
inline constexpr char kMsgCannotOpenForDecoding[] = "デコード用のファイルが開けません %s";
inline constexpr char kMsgNoMaskMemory[] = "无法创建遮罩数据内存";
inline constexpr char kMsgMaskSizeMismatch[] = "遮罩数据 %s 与图像数据 %s 的大小不一致";
inline constexpr char kMsgMaskRangeInvalid[] =
    "マスクで指定された範囲は無効です XSize = %d LocateX = %d";

// Fills the template's %s places, in order, with names given in the system
// code page (936), converted to UTF-8.
std::string FormatMessage(std::string_view templ, std::string_view name);
std::string FormatMessage(std::string_view templ, std::string_view name1, std::string_view name2);
// Fills the template's %d places, in order.
std::string FormatMessage(std::string_view templ, int value1, int value2);

}  // namespace vok::archive
