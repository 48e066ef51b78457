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
inline constexpr int kKeyKill = 21;       // Ctrl-U, the terminal's line-kill key
inline constexpr int kKeyWordErase = 23;  // Ctrl-W, the terminal's word-erase key

// Reads keys until Enter or until `maximum` characters are stored, echoing what
// it stores; Backspace takes the last character off, Escape and Ctrl-U all of
// them, Ctrl-W the last word, and every key that is not a printable character
// (32..126, and in a UTF-8 locale every printable character of several bytes,
// which counts as one) is refused with a beep. The line break is neither
// stored nor echoed. None when keyboard input ends before the line is finished
// (the acknowledgement can then never be given). The characters typed so far
// are kept where the break guard draws them again after the prompt.
std::optional<std::string> GetResponseLine(unsigned short maximum);

// Waits for one key press and discards it; a key without a character is taken
// whole, its scan code included. End of input counts as a key.
void WaitForKey();

// Writes `prompt` on the current row and waits for a key as WaitForKey does;
// while it waits, the break guard draws the prompt again after its message.
void WaitAtPrompt(const char* prompt);

}  // namespace present
