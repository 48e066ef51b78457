// The debug level and the trace lines through which every module reports what
// it is doing. Trace output goes to standard error.
#pragma once

namespace debug {

// -1 until InitDebugLevel runs; a negative level switches tracing off.
extern short DebugLevel;

// Sets DebugLevel from the leftmost /DEBUG or -DEBUG argument (any case), else
// from the environment variable DEBUG, and removes every DEBUG argument from
// argv, lowering argc accordingly.
void InitDebugLevel(int& argc, char** argv);

// Prints the formatted message on standard error when `level` is at most
// DebugLevel. Always returns 0.
short trace(short level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The source file's base name, for the trace prefix.
constexpr const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/') base = p + 1;
  }
  return base;
}

}  // namespace debug

// The trace statement: the "File: ..., Line: ...- " prefix at level 50, then the
// message at its own level; nothing at all (not even argument evaluation) while
// the debug level is negative.
#define TRACE(level, ...)                                                                       \
  do {                                                                                          \
    if (::debug::DebugLevel >= 0) {                                                             \
      ::debug::trace(50, "File: %-12.12s, Line: %4d- ", ::debug::BaseName(__FILE__), __LINE__); \
      ::debug::trace((level), __VA_ARGS__);                                                     \
    }                                                                                           \
  } while (0)
