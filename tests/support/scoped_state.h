// Process settings that a test changes for its own duration and puts back:
// the locale's character type and the file-size limit.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <clocale>
#include <string>

namespace testing_support {

// Sets LC_CTYPE to `name` for one test; Ok tells whether the machine has it.
struct ScopedLocale {
  std::string Previous;
  bool Ok;
  explicit ScopedLocale(const char* name)
      : Previous(std::setlocale(LC_CTYPE, nullptr)),
        Ok(std::setlocale(LC_CTYPE, name) != nullptr) {}
  ~ScopedLocale() { std::setlocale(LC_CTYPE, Previous.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
};

// Lowers the file-size limit of this process to `bytes`, with SIGXFSZ
// ignored, so that a write beyond it fails with EFBIG instead of ending the
// process; Ok tells whether the limit was set. Both come back at the end of
// the scope, or earlier with Restore().
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous_);
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    struct rlimit small = saved_;
    small.rlim_cur = bytes;
    Ok = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~ScopedFileSizeLimit() { Restore(); }
  void Restore() {
    if (restored_) return;
    restored_ = true;
    if (Ok) ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::sigaction(SIGXFSZ, &previous_, nullptr);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  bool Ok = false;

 private:
  struct rlimit saved_ = {};
  struct sigaction previous_ = {};
  bool restored_ = false;
};

}  // namespace testing_support
