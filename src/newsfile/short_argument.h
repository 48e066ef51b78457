// The 16-bit signed argument of #ID and #COUNT, shared by the builder and the
// reading loop that decides simple items as it reads them.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/text.h"

namespace newsfile {

// Reads the argument as "%d" would: white space skipped, one optional sign,
// at least one digit; anything after the number is ignored. The magnitude
// stops growing far outside the 16-bit range, so that any number of digits is
// safe. False (and `out` untouched) without a digit or outside -32768..32767.
inline bool ReadShortArgument(std::string_view argument, short& out) {
  // The usual form first, a blank and one to five digits, without a branch
  // per digit.
  std::size_t n = argument.size();
  if (n >= 2 && n <= 6 && argument[0] == ' ') {
    unsigned value = 0;
    bool digits = true;
    for (std::size_t i = 1; i < n; ++i) {
      unsigned digit = static_cast<unsigned char>(argument[i]) - static_cast<unsigned>('0');
      digits &= digit <= 9;
      value = value * 10 + digit;
    }
    if (digits) {
      if (value > 32767) return false;
      out = static_cast<short>(value);
      return true;
    }
  }
  const char* p = argument.data();
  const char* end = p + argument.size();
  while (p < end && base::IsSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* first = p;
  long magnitude = 0;
  for (; p < end && static_cast<unsigned char>(*p - '0') <= 9; ++p) {
    if (magnitude < 1000000L) magnitude = magnitude * 10 + (*p - '0');
  }
  if (p == first) return false;
  long value = negative ? -magnitude : magnitude;
  if (value < -32768 || value > 32767) return false;
  out = static_cast<short>(value);
  return true;
}

}  // namespace newsfile
