/*
 * Turns the state records into indented JSON text. JsonWriter appends to one string and keeps a
 * stack of open objects and arrays; the stack decides commas, line breaks and indentation, so
 * callers just name keys and values in order. The record writers below walk a record field by
 * field through small templates that take array sizes from the field types. StateJson and
 * SaveFileJson each drive a fresh writer through a whole document. Begin and End calls must pair
 * up, and inside an object a Key must come before its value.
 */
#include "save/save_json.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "formats/text.h"

namespace vok::save {

namespace {

// The decimal digits of v at p, as std::to_string writes them; the end.
// Not std::to_chars: its many length branches made the save fuzz target a
// sixth slower (968 against 1,159 runs a second) for the same text.
char* Decimal(char* p, int64_t v) {
  // Negation is done unsigned, so the smallest int64_t works too: its magnitude, 2^63, has no
  // signed counterpart. For -5, u is 5 and the sign is written separately.
  uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  if (v < 0) *p++ = '-';
  // The magnitude has at most 19 digits, so with the sign the caller's buffer needs 20 characters.
  // No NUL is written.
  char digits[20];
  int n = 0;
  // Digits come out lowest first and are copied back in reverse: 120 is gathered as 0, 2, 1. The
  // do loop makes zero give "0" rather than nothing.
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (n > 0) *p++ = digits[--n];
  return p;
}

}  // namespace

JsonWriter& JsonWriter::BeginObject() {
  // Must run before the push: the separator, count and line break belong to the enclosing level,
  // not to the new one.
  BeforeValue(true);
  out_ += '{';
  levels_.push_back({true, 0, false});
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  bool empty = levels_.back().count == 0;
  // Popped before NewLine, so the brace is indented like the line that opened the object. An empty
  // object stays "{}", and closing the outermost level ends the text with a newline.
  levels_.pop_back();
  if (!empty) NewLine();
  out_ += '}';
  if (levels_.empty()) out_ += '\n';
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue(true);
  out_ += '[';
  levels_.push_back({false, 0, false});
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  // An array goes to a new line for its bracket just when a nested container did so before:
  // numbers give "[1, 2]", an empty array "[]".
  bool broken = levels_.back().broken;
  levels_.pop_back();
  if (broken) NewLine();
  out_ += ']';
  if (levels_.empty()) out_ += '\n';
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  // Needs an open object, since back() on an empty stack is undefined. The member is counted here,
  // so BeforeValue doesn't count its value again.
  Level& l = levels_.back();
  if (l.count++ > 0) out_ += ',';
  NewLine();
  Quote(name);
  out_ += ": ";
  haveKey_ = true;
  return *this;
}

void JsonWriter::NewLine() {
  out_ += '\n';
  out_.append(levels_.size() * 2, ' ');
}

void JsonWriter::BeforeValue(bool container) {
  // A value right after a key, or the outermost value, needs no separator. The flag is cleared
  // here, so one key serves one value.
  if (haveKey_ || levels_.empty()) {
    haveKey_ = false;
    return;
  }
  Level& l = levels_.back();
  // No space after the comma for a container, because a line break follows it at once and the
  // space would trail on the line.
  if (l.count++ > 0) out_ += container ? "," : ", ";
  if (container) {
    l.broken = true;
    NewLine();
  }
}

JsonWriter& JsonWriter::Int(int64_t value) {
  BeforeValue(false);
  // Digits straight into the text: no string of their own.
  char buf[24];
  out_.append(buf, Decimal(buf, value));
  return *this;
}

JsonWriter& JsonWriter::Ints(const int64_t* values, size_t count) {
  // The fast path below copies just the array case of BeforeValue, so anything else goes through
  // Int. The two must keep writing the same separators.
  if (haveKey_ || levels_.empty() || levels_.back().object) {
    for (size_t i = 0; i < count; ++i) Int(values[i]);
    return *this;
  }
  // What Int writes for each, gathered into one piece of text.
  Level& l = levels_.back();
  char buf[64 * 24];
  char* p = buf;
  for (size_t i = 0; i < count; ++i) {
    // Each value takes at most 22 characters, two for the separator and 20 for the number, so 24
    // free ones are enough. The buffer is emptied before a value that might not fit; a run of 64
    // values never gets that far.
    if (p > buf + sizeof buf - 24) {
      out_.append(buf, p);
      p = buf;
    }
    if (l.count++ > 0) {
      *p++ = ',';
      *p++ = ' ';
    }
    p = Decimal(p, values[i]);
  }
  out_.append(buf, p);
  return *this;
}

JsonWriter& JsonWriter::Double(double value) {
  BeforeValue(false);
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(value)) {
    out_ += "null";
    return *this;
  }
  char buf[32];
  // Seventeen significant digits are enough to read the same double back; 0.1 comes out as
  // 0.10000000000000001.
  std::snprintf(buf, sizeof buf, "%.17g", value);
  out_ += buf;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view utf8) {
  BeforeValue(false);
  Quote(utf8);
  return *this;
}

