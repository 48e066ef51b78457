// Process services: machine mode, break signal handlers, the ends of the
// process and the async-signal-safe console calls the break guard may use.
#pragma once

#include <string>

namespace platform {

// 1 (protected mode) on Linux.
unsigned char GetMachineMode();

// Installs `handler` for the break signal `signal`: SIGINT (Ctrl-C) or SIGQUIT
// (Ctrl-\, the terminal's break key); any other signal is refused with -1.
// While the handler runs both break signals are held back, so that a break
// during the handler is delivered after it returns. Returns 0 on success.
int SetSigHandler(int signal, void (*handler)(int signal));

// Ends the process with `code` after flushing standard output and restoring the
// terminal settings.
[[noreturn]] void Exit(int code);

// Ignores SIGPIPE and SIGXFSZ (the failing write is reported instead), and
// installs for SIGTERM, SIGHUP and every other signal from outside whose
// default action ends the process (SIGUSR1, SIGALRM, the real-time signals...)
// a handler that removes the save's temporary file, restores the terminal
// settings and ends the process by that signal, without running anything else
// of the run. The handlers are put in place by EnsureTerminationHandlers, when
// first needed.
void InstallTerminationHandlers();

// Puts the handlers of InstallTerminationHandlers in place, once, if it was
// called; async-signal-safe. Called before the terminal enters key mode and
// before a file is named for removal, the two things the handlers undo.
void EnsureTerminationHandlers();

// Creates a new file from `pathTemplate` (ending in "XXXXXX", replaced in
// place as by mkostemp) and names it for removal by the termination
// handlers, with those signals held back meanwhile so that no moment is left in
// which the file exists unnamed. Returns the descriptor, or -1.
int CreateRemovableFile(char* pathTemplate);

// Names a file that the termination handlers remove before the process
// ends (a save's temporary file); nullptr names none. The text must stay valid
// until it is replaced or cleared.
void RemoveOnTermination(const char* path);

// Holds both break signals back until ReleaseBreakSignals, so that data the
// break guard reads can be changed without it seeing half of a change.
void HoldBreakSignals();
void ReleaseBreakSignals();

// The login name of the real user ID from the user database; empty when it
// has none.
std::string RealUserLoginName();

// Async-signal-safe calls for the break guard.
void SignalSafeWrite(const char* text);
// Waits for one key on standard input (putting the terminal into key mode if it
// is not yet) and discards it; returns at end of input.
void SignalSafeWaitKey();
// Restores the terminal settings and ends the process with `code` (_exit).
[[noreturn]] void SignalSafeExit(int code);

}  // namespace platform
