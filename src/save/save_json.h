// JSON of the save records, for the save-file inspector and the runtime's
// state dump: field names as in the records, text fields decoded to UTF-8
// (labelName from code page 932, every other text from code page 936),
// fixed arrays as arrays.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "state/store.h"

namespace vok::save {

// A small streaming writer. Object members go one per line, indented;
// array elements that are numbers or strings stay on one line.
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view name);  // the next value's member name
  JsonWriter& Int(int64_t value);
  JsonWriter& Ints(const int64_t* values, size_t count);  // Int for each, in order
  JsonWriter& Double(double value);                       // null when not finite
  JsonWriter& String(std::string_view utf8);
  const std::string& Text() const { return out_; }

 private:
  void BeforeValue(bool container);
  void NewLine();
  void Quote(std::string_view utf8);
  struct Level {
    bool object;
    int count;
    bool broken;  // an element of this array started a new line
  };
  std::string out_;
  std::vector<Level> levels_;
  bool haveKey_ = false;
};

void WriteSystemData(JsonWriter& w, const state::SystemData& data);
void WriteSceneState(JsonWriter& w, const state::SceneState& state);

// The runtime's state as one object: "SystemData", "SceneState" (the live
// record) and "inUse" (the twenty slots' words); `extra`, when given, adds
// further members (the sound channels) before the object is closed.
std::string StateJson(const state::SystemData& data, const state::SceneState& live,
                      const state::SceneState* slots,
                      const std::function<void(JsonWriter&)>& extra = {});

// A whole save file as one object: "header" (the header text), "seed",
// "SystemData" and "slots" (all twenty records).
std::string SaveFileJson(std::string_view header, uint8_t seed, const state::SystemData& data,
                         const state::SceneState* slots);

// Text of a fixed field up to its first NUL (at most `size` bytes), decoded.
std::string FieldText(const char* field, size_t size, bool label = false);

}  // namespace vok::save
