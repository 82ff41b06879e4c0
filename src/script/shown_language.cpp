/*
 * Replaces the text a script statement shows with its translation, either as UTF-8 kept for
 * typesetting or as code page bytes written over the arguments. TranslateArguments finds a
 * statement's texts by offset in an index built at first use, and fills the slots that
 * TypesetMessage and TypesetCaption read until its next call. A language switch takes two steps:
 * RequestNextLanguage stores a wish, and TakeLanguageSwitch carries it out on the script thread.
 * All of this shares one static Translations, whose mutex guards the shown language for other
 * threads. NoteStatement and RestorePageScreen keep what is needed to type the page again.
 */
#include "script/shown_language.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "formats/text.h"
#include "graphics/canvas.h"
#include "platform/speech.h"
#include "resources/translation.h"
#include "script/script_compiler.h"
#include "script/script_store.h"
#include "script/shown_texts.h"
#include "script/text_layout.h"
#include "state/store.h"

namespace vok::script {
namespace {

using formats::CodePage;

constexpr char kMissing[] = "\xA3\xBF";  // "？"

struct Translations {
  std::vector<resources::Catalogue> catalogues;
  // Runs parallel to `catalogues`: the same index, `shown`, picks from both, so the two must grow
  // and be cleared together.
  std::vector<resources::Catalogue> screens;  // vok-screens.LL.po of each; empty when none
  int shown = -1;                  // the index of the catalogue shown; -1 for the game's own text
  // Needs a value of its own for none, because -1 is a real request: back to the game's own text.
  // Atomic, so that the script thread can poll it without the lock.
  std::atomic<int> requested{-2};  // a switch asked for and not yet made; -2 for none
  // The shown texts of the script by the offset of their statement, made
  // at the first statement that needs them, and again after a reload has
  // replaced the script (ForgetShownTexts). The script thread's alone.
  bool indexed = false;
  // A list for each offset, since one SEP statement can have several captions.
  std::unordered_map<size_t, std::vector<ShownText>> byStatement;
  TextLayouts layouts;              // for the default text areas
  std::vector<PageStatement> page;  // the script thread's alone
  std::string message;              // TypesetMessage's text
  bool hasMessage = false;
  std::array<std::string, kChoiceButtons> captions;  // TypesetCaption's texts
  std::array<bool, kChoiceButtons> hasCaption{};
  std::map<std::pair<int, int>, graphics::TypesetFace> faces;  // by catalogue and size
  std::vector<uint8_t> pageScreen;
  mutable std::mutex mutex;  // shown, catalogues: read by other threads
};
Translations& Languages() {
  static Translations t;
  return t;
}

// Appends to `byStatement`, so the map must be empty on entry; ForgetShownTexts clears it along
// with `indexed`. The keys are offsets into the compiled text, the same measure as the `begin`
// that TranslateArguments looks up.
void IndexScript(Translations& t) {
  const ScriptStore& s = ScriptData();
  // Must outlive `text`, which may point into a copy that the view frees.
  const ScriptTextView view(s);
  const std::string_view text = view.Text();
  for (ShownText& shown : FindShownTexts(ListCompiledStatements(text))) {
    t.byStatement[shown.statementBegin].push_back(std::move(shown));
  }
  std::vector<LabelRecord> labels;
  for (const LabelRecord& r : s.labels) {
    // The first empty name ends the table, as it does for a label search.
    if (r.name[0] == 0) break;
    labels.push_back(r);
  }
  t.layouts = WalkCompiledScript(text, labels);
  t.indexed = true;
}

// Called with the mutex held, because other threads read `shown`. Speech changes language in the
// same step; index -1 gives it an empty language.
void Show(Translations& t, int index) {
  t.shown = index;
  platform::SetSpeechLanguage(index < 0 ? "" : t.catalogues[static_cast<size_t>(index)].language);
}

// Bytes of code page 936 for UTF-8 text; a character the code page lacks
// becomes "？".
std::string ToCodePage(std::string_view utf8) {
  // Converts the whole rest if it can; otherwise converts up to the offset in `bad`, puts in the
  // replacement and goes on behind the bad character. For "A😀B", `bad` is 1 and `len` grows to 4
  // over the continuation bytes, so the next round starts at "B" and the result is "A？B".
  std::string out, bytes;
  while (!utf8.empty()) {
    size_t bad = 0;
    if (formats::FromUtf8(CodePage::Cp936, utf8, bytes, &bad)) return out + bytes;
    std::string before;
    formats::FromUtf8(CodePage::Cp936, utf8.substr(0, bad), before);
    out += before;
    out += kMissing;
    // Starting at 1 makes each round drop at least one byte, so the loop ends even on malformed
    // input.
    size_t len = 1;
    while (bad + len < utf8.size() && (static_cast<uint8_t>(utf8[bad + len]) & 0xC0) == 0x80) {
      ++len;
    }
    utf8.remove_prefix(bad + len);
  }
  return out;
}

}  // namespace

// Replaces all catalogues under the lock. A language that fails to load takes no index, so indexes
// count loaded languages, not entries of `languages`.
void SetUpTranslations(const std::string& langDir, const std::vector<std::string>& languages,
                       const std::string& first, std::vector<std::string>& errors) {
  Translations& t = Languages();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.catalogues.clear();
  t.screens.clear();
  // Stays -1, the game's own text, when `first` is empty, unlisted or failed to load.
  int firstIndex = -1;
  for (const std::string& language : languages) {
    resources::Catalogue c;
    std::string error;
    if (!resources::LoadCatalogue(langDir + "/" + language + ".po", c, error)) {
      errors.push_back(error);
      continue;
    }
    c.language = language;
    // Read before the push, when the size is still the index the new entry will get.
    if (language == first) firstIndex = static_cast<int>(t.catalogues.size());
    t.catalogues.push_back(std::move(c));
    resources::Catalogue screens;
    const std::string screensPath = langDir + "/vok-screens." + language + ".po";
    std::error_code ec;
    // The screens file is optional: a missing one is passed over silently, one that fails to load
    // adds an error, and the language stays in the cycle in both cases.
    if (std::filesystem::is_regular_file(screensPath, ec) &&
        !resources::LoadCatalogue(screensPath, screens, error)) {
      errors.push_back(error);
    }
    t.screens.push_back(std::move(screens));
  }
  Show(t, firstIndex);
}

// Returns a copy, since the catalogue's string may be gone once the lock is released.
std::string ScreenTranslation(std::string_view context, std::string_view text) {
  Translations& t = Languages();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (t.shown < 0) return "";
  const std::string* found =
      resources::Translate(t.screens[static_cast<size_t>(t.shown)], context, text);
  return found ? *found : "";
}

std::string ShownSettingText(std::string_view context, std::string_view bytes, size_t limit) {
  std::string translated;
  {
    Translations& t = Languages();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.shown < 0) return std::string(bytes);
    const resources::Catalogue& c = t.catalogues[static_cast<size_t>(t.shown)];
    std::string text = formats::ToUtf8(CodePage::Cp936, bytes);
    const std::string* found = resources::Translate(c, context, text);
    // An item's field is padded with full-width spaces (U+3000).
    while (!found && text.size() >= 3 && text.compare(text.size() - 3, 3, "\u3000") == 0) {
      // U+3000 takes three bytes in UTF-8. One space goes at a time with a lookup after each, so
      // an entry that itself ends in such a space is still found first.
      text.resize(text.size() - 3);
      found = resources::Translate(c, context, text);
    }
    if (!found) return std::string(bytes);
    translated = *found;
  }
  // Works on the copy, outside the lock. CPL selects the treatment for one-line text: full-width
  // forms, with line breaks left as they are.
  return ShownBytes("CPL", translated, limit);
}

