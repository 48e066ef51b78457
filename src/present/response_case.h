// The one way responses are upper-cased, for the typed response, the accepted
// responses and the list shown to the user alike, so that the comparison
// ignores letter case the same way on both sides.
#pragma once

#include <string>
#include <string_view>

namespace present {

// ASCII a to z become A to Z, as they always did, whatever the locale says
// (towupper would turn i into a dotted capital in a Turkish locale); every
// other character valid in the locale goes through towupper; bytes that are
// not valid in the locale stay as they are.
std::string UpperResponseText(std::string_view text);

}  // namespace present