void JsonWriter::Quote(std::string_view utf8) {
  out_ += '"';
  for (char c : utf8) {
    unsigned char b = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      case '\t': out_ += "\\t"; break;
      default:
        if (b < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", b);
          out_ += buf;
        } else {
          out_ += c;
        }
    }
  }
  out_ += '"';
}

std::string FieldText(const char* field, size_t size, bool label) {
  // The search is bounded by size because a field filled to its last byte has no NUL; its whole
  // length is then the text.
  const void* nul = std::memchr(field, '\0', size);
  size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : size;
  return formats::ToUtf8(label ? formats::CodePage::Cp932 : formats::CodePage::Cp936,
                         std::string_view(field, n));
}

namespace {

// N is deduced from the array itself, so a field whose size changes in the record needs no change
// here.
template <size_t N>
void Text(JsonWriter& w, const char* key, const char (&field)[N], bool label = false) {
  w.Key(key).String(FieldText(field, N, label));
}

template <typename T, size_t N>
void Ints(JsonWriter& w, const char* key, const T (&values)[N]) {
  w.Key(key).BeginArray();
  // A few thousand numbers a record: handed over in runs, not one by one.
  int64_t run[64];
  // For N = 150 the runs are 64, 64 and 22 values long. Each is widened to int64_t in the buffer,
  // whatever integer type the field has.
  for (size_t i = 0; i < N; i += 64) {
    const size_t n = N - i < 64 ? N - i : 64;
    for (size_t k = 0; k < n; ++k) run[k] = values[i + k];
    w.Ints(run, n);
  }
  w.EndArray();
}

template <size_t N, size_t M>
void Texts(JsonWriter& w, const char* key, const char (&fields)[N][M]) {
  w.Key(key).BeginArray();
  // The label argument is left at false, so these names are decoded from code page 936.
  for (const auto& f : fields) w.String(FieldText(f, M));
  w.EndArray();
}

// The parts of a SceneState, each under its own key.
void WriteLoops(JsonWriter& w, const state::LoopRecord (&loops)[10]) {
  w.Key("loops").BeginArray();
  for (const state::LoopRecord& l : loops) {
    w.BeginObject();
    w.Key("position").Int(l.position);
    Ints(w, "unused", l.unused);
    Text(w, "subject", l.subject);
    // The member can't share the key's name, as operator is a reserved word in C++.
    Text(w, "operator", l.op);
    Text(w, "operand", l.operand);
    w.EndObject();
  }
  w.EndArray();
}

void WriteWaitIcon(JsonWriter& w, const state::WaitIcon& i) {
  w.Key("waitIcon").BeginObject();
  w.Key("sheetX").Int(i.sheetX);
  w.Key("sheetY").Int(i.sheetY);
  w.Key("width").Int(i.width);
  w.Key("height").Int(i.height);
  w.Key("frames").Int(i.frames);
  w.Key("intervalMs").Int(i.intervalMs);
  w.EndObject();
}

void WriteWindowPiece(JsonWriter& w, const state::WindowPiece& p) {
  w.Key("windowPiece").BeginObject();
  w.Key("sheetX").Int(p.sheetX);
  w.Key("sheetY").Int(p.sheetY);
  w.Key("x").Int(p.x);
  w.Key("y").Int(p.y);
  w.Key("width").Int(p.width);
  w.Key("height").Int(p.height);
  w.Key("shade").Int(p.shade);
  w.Key("keyRed").Int(p.keyRed);
  w.Key("keyGreen").Int(p.keyGreen);
  w.Key("keyBlue").Int(p.keyBlue);
  w.EndObject();
}

void WriteSoundRecord(JsonWriter& w, const state::SoundRecord& r) {
  w.Key("soundRecord").BeginObject();
  Texts(w, "names", r.names);
  Ints(w, "states", r.states);
  Ints(w, "volumes", r.volumes);
  Ints(w, "loops", r.loops);
  Ints(w, "loopStarts", r.loopStarts);
  w.EndObject();
}

void WriteMapTables(JsonWriter& w, const int32_t (&tables)[3][7]) {
  w.Key("mapTables").BeginArray();
  for (const auto& table : tables) {
    // The inner arrays have no key. Being containers they each start a new line, with their seven
    // numbers side by side.
    w.BeginArray();
    for (int32_t v : table) w.Int(v);
    w.EndArray();
  }
  w.EndArray();
}

void WriteSaveTime(JsonWriter& w, const state::SaveTime& t) {
  w.Key("saveTime").BeginObject();
  w.Key("year").Int(t.year);
  w.Key("month").Int(t.month);
  w.Key("dayOfWeek").Int(t.dayOfWeek);
  w.Key("day").Int(t.day);
  w.Key("hour").Int(t.hour);
  w.Key("minute").Int(t.minute);
  w.Key("second").Int(t.second);
  w.Key("milliseconds").Int(t.milliseconds);
  w.EndObject();
}

}  // namespace

