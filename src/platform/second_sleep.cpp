// The enforced page wait. It sleeps to just past the next whole second of the
// real-time clock, checks the seconds clock, and repeats; the monotonic clock
// caps the whole wait at two seconds.
#include "platform/second_sleep.h"

#include <time.h>

namespace platform {

namespace {

constexpr long kBillion = 1'000'000'000L;
// Slept beyond the second boundary, so that the coarse clock behind time()
// has moved on when it is read again.
constexpr long kPastBoundary = 1'000'000L;

long long Nanos(const struct timespec& t) {
  return static_cast<long long>(t.tv_sec) * kBillion + t.tv_nsec;
}

long SystemSeconds() {
  return static_cast<long>(::time(nullptr));
}

struct timespec Read(clockid_t id) {
  struct timespec t {};
  ::clock_gettime(id, &t);
  return t;
}

struct timespec SystemRealtime() {
  return Read(CLOCK_REALTIME);
}
struct timespec SystemMonotonic() {
  return Read(CLOCK_MONOTONIC);
}

void SystemSleep(const struct timespec& d) {
  // An early return (a signal) is fine: the caller reads the clocks again.
  ::nanosleep(&d, nullptr);
}

}  // namespace

void SleepUntilSecondWith(long second, const SleepClock& clock) {
  const long long end = Nanos(clock.Monotonic()) + kMaxSleepNanoseconds;
  while (clock.Seconds() < second) {
    long long left = end - Nanos(clock.Monotonic());
    if (left <= 0) return;
    struct timespec now = clock.Realtime();
    long long step = kBillion - now.tv_nsec + kPastBoundary;
    // The real-time clock may already read the target while the seconds clock
    // lags behind it; then only a short step is needed.
    if (now.tv_sec >= second) step = kPastBoundary;
    if (step > left) step = left;
    struct timespec d {
      static_cast<time_t>(step / kBillion), static_cast<long>(step % kBillion)
    };
    clock.Sleep(d);
  }
}

const SleepClock& SystemSleepClock() {
  static const SleepClock clock{SystemSeconds, SystemRealtime, SystemMonotonic, SystemSleep};
  return clock;
}

}  // namespace platform
