// The #ID and #COUNT argument reader against strtoll, which reads a decimal
// the way "%d" does (white space, one sign, digits, the rest ignored): every
// string of up to six characters over blanks, signs, digits and other bytes,
// so that the quick form (a blank and up to five digits) and the general
// reading meet at every length.
#include "newsfile/short_argument.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

bool Reference(const std::string& text, short& out) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(start, &end, 10);
  if (end == start) return false;
  if (errno == ERANGE || value < -32768 || value > 32767) return false;
  out = static_cast<short>(value);
  return true;
}

TEST(ShortArgumentTest, ReadsAsStrtollDoesOnEveryShortString) {
  const char alphabet[] = {' ', '\t', '+', '-', '0', '3', '9', 'x'};
  for (int length = 0; length <= 6; ++length) {
    long combinations = 1;
    for (int i = 0; i < length; ++i) combinations *= 8;
    for (long c = 0; c < combinations; ++c) {
      std::string text;
      for (long k = c, i = 0; i < length; ++i, k /= 8) text += alphabet[k % 8];
      short want = 7, got = 7;
      bool wanted = Reference(text, want);
      ASSERT_EQ(newsfile::ReadShortArgument(text, got), wanted) << "'" << text << "'";
      ASSERT_EQ(got, want) << "'" << text << "'";
    }
  }
}

TEST(ShortArgumentTest, RangeAndLongNumbers) {
  for (const char* text : {" 32767", " 32768", " -32768", " -32769", " 99999", " 000000000032767",
                           " 00000000000032768", " 123456789012345678901234567890", " 1 2",
                           "\n 12", " 12x", " 0", "  00005"}) {
    short want = 7, got = 7;
    bool wanted = Reference(text, want);
    EXPECT_EQ(newsfile::ReadShortArgument(text, got), wanted) << "'" << text << "'";
    EXPECT_EQ(got, want) << "'" << text << "'";
  }
}

}  // namespace