std::string ShownLanguage() {
  Translations& t = Languages();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.shown < 0 ? "" : t.catalogues[static_cast<size_t>(t.shown)].language;
}

void RequestNextLanguage() {
  Translations& t = Languages();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (t.catalogues.empty()) return;
  const int pending = t.requested.load();
  // Counts on from a request not yet taken up, so quick presses add up. With two catalogues the
  // cycle is -1, 0, 1, -1; two presses from -1 before the script thread looks leave 1 requested.
  const int from = pending != -2 ? pending : t.shown;
  const int next = from + 1 >= static_cast<int>(t.catalogues.size()) ? -1 : from + 1;
  t.requested.store(next);
}

bool TakeLanguageSwitch() {
  Translations& t = Languages();
  // A cheap test without the lock, for the usual case of no request; the exchange below decides.
  if (t.requested.load() == -2) return false;
  // Taken under the lock that a request holds, so that a second press
  // counts from this switch, never from what it replaced.
  std::lock_guard<std::mutex> lock(t.mutex);
  const int requested = t.requested.exchange(-2);
  if (requested == -2) return false;
  Show(t, requested);
  return true;
}

// The order matters: widening and line breaks work on UTF-8, and the cut comes last because
// `limit` counts code page bytes. A command that is not in the table gets only the conversion and
// the cut.
std::string ShownBytes(const std::string& command, const std::string& utf8, size_t limit) {
  const ShownCommand* c = ShownCommandNamed(command);
  std::string text = utf8;
  if (c && ReadAsPairs(*c)) {
    ScanMessageText(utf8, &text);
    if (!OneLine(*c)) {
      // A line break in the translation starts a new line, as CR does.
      std::string broken;
      // LF becomes CR LF and a CR already there is dropped, so "\n" and "\r\n" both come out as
      // one CR LF.
      for (char ch : text) {
        if (ch == '\n') broken += '\r';
        if (ch != '\r') broken += ch;
      }
      text = std::move(broken);
    }
  }
  std::string bytes = ToCodePage(text);
  // Steps over whole characters: three two-byte characters with a limit of 5 stop at n = 4, as the
  // third would end at 6.
  size_t n = 0;
  while (n < bytes.size()) {  // never half a character
    const size_t step = IsLeadByte(static_cast<uint8_t>(bytes[n])) ? 2 : 1;
    if (n + step > limit) break;
    n += step;
  }
  bytes.resize(n);
  return bytes;
}

