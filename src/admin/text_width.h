// Characters of news data files as a terminal shows them: UTF-8 decoding with
// the strict rules (no overlong forms, no surrogates, nothing past U+10FFFF)
// and the number of columns each character takes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace admin {

// One step through UTF-8 text: the character at a position and the bytes it
// takes. An invalid byte is a step of one byte with Valid false.
struct Utf8Step {
  char32_t CodePoint = 0;
  std::size_t Length = 1;
  bool Valid = false;
};

Utf8Step DecodeUtf8(std::string_view text, std::size_t at);

// C0 controls, DEL and the C1 controls. Tab is one of them; callers that
// allow it say so.
bool IsControlCharacter(char32_t c);

// Columns the character takes on a terminal: 0 for controls and combining
// marks, 2 for wide characters, 1 otherwise.
int CharacterWidth(char32_t c);

// Columns of a whole line as the presentation counts them in a UTF-8 locale:
// tabs advance to the next multiple of 8, invalid bytes take one column each
// (a terminal shows a replacement for them).
int DisplayWidth(std::string_view text);

// Whether `character` is exactly one valid UTF-8 character that a UTF-8
// locale takes as printable.
bool IsPrintableUtf8(std::string_view character);

// The text made safe for a table cell: tabs become blanks, controls and
// invalid bytes become '?', so that no byte of a news data file can move the
// cursor or change the terminal.
std::string PrintableText(std::string_view text);

// The longest start of a printable text that fits `columns` columns, never
// ending inside a character.
std::string_view CutToWidth(std::string_view text, int columns);

}  // namespace admin
