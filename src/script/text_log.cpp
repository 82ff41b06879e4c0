/*
 * Collects the shown text as lines of coloured runs on the last page of a deque, and beside it the
 * text not yet taken for speech, in two encodings. The writers take the pages mutex once and then
 * work through helpers that do not lock, since the mutex cannot be taken twice by one thread. A
 * page break closes the current page by adding a new one behind it and drops the oldest beyond the
 * limit. Current() takes the last page unchecked, so the deque must hold at least one.
 */
#include "script/text_log.h"

#include <cstdlib>
#include <mutex>

#include "formats/text.h"
#include "script/layer_state.h"
#include "state/store.h"

namespace vok::script {
namespace {

TextLogState& State() { return ScriptLayer().textLog; }
// Held by the script thread while it changes the pages, and by another
// thread reading them (CurrentPageText); the script thread's own reads
// need no lock.
std::mutex& PagesMutex() {
  static std::mutex m;
  return m;
}

LogPage& Current() { return State().pages.back(); }

// `lineEnded` is set by LogWholeLine; the next character then opens a new line instead of joining
// the finished one.
LogLine& CurrentLine() {
  LogPage& page = Current();
  if (page.lines.empty() || State().lineEnded) page.lines.emplace_back();
  State().lineEnded = false;
  return page.lines.back();
}

// A run holds one colour and one encoding, because LineText decides for a whole run whether to
// convert it.
void Append(LogLine& line, uint32_t colour, std::string_view text, bool utf8 = false) {
  if (line.runs.empty() || line.runs.back().colour != colour || line.runs.back().utf8 != utf8) {
    line.runs.push_back({colour, "", utf8});
  }
  line.runs.back().text.append(text);
}

// Both buffers receive every piece, so either take can return the full text. One typeset piece is
// enough to set `unspokenTypeset`, which makes TakeUnspokenUtf8 use the UTF-8 buffer.
void Unspoken(std::string_view text, bool endsLine, bool utf8 = false) {
  TextLogState& s = State();
  if (utf8) {
    std::string bytes;
    formats::FromUtf8(formats::CodePage::Cp936, text, bytes);
    s.unspoken.append(bytes);
    s.unspokenUtf8.append(text);
    s.unspokenTypeset = true;
  } else {
    s.unspoken.append(text);
    s.unspokenUtf8.append(formats::ToUtf8(formats::CodePage::Cp936, text));
  }
  s.unspokenLineOpen = !endsLine;
}

// What the two takes give: the text without its trailing line breaks.
std::string Taken(std::string& text) {
  std::string out;
  // The swap also empties the shared buffer, which is what marks its text as taken.
  out.swap(text);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A byte from 0x81 to 0xFE takes the next byte with it; as the last byte it counts alone. The
// bytes A3 B1 41 are two characters.
int CharactersIn(std::string_view text) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++n) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    i += (b >= 0x81 && b <= 0xFE && i + 1 < text.size()) ? 2 : 1;
  }
  return n;
}

}  // namespace

const std::deque<LogPage>& TextLogPages() { return State().pages; }

void LogCharacter(uint32_t colour, std::string_view ch) {
  const std::lock_guard<std::mutex> lock(PagesMutex());
  Append(CurrentLine(), colour, ch);
  Current().characters += 1;
  Unspoken(ch, false);
}

void LogCluster(uint32_t colour, std::string_view cluster) {
  const std::lock_guard<std::mutex> lock(PagesMutex());
  Append(CurrentLine(), colour, cluster, true);
  Current().characters += 1;
  Unspoken(cluster, false, true);
}

void LogLineBreak() {
  const std::lock_guard<std::mutex> lock(PagesMutex());
  if (State().lineEnded) {
    State().lineEnded = false;  // the line ended already
  } else {
    CurrentLine();  // a break on an empty page still leaves its empty line
  }
  // After a whole line this adds just one line, so text continues directly below it. On an empty
  // page it leaves two, the blank one and the one to write on.
  Current().lines.emplace_back();
  // Speech pauses once between lines, however many breaks there are.
  if (State().unspokenLineOpen) Unspoken("\n", true);
}

void LogWholeLine(uint32_t colour, std::string_view text, bool utf8) {
  const std::lock_guard<std::mutex> lock(PagesMutex());
  LogPage& page = Current();
  TextLogState& s = State();
  // A line of its own: after what the page holds, never inside a line.
  if (page.lines.empty() || !page.lines.back().runs.empty()) page.lines.emplace_back();
  Append(page.lines.back(), colour, text, utf8);
  s.lineEnded = true;
  if (utf8) {
    // Counts the bytes that do not continue a UTF-8 sequence, so code points here, where
    // LogCluster counts clusters.
    for (char c : text) page.characters += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  } else {
    page.characters += CharactersIn(text);
  }
  // Closes the line being typed first, or speech would run it into this one.
  if (s.unspokenLineOpen) Unspoken("\n", true);
  Unspoken(std::string(text) + "\n", true, utf8);
}

