// Upper-casing of responses: ASCII letters always the same way, other letters
// by the locale, bytes the locale does not know left alone.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "base/text.h"
#include "support/scoped_state.h"

namespace {

using testing_support::ScopedLocale;

struct Case {
  const char* Name;
  std::string Text;
  std::string Want;
};

TEST(UpperInLocale, InAUtf8Locale) {
  ScopedLocale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Ok);
  const std::vector<Case> cases = {
      {"ascii", "Yes it is,y", "YES IT IS,Y"},
      {"punctuation and digits stay", "a-1,b_2!", "A-1,B_2!"},
      {"two-byte letters", "J\xc3\xa4rvi \xc3\xb8", "J\xc3\x84RVI \xc3\x98"},  // Järvi ø
      {"greek", "\xce\xb1\xce\xb2", "\xce\x91\xce\x92"},                       // αβ
      {"no upper case of its own",
       "stra\xc3\x9f"
       "e",
       "STRA\xc3\x9f"
       "E"},  // ß
      {"already upper case", "\xc3\x84", "\xc3\x84"},
      {"invalid bytes stay", "a\xff\xc3", "A\xff\xc3"},
      {"wide characters stay", "\xe6\x97\xa5", "\xe6\x97\xa5"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::UpperInLocale(c.Text), c.Want) << c.Name;
}

TEST(UpperInLocale, InTheCLocaleOnlyAsciiLettersChange) {
  ScopedLocale c("C");
  ASSERT_TRUE(c.Ok);
  EXPECT_EQ(base::UpperInLocale("j\xc3\xa4 caf\xe9"), "J\xc3\xa4 CAF\xe9");
}

}  // namespace
