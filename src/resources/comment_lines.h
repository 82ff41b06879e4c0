// The lines that the minigame's opponent says about the game: 32 lines of
// 100 bytes, NUL-terminated double-byte text in code page 936, each one
// short spoken line in corner brackets. They are the game's own content: a
// setting with built-in defaults, which a game overrides line by line with
// the optional keys COMMENT00 to COMMENT31 of RUMO.INI's INST_DAT section.
#pragma once
#include <string>
#include <string_view>

namespace vok::resources {

inline constexpr int kCommentLineCount = 32;
inline constexpr int kCommentLineBytes = 100;

// Line n (0..31) as stored: always NUL-terminated inside its 100 bytes;
// an empty line for any other n.
const char* CommentLine(int n);

// Replaces line n with the UTF-8 text converted to code page 936. 0 and
// the line kept when n is out of range, the text does not convert, or the
// converted text does not leave room for its NUL.
int SetCommentLine(int n, std::string_view utf8);

// Every line back to its built-in default.
void ResetCommentLines();

// Applies the keys COMMENT00..COMMENT31 of the settings file's INST_DAT
// section that are present and not empty; a value that cannot be used is
// reported and the default kept. Start-up calls it with RUMO.INI's path.
void LoadCommentLineSettings(const std::string& iniPath);

}  // namespace vok::resources
