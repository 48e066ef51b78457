// The run sequence: the whole life of one run, from the arguments to the exit code.
#pragma once

namespace driver {

// Runs the program; never returns.
[[noreturn]] void Run(int argc, char** argv);

// Installs the break guard for Ctrl-Break and then Ctrl-C with `install`; when
// an installation fails, reports it and ends the process with exit code 3.
void InstallBreakGuard(int (*install)(int signal, void (*handler)(int)));

}  // namespace driver