// Writes one object as a value, so the caller must have just written a key or be inside an array.
// The same holds for WriteSceneState.
void WriteSystemData(JsonWriter& w, const state::SystemData& d) {
  w.BeginObject();
  w.Key("reserved0").Int(d.reserved0);
  w.Key("GlyphOutlineOk").Int(d.GlyphOutlineOk);
  w.Key("reserved8").Int(d.reserved8);
  w.Key("WindowedLocked").Int(d.WindowedLocked);
  w.Key("Windowed").Int(d.Windowed);
  w.Key("TextDelay").Int(d.TextDelay);
  w.Key("TransitionStyle").Int(d.TransitionStyle);
  w.Key("MmxEnabled").Int(d.MmxEnabled);
  w.Key("MasterVolume").Int(d.MasterVolume);
  w.Key("MusicOn").Int(d.MusicOn);
  w.Key("VoiceOn").Int(d.VoiceOn);
  w.Key("EffectsOn").Int(d.EffectsOn);
  Ints(w, "CgFlagTable", d.CgFlagTable);
  Ints(w, "SceneFlagTable", d.SceneFlagTable);
  w.Key("reserved12448").Int(d.reserved12448);
  w.Key("OptionFlag").Int(d.OptionFlag);
  w.Key("MapMode").Int(d.MapMode);
  w.EndObject();
}

