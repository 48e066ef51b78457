// Which response the preview types at a dialogue, and which responses can be
// typed at all.
#include "admin/responses.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "present/acknowledgement.h"

namespace {

TEST(Responses, TheResponseTypedAtADialogue) {
  struct Case {
    std::string Listed;
    std::string Universal;
    std::optional<std::string> Want;
  };
  const Case cases[] = {
      {"Yes,Y,Sure", "KELPO", "Yes"},     // the first listed, as written
      {"Yes it is,No", "", "Yes it is"},  // blanks belong to a response
      {"\xC3\xA4,Ok", "KELPO", "Ok"},     // the first that can be typed
      {"\x01", "KELPO", "KELPO"},         // else the universal response
      {"", "KELPO", "KELPO"},
      {"A,,B", "", "A"},
      {",", "", ""},                   // only Enter alone is accepted
      {"\xC3\xA4", "", std::nullopt},  // nothing can answer it
      {"", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        admin::ResponseToType(c.Listed, present::BuildResponseTable(c.Listed, c.Universal), false),
        c.Want)
        << c.Listed;
  }
}

TEST(Responses, TypeableResponses) {
  struct Case {
    std::string Response;
    bool Ascii;  // can be typed in a locale that is no UTF-8 one
    bool Utf8;   // can be typed in a UTF-8 locale
  };
  const Case cases[] = {
      {"Yes, I have ~read~ it!", true, true},
      {"", true, true},
      {"caf\xC3\xA9", false, true},               // a printable character of two bytes
      {"\xE6\x97\xA5\xE6\x9C\xAC", false, true},  // wide characters
      {"tab\there", false, false},
      {"\x7F", false, false},
      {"caf\xE9", false, false},    // Latin-1, not UTF-8
      {"a\xC2\x85", false, false},  // a C1 control in UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(admin::CanBeTyped(c.Response, false), c.Ascii) << c.Response;
    EXPECT_EQ(admin::CanBeTyped(c.Response, true), c.Utf8) << c.Response;
  }
  EXPECT_FALSE(admin::HasTypeableResponse(present::BuildResponseTable(",,", ""), true));
  EXPECT_TRUE(admin::HasTypeableResponse(present::BuildResponseTable(",x", ""), false));
  // In a UTF-8 locale the preview types a response of such characters too.
  EXPECT_EQ(
      admin::ResponseToType("J\xC3\xA4,Ok", present::BuildResponseTable("J\xC3\xA4,Ok", ""), true),
      "J\xC3\xA4");
}

}  // namespace
