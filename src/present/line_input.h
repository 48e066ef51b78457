// Reading one typed line from the keyboard for the acknowledgement dialogue,
// with the program's own echo and editing.
#pragma once

#include <optional>
#include <string>

namespace present {

// Key codes the line input and the key waits act on.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
// First code of a key that has no character; its scan code follows.
inline constexpr int kKeyExtended0 = 0;
inline constexpr int kKeyExtended224 = 224;

// Reads keys until Enter or until `maximum` characters are stored, echoing what
// it stores; Backspace takes the last character off, Escape all of them, and
// every key that is not a printable character (32..126) is refused with a beep.
// The line break is neither stored nor echoed. None when keyboard input ends
// before the line is finished (the acknowledgement can then never be given).
std::optional<std::string> GetResponseLine(unsigned short maximum);

// Waits for one key press and discards it; a key without a character is taken
// whole, its scan code included. End of input counts as a key.
void WaitForKey();

}  // namespace present
