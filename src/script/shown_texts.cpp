/*
 * Picks the player-visible texts out of a list of script statements and gives each the context its
 * translation is filed under. FindShownTexts walks the statements once, numbering commands from
 * the last label mark, and takes from the command table which arguments are text.
 */
#include "script/shown_texts.h"

#include <algorithm>
#include <map>

#include "script/interpreter.h"

namespace vok::script {
namespace {

// SEP is the only entry with more than one text argument, which is how FindShownTexts recognises a
// choice.
constexpr ShownCommand kShownCommands[] = {
    {"CP", 1, 1, ')', "CP: message text; each line break starts a new line"},
    {"CPC", 4, 1, ')', "CPC: coloured message text; each line break starts a new line"},
    {"CPL", 6, 1, ')', "CPL: one line drawn at once; no line breaks"},
    {"ST", 1, 1, ')', "ST: the caption of the save pages, at most 127 bytes"},
    {"SEP", 2, kChoiceButtons, ',', "SEP: a choice button's caption, one line; no line breaks"},
};

// How many choice buttons SEP shows for its count argument, as the
// interpreter reads it (a register or other text counts 0).
int ChoicesShown(const std::string& count) {
  return std::clamp<int32_t>(Atoi(count.c_str()), 0, kChoiceButtons);
}

}  // namespace

const ShownCommand* ShownCommandNamed(std::string_view name) {
  for (const ShownCommand& c : kShownCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

bool ReadAsPairs(const ShownCommand& c) { return std::string_view(c.name) != "ST"; }
bool OneLine(const ShownCommand& c) {
  return std::string_view(c.name) == "CPL" || std::string_view(c.name) == "SEP";
}

std::vector<ShownText> FindShownTexts(const std::vector<SourceStatement>& statements) {
  std::vector<ShownText> out;
  std::string label;
  int number = 0;
  // Counts how often each context was taken: the second "A/2" becomes "A/2~2".
  std::map<std::string, int> used;  // a label marked twice keeps contexts apart
  for (const SourceStatement& st : statements) {
    if (st.kind == SourceStatement::Kind::LabelMark) {
      label = st.name;
      number = 0;
      continue;
    }
    if (st.kind != SourceStatement::Kind::Command) continue;
    // Counts unknown commands and those without text too, so adding or removing any command shifts
    // the contexts after it up to the next label.
    ++number;
    const ShownCommand* c = st.known ? ShownCommandNamed(st.name) : nullptr;
    if (!c) continue;
    const bool choice = c->count > 1;
    // SEP's first argument is its button count: "2" gives the captions in arguments 2 and 3.
    const int shown = choice && !st.args.empty() ? ChoicesShown(st.args[0]) : c->count;
    std::string context = label + "/" + std::to_string(number);
    bool any = false;
    for (int i = 0; i < shown; ++i) {
      const size_t k = static_cast<size_t>(c->first + i);
      // Missing or empty arguments are skipped, but `i` still counts them, so later buttons keep
      // their numbers.
      if (k > st.args.size() || st.args[k - 1].empty()) continue;
      if (!any) {
        // Done once per statement, at its first text, so that all captions of one SEP share the
        // suffix.
        if (int n = ++used[context]; n > 1) context += "~" + std::to_string(n);
        any = true;
      }
      ShownText t;
      t.context = context;
      t.command = c;
      t.argument = static_cast<int>(k);
      t.text = st.args[k - 1];
      t.statementBegin = st.begin;
      t.begin = st.argBegin[k - 1];
      t.line = st.line;
      if (choice) {
        // Each caption its own entry: the button's number after the statement's.
        t.context += ":" + std::to_string(i);
        t.button = i;
        t.buttons = shown;
      }
      out.push_back(std::move(t));
    }
  }
  return out;
}

}  // namespace vok::script
