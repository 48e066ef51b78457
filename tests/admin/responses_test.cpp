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
    EXPECT_EQ(admin::ResponseToType(c.Listed, present::BuildResponseTable(c.Listed, c.Universal)),
              c.Want)
        << c.Listed;
  }
}

TEST(Responses, TypeableResponses) {
  EXPECT_TRUE(admin::CanBeTyped("Yes, I have ~read~ it!"));
  EXPECT_TRUE(admin::CanBeTyped(""));
  EXPECT_FALSE(admin::CanBeTyped("caf\xC3\xA9"));
  EXPECT_FALSE(admin::CanBeTyped("tab\there"));
  EXPECT_FALSE(admin::HasTypeableResponse(present::BuildResponseTable(",,", "")));
  EXPECT_FALSE(admin::HasTypeableResponse(present::BuildResponseTable("\x7F", "")));
  EXPECT_TRUE(admin::HasTypeableResponse(present::BuildResponseTable(",x", "")));
}

}  // namespace