std::string ExpandTranslatedRegisters(std::string_view utf8, const char* command) {
  return ExpandRegisterDisplays(utf8, [command](int n) {
    // A null register shows as nothing.
    const int32_t* r = Register(n, command);
    return r ? std::to_string(std::max<int32_t>(*r, 0)) : std::string();
  });
}

// The pointer leads into shared state that the next TranslateArguments may overwrite, so use it
// within the statement being run.
const std::string* TypesetCaption(int k) {
  const Translations& t = Languages();
  if (k < 0 || k >= kChoiceButtons || !t.hasCaption[static_cast<size_t>(k)]) return nullptr;
  return &t.captions[static_cast<size_t>(k)];
}

const std::string* TypesetMessage() {
  const Translations& t = Languages();
  return t.hasMessage ? &t.message : nullptr;
}

graphics::TypesetFace ShownFace(int fontSize) {
  Translations& t = Languages();
  if (t.shown < 0) return nullptr;
  const auto key = std::make_pair(t.shown, fontSize);
  if (auto it = t.faces.find(key); it != t.faces.end()) return it->second;
  const resources::Catalogue& c = t.catalogues[static_cast<size_t>(t.shown)];
  // A missing or unreadable scale counts as 1.0.
  const double scale =
      graphics::ParseFontScale(resources::HeaderValue(c, "X-Vok-Font-Scale")).value_or(1.0);
  std::string font = resources::HeaderValue(c, "X-Vok-Font");
  // A file named beside the catalogue, else a family.
  if (!font.empty() && !c.directory.empty()) {
    std::error_code ec;
    const std::filesystem::path beside = std::filesystem::path(c.directory) / font;
    if (std::filesystem::is_regular_file(beside, ec)) font = beside.string();
  }
  graphics::TypesetFace face =
      graphics::OpenTypesetFace(font, graphics::TypesetPixelSize(fontSize, scale));
  // A null face is kept too, so a font that cannot be opened is tried once for each catalogue and
  // size.
  t.faces.emplace(key, face);
  return face;
}

graphics::TextArea ShownTextArea(int32_t textLeft, int32_t textTop) {
  const Translations& t = Languages();
  if (t.shown >= 0) {
    const resources::Catalogue& c = t.catalogues[static_cast<size_t>(t.shown)];
    if (auto area = graphics::ParseTextArea(resources::HeaderValue(c, "X-Vok-Text-Area"))) {
      return *area;
    }
  }
  // Without a usable header, the area is chosen from the layouts IndexScript gathered, by the live
  // font size and steps and the given origin.
  const state::SceneState& live = state::Store().live;
  TextLayout layout;
  layout.fontSize = live.fontSize;
  layout.charStep = live.charStep;
  layout.lineStep = live.lineStep;
  layout.textLeft = textLeft;
  layout.textTop = textTop;
  return DefaultTextArea(t.layouts, layout);
}

