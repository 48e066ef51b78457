// Minimal process services; to be replaced by the full implementation.
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
unsigned char GetMachineMode() { return 1; }
int SetSigHandler(int signal, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGINT);
  sigaddset(&sa.sa_mask, SIGQUIT);
  sa.sa_flags = SA_RESTART;
  return sigaction(signal == kSigCtrlC ? SIGINT : SIGQUIT, &sa, nullptr) == 0 ? 0 : -1;
}
void Exit(int code) {
  std::fflush(stdout);
  std::exit(code);
}
void InstallTerminationHandlers() {}
void SignalSafeWrite(const char* text) {
  if (::write(1, text, std::strlen(text)) < 0) return;
}
void SignalSafeWaitKey() {
  char c;
  if (::read(0, &c, 1) < 0) return;
}
void SignalSafeExit(int code) { _exit(code); }
}  // namespace platform
