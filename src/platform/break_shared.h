// What the break guard's signal handler shares with the main flow: the texts
// it writes over the current screen row, and its request to end the run. The
// main flow changes the texts only with the break signals held back, so that
// the handler never sees half of a change; the handler only reads them.
#pragma once

#include <string_view>

namespace platform {

// The blanks that erase a screen row (one less than the screen's columns);
// empty until the run has built them.
void SetBreakBlankLine(std::string_view blanks);

// The row as it is on the screen, for the handler to draw again after its
// message: the prompt that is showing (empty when none is) and the characters
// typed after it. A new prompt clears the typed characters.
void SetBreakPrompt(std::string_view prompt);
void SetBreakTyped(std::string_view typed);
// No prompt is showing any more.
void ClearBreakRow();

// For the handler: the texts as NUL-terminated strings.
const char* BreakBlankLine();
const char* BreakPrompt();
const char* BreakTyped();

// The run's ending after the last break message: the handler asks for it, and
// the main flow carries it out at the key wait or sleep the handler
// interrupted (or at its next one), where writing the error log is safe.
// `action` does not return; without one the handler ends the process itself.
void SetBreakEndAction(void (*action)());
// Async-signal-safe.
void RequestBreakEnd();
bool BreakEndRequested();
// Runs the end action when the end was asked for; otherwise returns.
void EndIfRequested();

}  // namespace platform
