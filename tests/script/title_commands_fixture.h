// The title and progress commands run as script statements, each text
// from position 0.
#pragma once
#include <cstring>
#include <string>

#include "script/script_fixture.h"

namespace vok::test {

class TitleCommands : public ScriptTest {
 protected:
  // A fresh text from position 0; its end (a NUL) ends the run quietly.
  void RunText(const std::string& text) {
    std::memset(script::ScriptData().text, 0, text.size() + 64);
    std::memset(script::ScriptData().labels, 0, sizeof script::ScriptData().labels);
    script::Runtime().ended = false;
    Live().position = 0;
    Load(text);
    Run();
  }
  state::SystemData& Sd() { return state::Store().systemData; }
  std::string Constant(const std::string& command, const std::string& which) {
    return command + "()命令の" + which +
           "引数が定数になっています\nレジスタナンバーに変換します。";
  }
};

}  // namespace vok::test