void LogPageBreak() {
  const std::lock_guard<std::mutex> lock(PagesMutex());
  TextLogState& s = State();
  LogPage& page = s.pages.back();
  // Trailing empty lines carry nothing to show.
  while (!page.lines.empty() && page.lines.back().runs.empty()) page.lines.pop_back();
  s.lineEnded = false;
  if (page.lines.empty()) return;  // an empty page stays the page being written
  // The limit is for finished pages; the one more is the page now being written.
  s.pages.emplace_back();
  while (s.pages.size() > kTextLogPages + 1) s.pages.pop_front();
}

void MarkLogPageFirstRead() {
  const std::lock_guard<std::mutex> lock(PagesMutex());
  Current().firstRead = true;
}

void LogVoicePlayed(std::string_view name, int32_t channel, int32_t volume) {
  const std::lock_guard<std::mutex> lock(PagesMutex());
  Current().voice = {std::string(name), channel, volume};
}

int LogPageCharacters() { return Current().characters; }

// Clears the UTF-8 copy as well, so the same text cannot be taken again by the other call.
std::string TakeUnspokenText() {
  TextLogState& s = State();
  s.unspokenLineOpen = false;
  s.unspokenTypeset = false;
  s.unspokenUtf8.clear();
  return Taken(s.unspoken);
}

std::string TakeUnspokenUtf8() {
  TextLogState& s = State();
  s.unspokenLineOpen = false;
  // The game's own text alone converts as one, as it always has.
  const bool typeset = s.unspokenTypeset;
  s.unspokenTypeset = false;
  if (!typeset) {
    s.unspokenUtf8.clear();
    return formats::ToUtf8(formats::CodePage::Cp936, Taken(s.unspoken));
  }
  s.unspoken.clear();
  return Taken(s.unspokenUtf8);
}

void RestartLogPage() {
  const std::lock_guard<std::mutex> lock(PagesMutex());
  TextLogState& s = State();
  // The character count, the first-read mark and the voice go with the lines. The unspoken text is
  // dropped too, or typing the page anew would have it read out twice.
  s.pages.back() = LogPage{};
  s.lineEnded = false;
  s.unspoken.clear();
  s.unspokenUtf8.clear();
  s.unspokenTypeset = false;
  s.unspokenLineOpen = false;
}

void ClearTextLog() {
  const std::lock_guard<std::mutex> lock(PagesMutex());
  State() = TextLogState{};
}

std::string LineText(const LogLine& line) {
  std::string out, bytes;
  for (const LogRun& run : line.runs) {
    if (!run.utf8) {
      // Neighbouring runs of code page bytes are joined before conversion, so a two-byte character
      // split by a colour change stays whole. A UTF-8 run first writes out what has gathered,
      // which keeps the order.
      bytes += run.text;
      continue;
    }
    out += formats::ToUtf8(formats::CodePage::Cp936, bytes) + run.text;
    bytes.clear();
  }
  return out + formats::ToUtf8(formats::CodePage::Cp936, bytes);
}

std::string PageText(const LogPage& page) {
  size_t end = page.lines.size();
  while (end > 0 && page.lines[end - 1].runs.empty()) --end;  // trailing empty lines
  std::string out;
  for (size_t i = 0; i < end; ++i) {
    if (i > 0) out += '\n';
    out += LineText(page.lines[i]);
  }
  return out;
}

std::string CurrentPageText() {
  const std::lock_guard<std::mutex> lock(PagesMutex());
  const std::deque<LogPage>& pages = State().pages;
  std::string text = PageText(pages.back());
  // PageText takes no lock itself, so the one held here covers both pages.
  if (text.empty() && pages.size() > 1) text = PageText(pages[pages.size() - 2]);
  return text;
}

std::string ExpandRegisters(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b == 0 || b == '\r' || b == '\n') break;
    if (b != 'R') {
      // Bytes go in pairs whatever they are, so an R in second place is not a register: "AR5"
      // comes out unchanged.
      const size_t n = (i + 1 < text.size() && text[i + 1] != 0) ? 2 : 1;
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    i += 1;
    const size_t start = i;
    while (i < text.size() && i - start < 4) {
      const uint8_t c = static_cast<uint8_t>(text[i]);
      // Other non-digits are taken as part of the number and vanish: "R12ab" shows only register
      // 12. A bare R shows nothing.
      if (c == 0 || c == 'R' || (c >= 0x81 && c <= 0xFC)) break;
      i += 1;
    }
    if (i == start) continue;
    const long long n = std::atoll(std::string(text.substr(start, i - start)).c_str());
    if (!state::RegisterInRange(n)) continue;
    out += RegisterDigits(state::Store().live.registers[n]);
  }
  return out;
}

std::string RegisterDigits(int64_t value) {
  std::string out;
  int64_t v = value;
  bool drawn = false;
  for (int64_t d = 100000000; d >= 1; d /= 10) {
    // Drops the digits above this place, so just the lowest nine are ever shown. For 105 the
    // hundreds give 1, the tens 0 because a digit is already drawn, and the units 5. A negative
    // value never reaches a quotient of 1, so only the units place writes its zero.
    v %= 10 * d;
    const int64_t q = v / d;
    int digit = 0;
    if (q >= 1) {
      digit = static_cast<int>(q);
      drawn = true;
    } else if (!drawn && d != 1) {
      continue;
    }
    // In code page 936 the full-width digits are the byte A3 followed by B0 to B9.
    out += '\xA3';
    out += static_cast<char>(0xB0 + digit);
  }
  return out;
}

}  // namespace vok::script
