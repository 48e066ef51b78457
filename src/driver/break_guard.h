// The handler that answers Ctrl-C and Ctrl-Break instead of letting them end
// the run.
#pragma once

namespace driver {

// The signal handler for both break signals.
void BreakGuard(int signal);

// Copies PromptLine and BlankLine where the handler reads them; called whenever
// either setting changes, with the break signals held back meanwhile.
void PublishBreakGuardTexts();

}  // namespace driver
