// printf-style formatting into a std::string of any length.
#pragma once

#include <cstdarg>
#include <string>

namespace base {

std::string VFormat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace base
