// Log messages that carry text from outside (a news file's line, an argument,
// an environment variable, a file name) must not carry someone else's line
// breaks or terminal escapes into the shared log or onto the screen.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace debug {

// `text` with every byte below 32 and the byte 127 written as "\xNN" (two
// lower-case hexadecimal digits); all other bytes as they are.
std::string EscapeControlBytes(std::string_view text);

// printf-style formatting in which the value of every %s conversion is escaped
// with EscapeControlBytes before it is placed; the format's own text, its line
// ends included, and every other conversion are written as vsnprintf would.
// %n is not supported and writes nothing.
std::string VFormatEscaped(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
std::string FormatEscaped(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace debug
