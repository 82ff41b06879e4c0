// The English meaning of every text the program shows: reports, message
// boxes, the captions and buttons of its dialogs. The program's own texts
// stay what they are (players' logs and the tests rely on them); the English
// text goes beside them on standard error, and into the boxes instead of
// them when the player asks for it (--messages en).
//
// A row pairs one of the program's texts with its English text. In the
// program's text, %s stands for any text and %d for a whole number (a sign
// and digits); in the English text %1 … %9 take what the first, …, ninth of
// them matched. To add a message, add a row to the table in
// message_texts.cpp.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace vok::resources {

struct MessageRow {
  std::string_view own;      // the program's text, UTF-8, real line breaks
  std::string_view english;  // one line
};

std::span<const MessageRow> MessageRows();

// The English text of `text` (UTF-8), from the first row that matches it
// whole; "" when no row does.
std::string EnglishText(std::string_view text);

// Which text the boxes and dialogs show.
enum class MessageLanguage { Own, English };
// "" or "own" → Own, "en" → English; false for anything else.
bool ParseMessageLanguage(std::string_view name, MessageLanguage& out);

}  // namespace vok::resources
