/*
 * Builds the table of curios and gives access to the one in use. The built-in entries are UTF-8;
 * MakeItemRecord turns each into a fixed-size record in code page 936, with its texts padded by
 * full-width spaces. DefaultItemTable returns a fresh table and leaves the shared one alone, while
 * Items and ItemName work on the table held in the resource layer.
 */
#include "resources/items.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/text.h"
#include "resources/layer_state.h"

namespace vok::resources {

namespace {

// One built-in entry before conversion. Its row in kDefaults is the item's index, so reordering
// rows renumbers items; stamps may repeat, as rows 0 and 16 both have 2. A price of 30 means 3000
// yen.
struct DefaultItem {
  int32_t stamp;
  const char* name;
  const char* line1;
  const char* line2;
  int32_t price;
};

// The game's curios. Prices are in units of 100 yen.
constexpr DefaultItem kDefaults[kItemCount] = {
    {2, "旧钢笔", "笔尖有些磨损的钢笔。", "墨水早已干涸。", 30},
    {1, "房间芳香剂", "还剩一半左右。薰衣草香味。", "味道太浓反而无法放松。", 1},
    {3, "铜制烛台", "表面发黑的铜制烛台。", "擦亮后也许还能用。", 120},
    {4, "青瓷小碗", "釉色温润的小碗。", "碗底有一道细小的裂纹。", 2500},
    {5, "木雕猫", "手掌大小的木雕。", "表情有点滑稽。", 80},
    {6, "怀表", "表盖上刻着花纹。", "指针停在三点十分。", 9000},
    {7, "玻璃珠", "装在小布袋里的玻璃珠。", "对着光看会闪闪发亮。", 5},
    {8, "旧相机", "沉甸甸的胶片相机。", "快门声音很清脆。", 15000},
    {9, "铁皮玩具车", "发条坏掉的铁皮车。", "漆面还算完整。", 600},
    {10, "山水画卷轴", "画着远山和小船的卷轴。", "落款已经看不清了。", 120000},
    {11, "银汤匙", "柄上有家纹的汤匙。", "似乎是成套中的一把。", 1800},
    {12, "八音盒", "打开盖子会响起旋律。", "曲子只剩前半段。", 3500},
    {13, "漆器砚台盒", "黑漆上描着金色的松枝。", "盒内还留着一方砚台。", 48000},
    {14, "旧地图", "泛黄的手绘地图。", "标着一处不知名的地点。", 700},
    {15, "象棋棋子", "缺了两枚的木象棋。", "棋子上的字是手刻的。", 90},
    {1, "香水瓶", "瓶身雕着细密的花纹。", "里面的香水已经挥发。", 400},
    {2, "钢笔墨水", "未开封的蓝黑墨水。", "　", 10},
    {3, "黄铜门环", "狮子造型的门环。", "不知是从哪扇门上拆下来的。", 2200},
    {9, "年代久远的座钟", "相当古老的座钟，古董品。", "沉重且做工扎实。", 500},
    {4, "茶叶罐", "印着洋文的铁皮罐。", "还有淡淡的茶香。", 60},
    {5, "翡翠发簪", "通透的绿色发簪。", "据说是某位名门小姐的遗物。", 900000},
    {6, "老唱片", "封套已经褪色的唱片。", "不知道还能不能放。", 1500},
    {7, "油灯", "玻璃罩完好的油灯。", "灯芯需要更换。", 250},
    {8, "信笺一叠", "用丝带扎好的旧信。", "收信人的名字被涂掉了。", 3},
    {10, "佛像", "掌心大小的铜佛像。", "面容十分安详。", 75000},
    {11, "折扇", "扇面上题着一首诗。", "扇骨是竹子做的。", 320},
    {12, "望远镜", "可以伸缩的黄铜望远镜。", "镜片有些模糊。", 6800},
    {13, "古钱币", "穿在红绳上的一串铜钱。", "年号各不相同。", 4200},
    {14, "人偶", "穿着和服的小人偶。", "头发是真丝做的。", 26000},
    {15, "宝石戒指", "镶着红宝石的戒指。", "尺寸很小。", 300000},
};

// "　" in code page 936.
constexpr char kFullWidthSpace[] = "\xA1\xA1";

// Converts and pads one field of `size` bytes to `chars` characters of two
// bytes. The text keeps whole characters and the field its terminator.
bool FillField(char* field, size_t size, size_t chars, const char* utf8) {
  std::memset(field, 0, size);
  std::string text;
  const bool ok = formats::FromUtf8(formats::CodePage::Cp936, utf8, text);
  if (!ok) text.clear();
  // One byte is held back for the terminator. With a limit of 20, a three-character name takes 6
  // bytes and seven full-width spaces fill the rest.
  const size_t limit = std::min(size - 1, chars * 2);
  size_t n = 0;
  while (n < text.size()) {
    // A byte from 0x81 up leads a two-byte character, so the cut never falls inside one.
    const size_t len = static_cast<uint8_t>(text[n]) >= 0x81 ? 2 : 1;
    if (n + len > limit) break;
    n += len;
  }
  std::memcpy(field, text.data(), n);
  // After an odd number of single-byte characters one byte may be left over; it stays zero.
  while (n + 2 <= limit) {
    std::memcpy(field + n, kFullWidthSpace, 2);
    n += 2;
  }
  return ok;
}

}  // namespace

bool MakeItemRecord(ItemRecord& out, int stampType, const char* nameUtf8, const char* line1Utf8,
                    const char* line2Utf8, int32_t price) {
  out.stampType = stampType;
  out.defaultPrice = price;
  bool ok = FillField(out.name, sizeof out.name, 10, nameUtf8);
  // The call stands before && so that every field is filled even after an earlier one failed to
  // convert. Text that is merely cut short still counts as success.
  ok = FillField(out.line1, sizeof out.line1, 22, line1Utf8) && ok;
  ok = FillField(out.line2, sizeof out.line2, 23, line2Utf8) && ok;
  return ok;
}

ItemTable DefaultItemTable() {
  ItemTable table{};
  for (int i = 0; i < kItemCount; ++i) {
    const DefaultItem& d = kDefaults[i];
    MakeItemRecord(table[i], d.stamp, d.name, d.line1, d.line2, d.price);
  }
  return table;
}

ItemTable& Items() { return ResourcesLayer().items; }

// The pointer leads into the live table, so it follows later changes there, and the name includes
// its padding.
const char* ItemName(int index) {
  if (index < 0 || index >= kItemCount) return nullptr;
  return Items()[index].name;
}

}  // namespace vok::resources