void WriteSceneState(JsonWriter& w, const state::SceneState& s) {
  w.BeginObject();
  w.Key("position").Int(s.position);
  w.Key("unused4").Int(s.unused4);
  // The one field passed as a label, hence decoded from code page 932.
  Text(w, "labelName", s.labelName, true);
  WriteLoops(w, s.loops);
  Text(w, "caption", s.caption);
  w.Key("menuMode").Int(s.menuMode);
  Ints(w, "unused6708", s.unused6708);
  Ints(w, "timers", s.timers);
  Text(w, "backgroundName", s.backgroundName);
  Texts(w, "layerName", s.layerName);
  Ints(w, "layerX", s.layerX);
  Ints(w, "layerWidth", s.layerWidth);
  Texts(w, "layerMask", s.layerMask);
  w.Key("layerCount").Int(s.layerCount);
  w.Key("tone").Int(s.tone);
  w.Key("fontSize").Int(s.fontSize);
  w.Key("textLeft").Int(s.textLeft);
  w.Key("textTop").Int(s.textTop);
  w.Key("lineStep").Int(s.lineStep);
  w.Key("charStep").Int(s.charStep);
  w.Key("fontHeight").Int(s.fontHeight);
  w.Key("fontWeight").Int(s.fontWeight);
  w.Key("fontDescent").Int(s.fontDescent);
  Text(w, "faceName", s.faceName);
  WriteWaitIcon(w, s.waitIcon);
  w.Key("unused7172").Int(s.unused7172);
  w.Key("FontScale").Double(s.FontScale);
  w.Key("cursorX").Int(s.cursorX);
  w.Key("cursorY").Int(s.cursorY);
  w.Key("windowShown").Int(s.windowShown);
  WriteWindowPiece(w, s.windowPiece);
  Text(w, "sheetName", s.sheetName);
  WriteSoundRecord(w, s.soundRecord);
  Ints(w, "choiceX", s.choiceX);
  Ints(w, "choiceY", s.choiceY);
  Ints(w, "choiceSheetX", s.choiceSheetX);
  Ints(w, "choiceSheetY", s.choiceSheetY);
  Ints(w, "choiceTextX", s.choiceTextX);
  Ints(w, "choiceTextY", s.choiceTextY);
  w.Key("choiceWidth").Int(s.choiceWidth);
  w.Key("choiceHeight").Int(s.choiceHeight);
  w.Key("choiceShade").Int(s.choiceShade);
  Ints(w, "registers", s.registers);
  Ints(w, "itemOwned", s.itemOwned);
  Ints(w, "itemWords", s.itemWords);
  Ints(w, "itemCommandWords", s.itemCommandWords);
  w.Key("mapWord").Int(s.mapWord);
  WriteMapTables(w, s.mapTables);
  WriteSaveTime(w, s.saveTime);
  w.Key("inUse").Int(s.inUse);
  w.Key("unused12604").Int(s.unused12604);
  w.EndObject();
}

std::string StateJson(const state::SystemData& data, const state::SceneState& live,
                      const state::SceneState* slots,
                      const std::function<void(JsonWriter&)>& extra) {
  JsonWriter w;
  w.BeginObject();
  // The key stays pending until WriteSystemData opens its object, which takes it up.
  w.Key("SystemData");
  WriteSystemData(w, data);
  w.Key("SceneState");
  WriteSceneState(w, live);
  w.Key("inUse").BeginArray();
  // slots must point to at least kSlotCount records, here and in SaveFileJson.
  for (int i = 0; i < state::kSlotCount; ++i) w.Int(slots[i].inUse);
  w.EndArray();
  // Called with the outer object still open: the callback has to write a key before each value and
  // close what it opens, or the EndObject below would close the wrong level.
  if (extra) extra(w);
  w.EndObject();
  // Text returns a reference into w; returning by value copies the string before w is destroyed.
  return w.Text();
}

std::string SaveFileJson(std::string_view header, uint8_t seed, const state::SystemData& data,
                         const state::SceneState* slots) {
  JsonWriter w;
  w.BeginObject();
  // The header goes through FieldText too, so it ends at its first NUL and needs none within its
  // size.
  w.Key("header").String(FieldText(header.data(), header.size()));
  w.Key("seed").Int(seed);
  w.Key("SystemData");
  WriteSystemData(w, data);
  w.Key("slots").BeginArray();
  for (int i = 0; i < state::kSlotCount; ++i) WriteSceneState(w, slots[i]);
  w.EndArray();
  w.EndObject();
  return w.Text();
}

}  // namespace vok::save
