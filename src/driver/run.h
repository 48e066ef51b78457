// The run sequence: the whole life of one run, from the arguments to the exit code.
#pragma once

#include "base/calendar_date.h"
#include "settings/run_settings.h"

namespace driver {

// Runs the program and ends the process with the run's exit code: 0 for a
// normal run or help, 1 for a fatal condition, 3 when the break guard cannot
// be installed. The run's date is the local date when it starts.
[[noreturn]] void Run(int argc, char** argv);

// The same with the run's date given: for a test build's entry point, which
// sets the date that expiry and recurrence are decided against.
[[noreturn]] void Run(int argc, char** argv, const base::CalendarDate& today);

// Installs the break guard for Ctrl-Break and then Ctrl-C with `install`; when
// an installation fails, reports it and ends the process with exit code 3.
void InstallBreakGuard(int (*install)(int signal, void (*handler)(int)),
                       const settings::RunSettings& run);

}  // namespace driver
