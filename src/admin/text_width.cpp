// UTF-8 decoding and display widths. News data files are judged as UTF-8
// whatever the administrator's locale: the widths are the presentation's own
// (wcwidth), asked under the C.UTF-8 locale, which is selected for this
// thread only while a width is asked for.
#include "admin/text_width.h"

#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include "present/text_width.h"

namespace admin {

namespace {

// The C.UTF-8 locale, opened once; null when the system has none, in which
// case every printable character counts as one column.
locale_t Utf8Locale() {
  static locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

// Selects the UTF-8 locale for this thread while it lives.
struct InUtf8 {
  InUtf8() : previous(Utf8Locale() ? ::uselocale(Utf8Locale()) : static_cast<locale_t>(0)) {}
  ~InUtf8() {
    if (previous) ::uselocale(previous);
  }
  locale_t previous;
};

bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

Utf8Step DecodeUtf8(std::string_view text, std::size_t at) {
  Utf8Step step;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return Utf8Step{lead, 1, true};
  std::size_t length;
  char32_t value;
  char32_t lowest;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, lowest = 0x10000;
  } else {
    return step;  // a continuation byte, C0, C1 or F5 to FF: never a lead byte
  }
  if (at + length > text.size()) return step;
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(i))) return step;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return step;
  return Utf8Step{value, length, true};
}

bool IsControlCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

int CharacterWidth(char32_t c) {
  if (IsControlCharacter(c)) return 0;
  if (c < 0x7F) return 1;
  InUtf8 utf8;
  int width = ::wcwidth(static_cast<wchar_t>(c));
  // Characters the C library does not know still take a cell on the screen.
  return width < 0 ? 1 : width;
}

int DisplayWidth(std::string_view text) {
  InUtf8 utf8;
  return present::DisplayWidth(text);
}

bool IsPrintableUtf8(std::string_view character) {
  Utf8Step step = DecodeUtf8(character, 0);
  if (!step.Valid || step.Length != character.size()) return false;
  InUtf8 utf8;
  return ::iswprint(static_cast<wint_t>(step.CodePoint)) != 0;
}

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    Utf8Step step = DecodeUtf8(text, at);
    if (!step.Valid) {
      out += '?';
    } else if (step.CodePoint == '\t') {
      out += ' ';
    } else if (IsControlCharacter(step.CodePoint)) {
      out += '?';
    } else {
      out.append(text.substr(at, step.Length));
    }
    at += step.Length;
  }
  return out;
}

std::string_view CutToWidth(std::string_view text, int columns) {
  int used = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    Utf8Step step = DecodeUtf8(text, at);
    int width = step.Valid ? CharacterWidth(step.CodePoint) : 1;
    if (used + width > columns) break;
    used += width;
    at += step.Length;
  }
  return text.substr(0, at);
}

}  // namespace admin
