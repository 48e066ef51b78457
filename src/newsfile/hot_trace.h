// A trace statement for the paths taken once per line or per item. Its output
// is exactly that of TRACE at every debug level (the prefix needs level 50,
// which no message level exceeds), but a message that cannot print costs one
// comparison instead of two calls of the print routine.
#pragma once

#include "debug/trace.h"

#define HOT_TRACE(level, ...)                                      \
  do {                                                             \
    if (::debug::DebugLevel >= (level)) TRACE(level, __VA_ARGS__); \
  } while (0)
