// The format is walked one conversion at a time: literal text is copied, each
// conversion is handed to snprintf on its own with its argument
// (a %s argument escaped first), so that widths, precisions and flags behave
// exactly as in the whole format.
#include "debug/escaped_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "base/format.h"

namespace debug {

namespace {

const char kHex[] = "0123456789abcdef";

// Takes an unsigned byte so that values from 128 up, such as the bytes of UTF-8 text, never
// compare as negative and get escaped.
bool IsControl(unsigned char c) {
  return c < 32 || c == 127;
}

// Formats one conversion `conversionText` (a piece of the program's own
// format) with up to two '*' values and `value`.
template <typename T>
void Piece(std::string& out, const std::string& conversionText, const int* stars, int starCount,
           T value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // The number of ints passed must equal the number of '*' in the piece, because snprintf reads
  // them in order before the value. The default branch means two: one width and one precision are
  // the most the caller's scan can meet.
  switch (starCount) {
    case 0:
      out += base::Format(conversionText.c_str(), value);
      break;
    case 1:
      out += base::Format(conversionText.c_str(), stars[0], value);
      break;
    default:
      out += base::Format(conversionText.c_str(), stars[0], stars[1], value);
      break;
  }
#pragma GCC diagnostic pop
}

}  // namespace

std::string EscapeControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Plain char may be signed; the cast also keeps the shift below within the 16 entries of kHex.
    // An ESC byte, 0x1B, gives digits 1 and 11 and is written as \x1b.
    unsigned char c = static_cast<unsigned char>(ch);
    if (IsControl(c)) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// Works on its own copy of `args`, so the caller's list is not advanced and the caller still has
// to end it. Arguments are taken strictly in format order: star values first, then the value they
// apply to.
std::string VFormatEscaped(const char* format, va_list args) {
  std::string out;
  va_list ap;
  va_copy(ap, args);
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      // A run of literal text up to the next '%' is appended in one go and is not escaped, so line
      // ends in the format survive.
      const char* next = std::strchr(p, '%');
      std::size_t n = next ? static_cast<std::size_t>(next - p) : std::strlen(p);
      out.append(p, n);
      p += n;
      continue;
    }
    // One conversion: flags, width, precision, length, conversion.
    const char* start = p++;
    // "%%" is settled before any flags are scanned and takes no argument.
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    // For "%-*.*f" the width lands in stars[0], the precision in stars[1], and starCount ends at
    // 2; the double is fetched only afterwards.
    int stars[2] = {0, 0};
    int starCount = 0;
    while (*p && std::strchr("-+ #0'", *p)) ++p;
    // The first round reads the width, the second the precision, which exists only after a '.'.
    // Literal digits are just skipped, since they stay in the conversion text.
    for (int part = 0; part < 2; ++part) {
      if (part == 1) {
        if (*p != '.') break;
        ++p;
      }
      if (*p == '*') {
        if (starCount < 2) stars[starCount] = va_arg(ap, int);
        ++starCount;
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') ++p;
      }
    }
    std::string length;
    while (*p && std::strchr("hljztL", *p)) length += *p++;
    if (!*p) {
      out.append(start);  // a conversion cut short: copied as text
      break;
    }
    const char conversion = *p++;
    const std::string conversionText(start, p);
    // The type given to va_arg must match what the caller passed after promotion, or every later
    // argument is misread. "h" and "hh" therefore fetch an int, while the length kept in the
    // conversion text makes snprintf narrow it: "%hhd" with 300 prints 44.
    switch (conversion) {
      case 'd':
      case 'i':
        if (length == "ll")
          Piece(out, conversionText, stars, starCount, va_arg(ap, long long));
        else if (length == "l")
          Piece(out, conversionText, stars, starCount, va_arg(ap, long));
        else if (length == "j")
          Piece(out, conversionText, stars, starCount, va_arg(ap, std::intmax_t));
        else if (length == "z" || length == "t")
          Piece(out, conversionText, stars, starCount, va_arg(ap, std::ptrdiff_t));
        else
          Piece(out, conversionText, stars, starCount,
                va_arg(ap, int));  // int, short, char promoted
        break;
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        if (length == "ll")
          Piece(out, conversionText, stars, starCount, va_arg(ap, unsigned long long));
        else if (length == "l")
          Piece(out, conversionText, stars, starCount, va_arg(ap, unsigned long));
        else if (length == "j")
          Piece(out, conversionText, stars, starCount, va_arg(ap, std::uintmax_t));
        else if (length == "z" || length == "t")
          Piece(out, conversionText, stars, starCount, va_arg(ap, std::size_t));
        else
          Piece(out, conversionText, stars, starCount, va_arg(ap, unsigned int));
        break;
      case 'c':
        if (length == "l")
          Piece(out, conversionText, stars, starCount, va_arg(ap, std::wint_t));
        else
          Piece(out, conversionText, stars, starCount, va_arg(ap, int));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (length == "L")
          Piece(out, conversionText, stars, starCount, va_arg(ap, long double));
        else
          Piece(out, conversionText, stars, starCount, va_arg(ap, double));
        break;
      case 'p':
        Piece(out, conversionText, stars, starCount, va_arg(ap, void*));
        break;
      case 's': {
        if (length == "l") {
          Piece(out, conversionText, stars, starCount, va_arg(ap, const wchar_t*));
          break;
        }
        const char* text = va_arg(ap, const char*);
        // The text must end in a NUL even when a precision is given, as all of it is measured and
        // escaped first. Width and precision then count escaped characters: a line feed fills four
        // columns of a "%10s".
        std::string escaped = EscapeControlBytes(text ? std::string_view(text) : "(null)");
        Piece(out, conversionText, stars, starCount, escaped.c_str());
        break;
      }
      // The pointer is still taken from the list, so that the arguments after it stay in step.
      case 'n':
        (void)va_arg(ap, void*);
        break;
      default:
        out += conversionText;  // not a conversion: copied as text
        break;
    }
  }
  va_end(ap);
  return out;
}

std::string FormatEscaped(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = VFormatEscaped(format, args);
  va_end(args);
  return text;
}

}  // namespace debug
