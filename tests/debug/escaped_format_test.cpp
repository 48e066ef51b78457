// Escaping of the text that logged messages carry: control bytes inside %s
// values become "\xNN", the format's own text stays, and every other conversion
// comes out exactly as printf would write it.
#include "debug/escaped_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/format.h"

namespace {

TEST(EscapeControlBytes, ControlBytesAndDeleteBecomeHexEscapes) {
  struct Case {
    std::string In, Want;
  } cases[] = {
      {"", ""},
      {"plain text, 100% printable ~", "plain text, 100% printable ~"},
      {"line\nbreak", "line\\x0abreak"},
      {"\r\t\f\v\b\a", "\\x0d\\x09\\x0c\\x0b\\x08\\x07"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {std::string("nul\0inside", 10), "nul\\x00inside"},
      {"\x1f \x7f\x7e", "\\x1f \\x7f~"},                 // 31 and 127; 32 and 126 stay
      {"caf\xc3\xa9 \x80\xff", "caf\xc3\xa9 \x80\xff"},  // bytes above 127 stay
      {"\\x0a already", "\\x0a already"},                // backslashes are not doubled
  };
  for (const Case& c : cases) {
    EXPECT_EQ(debug::EscapeControlBytes(c.In), c.Want) << c.Want;
  }
}

TEST(FormatEscaped, OnlyTheStringValuesAreEscaped) {
  EXPECT_EQ(debug::FormatEscaped(
                "Error in line '%s' for user '%s': Expected an Composite ID/CRC16, and Count\n",
                "12\n\n\nTime = forged", "bob\x1b[31m"),
            "Error in line '12\\x0a\\x0a\\x0aTime = forged' for user 'bob\\x1b[31m': Expected an "
            "Composite ID/CRC16, and Count\n");
  // Widths and precisions apply to the escaped text; a precision may cut an
  // escape short, which leaves it harmless all the same.
  EXPECT_EQ(debug::FormatEscaped("[%-8s][%8s][%.5s]", "a\tb", "\n", "\x01\x02"),
            "[a\\x09b  ][    \\x0a][\\x01\\]");
  EXPECT_EQ(debug::FormatEscaped("[%*s|%-*.*s]", 6, "\n", 7, 4, "x\ry"), "[  \\x0a|x\\x0   ]");
}

// Every conversion but %s must come out as printf writes it: each format is
// given to both with the same arguments.
#define EXPECT_AS_PRINTF(...) \
  EXPECT_EQ(debug::FormatEscaped(__VA_ARGS__), base::Format(__VA_ARGS__)) << #__VA_ARGS__

TEST(FormatEscaped, OtherConversionsAreWrittenAsPrintfWritesThem) {
  EXPECT_AS_PRINTF("File: %-12.12s, Line: %4d- ", "reader.cpp", 42);
  EXPECT_AS_PRINTF("Adding CID %lu , at position %d\n", 4294967295ul, -7);
  EXPECT_AS_PRINTF("%10lu %6hd|%hhu|%hd", 1234567ul, static_cast<short>(-70), 300, 70000);
  EXPECT_AS_PRINTF("%lld %llu %jd %zu %td", -9000000000ll, 18000000000000000000ull,
                   std::intmax_t{-5}, std::size_t{77}, std::ptrdiff_t{-3});
  EXPECT_AS_PRINTF("%x %X %#o %08x %-6x|", 255u, 3054u, 8u, 0xbeefu, 10u);
  EXPECT_AS_PRINTF("%c%c%5c|%-3c|", 'o', 'k', 'x', 'y');
  EXPECT_AS_PRINTF("%.3f %e %10.2g %G %a %Lf", 3.14159, 1e-9, 12345.678, 0.0001, 1.0, 2.5L);
  EXPECT_AS_PRINTF("%+d % d %05d %-5d|%*d|%-*d|%.*d", 5, 5, -42, 7, 4, 1, 4, 2, 3, 9);
  EXPECT_AS_PRINTF("100%% of %d%%, no conversions at all\n", 3);
  EXPECT_AS_PRINTF("%p", static_cast<void*>(nullptr));
}

}  // namespace
