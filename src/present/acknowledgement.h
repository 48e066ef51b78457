// The acknowledgement dialogue: an item that needs one is done with only when
// the user has typed one of its accepted responses.
#pragma once

#include <string>
#include <vector>

#include "settings/run_settings.h"

namespace present {

// The sorted table of accepted responses for one dialogue: the universal
// response (when it is set) and every piece of the comma-separated `responses`,
// all upper-cased by base::UpperInLocale. "A,,B" gives A, the empty response
// and B; a leading comma gives an empty first response, a trailing comma adds
// nothing.
std::vector<std::string> BuildResponseTable(const std::string& responses,
                                            const std::string& universal);

// Shows the accepted responses, then prompts on one row until a typed line
// matches one of them exactly, letter case aside (both sides go through
// base::UpperInLocale). Leaves the cursor behind the accepted response. False
// when keyboard input ended first.
bool GetAcknowledgement(const std::string& prompt, const std::string& responses,
                        const settings::RunSettings& run);

}  // namespace present
