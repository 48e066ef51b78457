// Terminal settings of standard input. The saved and the key-mode settings are
// written once, before any handler that reads them is installed; the handlers
// then only call tcsetattr. Mode changes use TCSANOW, so that keys typed ahead
// are never flushed.
#include "platform/terminal_mode.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::terminal {

namespace {

struct termios Saved;
struct termios KeyMode;
int Erase = -1;
int Kill = -1;
int WordErase = -1;
bool SaveDone = false;
volatile sig_atomic_t HaveTerminal = 0;
volatile sig_atomic_t InKeyMode = 0;
volatile sig_atomic_t KeyModeSuspended = 0;

void RestoreAtExit() {
  Restore();
}

// A special character of the saved settings, -1 when it is disabled.
int Character(cc_t c) {
  return c == _POSIX_VDISABLE ? -1 : c;
}

}  // namespace

void SaveSettings() {
  if (SaveDone) return;
  SaveDone = true;
  std::atexit(RestoreAtExit);
  if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &Saved) != 0) return;
  KeyMode = Saved;
  // Single bytes as they arrive, without echo. ISIG stays on so that Ctrl-C and
  // Ctrl-\ still raise the break signals. Enter must arrive as 13, so carriage
  // returns are no longer turned into line feeds.
  KeyMode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL));
  // A break key must not throw away text on its way to the screen, nor keys
  // typed ahead: the break guard takes the next key like any other wait.
  KeyMode.c_lflag |= NOFLSH;
  // Ctrl-S and Ctrl-Q are keys like any other control key (refused with a
  // beep), not flow control that would freeze the screen mid-run.
  KeyMode.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
  KeyMode.c_cc[VMIN] = 1;
  KeyMode.c_cc[VTIME] = 0;
  // Ctrl-Z must not stop the run: in a login shell without job control nothing
  // would ever continue it. It arrives as a key (26) instead.
  KeyMode.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
  KeyMode.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  Erase = Character(Saved.c_cc[VERASE]);
  Kill = Character(Saved.c_cc[VKILL]);
  WordErase = Character(Saved.c_cc[VWERASE]);
  HaveTerminal = 1;
}

bool IsTerminal() {
  return HaveTerminal != 0;
}

int EraseByte() {
  return Erase;
}

int KillByte() {
  return Kill;
}

int WordEraseByte() {
  return WordErase;
}

void EnterKeyMode() {
  if (!HaveTerminal || InKeyMode) return;
  // Marked first: a termination signal between the two steps must still restore.
  InKeyMode = 1;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &KeyMode);
}

void Restore() {
  if (!HaveTerminal || !InKeyMode) return;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &Saved);
  InKeyMode = 0;
}

void Suspend() {
  if (!HaveTerminal || !InKeyMode) return;
  KeyModeSuspended = 1;
  Restore();
}

void Resume() {
  if (!HaveTerminal) return;
  // A shell may have changed the settings while the run was stopped, also when
  // the stop could not be seen (SIGSTOP): key mode is set again in both cases.
  if (KeyModeSuspended || InKeyMode) {
    KeyModeSuspended = 0;
    InKeyMode = 1;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &KeyMode);
  }
}

}  // namespace platform::terminal
