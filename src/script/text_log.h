// The text log: the text of the last 300 message pages, kept in memory
// (never in the save file, whose layout is fixed) for the player to read
// back. CP and CPC add characters to the current line of the current page,
// a CR inside them starts a new line, CPL adds a whole line, CW(2) ends the
// page. A loaded game starts the log afresh.
//
// The log also knows the text typed since the last click wait, which is
// what speech reads out there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vok::script {

inline constexpr size_t kTextLogPages = 300;

// A stretch of one colour: code page 936 bytes, two to a character (a lone
// last byte stands alone), register values already written out as digits.
struct LogRun {
  uint32_t colour = 0;  // red + 256 green + 65,536 blue
  std::string text;
  // A translation typeset as UTF-8 (one grapheme cluster a character)
  // rather than the game's own code page 936.
  bool utf8 = false;
};
struct LogLine {
  std::vector<LogRun> runs;
};
// The voice a page played (PW of a name beginning with V or v), to play
// again from the log.
struct LogVoice {
  std::string name;  // the script's bytes; "" for none
  int32_t channel = 0;
  int32_t volume = 0;
};
struct LogPage {
  std::vector<LogLine> lines;
  int characters = 0;      // characters of the page, spaces included
  bool firstRead = false;  // read for the first time in this run (skip=read)
  LogVoice voice;          // the last voice the page played
};

// The pages, oldest first; the last is the page being written (it may be
// empty).
const std::deque<LogPage>& TextLogPages();

void LogCharacter(uint32_t colour, std::string_view ch);
// One grapheme cluster of a typeset translation (UTF-8).
void LogCluster(uint32_t colour, std::string_view cluster);
void LogLineBreak();
// A whole line (CPL); with `utf8`, a typeset translation.
void LogWholeLine(uint32_t colour, std::string_view text, bool utf8 = false);
void LogPageBreak();
// The page being written was read for the first time; it played a voice.
void MarkLogPageFirstRead();
void LogVoicePlayed(std::string_view name, int32_t channel, int32_t volume);
// Characters on the current page.
int LogPageCharacters();
// The text added since the last call (lines joined by a line break), as
// code page 936 bytes; "" when there is none.
std::string TakeUnspokenText();
// The same text in UTF-8 (typeset translations as they are), for speech;
// either call takes the text.
std::string TakeUnspokenUtf8();

// The page being written starts again, empty (it is typed anew).
void RestartLogPage();

// A loaded game: the log starts again, empty.
void ClearTextLog();

// A line's text as UTF-8; a page's, its lines joined by line breaks.
std::string LineText(const LogLine& line);
std::string PageText(const LogPage& page);
// What Ctrl+C copies outside the log: the page being written, or, while
// it is still empty, the page before it (the one just read). Any thread:
// the log's writers (the script thread) and this call keep out of each
// other's way.
std::string CurrentPageText();

// A whole line (CPL) as DrawTextLine shows it: "R" and up to four bytes of
// number become the live register's full-width digits (nothing for a
// register outside R0-R1000: the drawing reports it), and a line break
// ends the line.
std::string ExpandRegisters(std::string_view text);

// A register's value as the text shows it: full-width digits (two bytes
// each), most significant first, without leading zeros; a negative value
// shows a single zero.
std::string RegisterDigits(int64_t value);

}  // namespace vok::script
