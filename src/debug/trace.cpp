// Debug level set-up and the trace print routine.
#include "debug/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/format.h"
#include "base/text.h"

namespace debug {

// Signed, because -1 lies below level 0 and so silences even the lowest non-negative trace level.
short DebugLevel = -1;

namespace {

bool IsDebugArgument(const char* arg) {
  if (arg[0] != '/' && arg[0] != '-') return false;
  static const char kKeyword[] = "DEBUG";
  // The terminator check stops at the end of a short argument such as "-D", so nothing past it is
  // read.
  for (int i = 0; i < 5; ++i) {
    char c = arg[1 + i];
    if (c == '\0') return false;
    if (base::UpperAscii(c) != kKeyword[i]) return false;
  }
  return true;
}

// Reads a decimal integer as atoi does (blanks and tabs skipped, one sign, digits
// up to the first non-digit), saturating instead of overflowing.
long ReadDecimal(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  std::size_t pos = 0;
  long value = 0;
  base::ScanDecimalSaturating(text, pos, value, 1000000000L);
  return value;
}

// Clamps because a bare cast would wrap: 40000 would become -25536 and switch tracing off.
short ToShort(long value) {
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<short>(value);
}

}  // namespace

void InitDebugLevel(int& argc, char** argv) {
  bool found = false;
  std::string value;
  // Going from the right, a removal shifts only entries already examined, and the leftmost
  // argument's value is stored last and wins.
  for (int i = argc - 1; i >= 1; --i) {
    if (argv[i] == nullptr || !IsDebugArgument(argv[i])) continue;
    value.assign(argv[i] + 6, strnlen(argv[i] + 6, 32));
    found = true;
    // The shift includes the null pointer at argv[argc], so the list stays terminated.
    for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
    --argc;
  }
  if (found) {
    // "/DEBUG=5" leaves "=5", read as 5; a bare "/DEBUG" leaves nothing and means level 0.
    size_t skip = value.find_first_not_of(" =\t");
    DebugLevel = ToShort(skip == std::string::npos ? 0 : ReadDecimal(value.c_str() + skip));
    return;
  }
  const char* env = std::getenv("DEBUG");
  if (env == nullptr) {
    DebugLevel = -1;
    return;
  }
  // Unlike the argument, the variable cannot switch tracing off: "-5" gives 0 and "500" gives 99.
  long level = ReadDecimal(env);
  DebugLevel = static_cast<short>(level < 0 ? 0 : level > 99 ? 99 : level);
}

short trace(short level, const char* format, ...) {
  if (level > DebugLevel) return 0;
  va_list args;
  va_start(args, format);
  std::string text = base::VFormat(format, args);
  va_end(args);
  std::fwrite(text.data(), 1, text.size(), stderr);
  return 0;
}

}  // namespace debug
