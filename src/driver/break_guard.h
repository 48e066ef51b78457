// The handler that answers Ctrl-C and Ctrl-Break instead of letting them end
// the run.
#pragma once

#include "settings/run_settings.h"

namespace driver {

// The signal handler for both break signals.
void BreakGuard(int signal);

// Copies BlankLine of `run` where the handler reads it (the presentation
// keeps it up to date with the terminal's width afterwards). The handler's
// count, the texts and end request of platform/break_shared.h and the
// terminal state of the platform layer are the only state shared with signal
// handlers, and the only process-wide state.
void PublishBreakGuardTexts(const settings::RunSettings& run);

}  // namespace driver