void TranslateArguments(int32_t begin, ScriptRuntime& rt) {
  Translations& t = Languages();
  // Cleared before any early return, so that a statement without a translation does not show the
  // previous one's.
  t.hasMessage = false;
  t.hasCaption.fill(false);
  if (t.shown < 0 || begin < 0) return;  // only the script thread changes `shown`
  if (!t.indexed) IndexScript(t);
  const auto it = t.byStatement.find(static_cast<size_t>(begin));
  if (it == t.byStatement.end()) return;
  const resources::Catalogue& catalogue = t.catalogues[static_cast<size_t>(t.shown)];
  for (const ShownText& shown : it->second) {
    const std::string* translated = resources::Translate(catalogue, shown.context, shown.text);
    // The argument number indexes `rt.args` below, hence the range check; a miss leaves the
    // script's own argument standing.
    if (!translated || shown.argument < 1 || shown.argument > 10) continue;
    // ST is not read as pairs, so it goes into the arguments below, as do the others when no face
    // opens.
    const bool typeset = ReadAsPairs(*shown.command) && ShownFace(state::Store().live.fontSize);
    if (typeset && shown.button < 0) {
      t.message = *translated;  // CP, CPC and CPL
      t.hasMessage = true;
      continue;
    }
    if (typeset && shown.button >= 0 && shown.button < kChoiceButtons) {
      t.captions[static_cast<size_t>(shown.button)] = *translated;  // SEP
      t.hasCaption[static_cast<size_t>(shown.button)] = true;
      continue;
    }
    // One byte less than the buffer, which is zeroed first, so the argument keeps its closing NUL
    // at full length.
    const std::string bytes = ShownBytes(shown.command->name, *translated, kTokenBufferSize - 1);
    char* arg = rt.args[shown.argument];
    std::memset(arg, 0, kTokenBufferSize);
    std::memcpy(arg, bytes.data(), bytes.size());
  }
}

// Must run before TranslateArguments, which may overwrite the arguments: the page has to keep the
// script's text to be translated again.
void NoteStatement(int32_t begin, const ScriptRuntime& rt, int32_t cursorX, int32_t cursorY) {
  Translations& t = Languages();
  if (t.catalogues.empty()) return;  // no language to switch to
  const std::string_view name = rt.name;
  // The text is the last argument of each command, so these counts also keep the ones before it.
  const int count = name == "CP" ? 1 : name == "CPC" ? 4 : name == "CPL" ? 6 : 0;
  if (count == 0) return;
  // Only the first statement of a page saves the screen, while no text of the page is on it yet.
  if (t.page.empty()) {
    const graphics::Canvas& screen = graphics::ProgramCanvases().screen;
    const size_t size = static_cast<size_t>(screen.stride) * static_cast<size_t>(screen.height);
    t.pageScreen.assign(screen.pixels, screen.pixels + (screen.pixels ? size : 0));
  }
  PageStatement p;
  p.begin = begin;
  p.name = std::string(name);
  for (int k = 1; k <= count; ++k) p.args.emplace_back(rt.args[k]);
  p.cursorX = cursorX;
  p.cursorY = cursorY;
  t.page.push_back(std::move(p));
}

void ClearPageStatements() { Languages().page.clear(); }

const std::vector<PageStatement>& PageStatements() { return Languages().page; }

void RestorePageScreen() {
  const Translations& t = Languages();
  graphics::Canvas& screen = graphics::ProgramCanvases().screen;
  const size_t size = static_cast<size_t>(screen.stride) * static_cast<size_t>(screen.height);
  // Does nothing when no screen was saved or the canvas has changed size since, as the copy would
  // not fit.
  if (screen.pixels && t.pageScreen.size() == size) {
    std::memcpy(screen.pixels, t.pageScreen.data(), size);
  }
}

void ForgetShownTexts() {
  Translations& t = Languages();
  t.indexed = false;
  t.byStatement.clear();
  // The layouts were derived from the old script as well.
  t.layouts = {};
}

void ResetTranslations() {
  ForgetShownTexts();
  Translations& t = Languages();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.catalogues.clear();
  t.screens.clear();
  t.shown = -1;
  t.requested.store(-2);
  t.page.clear();
  t.hasMessage = false;
  t.hasCaption.fill(false);
  t.faces.clear();
}

}  // namespace vok::script
