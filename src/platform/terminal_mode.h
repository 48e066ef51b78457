// The settings of the terminal on standard input: saved once at start, the key
// mode (single keys, no echo, signals kept, no suspend character) entered when
// keys are first needed, and the saved settings put back on every way out of
// the process.
#pragma once

namespace platform::terminal {

// Reads and keeps the settings of standard input when it is a terminal, and
// prepares the key mode. Later calls do nothing. Called on the main flow before
// any signal handler that restores the terminal is installed.
void SaveSettings();

// True when standard input is a terminal whose settings were saved.
bool IsTerminal();

// The terminal's erase character (the byte its Backspace key sends), or -1.
int EraseByte();
// The terminal's line-kill (VKILL, usually Ctrl-U) and word-erase (VWERASE,
// usually Ctrl-W) characters, or -1.
int KillByte();
int WordEraseByte();

// Puts the terminal into key mode unless it is there already. Async-signal-safe
// (only tcsetattr), so the break guard's key wait may call it too.
void EnterKeyMode();

// Puts the saved settings back if key mode was entered. Async-signal-safe.
void Restore();

// For a stop (Ctrl-Z): puts the saved settings back and remembers that key
// mode is to return. Async-signal-safe.
void Suspend();

// After a stop: key mode again if it was on before. Async-signal-safe.
void Resume();

}  // namespace platform::terminal
