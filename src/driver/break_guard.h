// The handler that answers Ctrl-C and Ctrl-Break instead of letting them end
// the run.
#pragma once

#include "settings/run_settings.h"

namespace driver {

// The signal handler for both break signals.
void BreakGuard(int signal);

// Copies PromptLine and BlankLine of `run` where the handler reads them; called
// whenever either setting changes, with the break signals held back meanwhile.
// These copies, the handler's count and the terminal state of the platform
// layer are the only state shared with signal handlers, and the only
// process-wide state.
void PublishBreakGuardTexts(const settings::RunSettings& run);

}  // namespace driver
