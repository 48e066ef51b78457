// The second thread on POSIX threads.
#include "platform/background.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform {

namespace {

static_assert(sizeof(pthread_t) <= sizeof(std::uint64_t), "a thread handle fits the field");

// The sanitizers' instrumentation needs several times the stack of the plain build.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStackFactor = 16;
#else
constexpr std::size_t kStackFactor = 1;
#endif

// The thread's entry point in the form pthread_create calls.
void* RunWork(void* started) {
  BackgroundThread& thread = *static_cast<BackgroundThread*>(started);
  thread.Work(thread.Context);
  return nullptr;
}

}  // namespace

bool StartBackground(BackgroundThread& thread, void (*work)(void*), void* context,
                     std::size_t stackBytes) {
  thread.Running = false;
  thread.Work = work;
  thread.Context = context;
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  std::size_t stack = std::max<std::size_t>(stackBytes * kStackFactor, PTHREAD_STACK_MIN);
  ::pthread_attr_setstacksize(&attributes, stack);
  // Not on the caller's processor: a new thread is often queued there, behind
  // a caller that keeps running, instead of on an idle one.
  cpu_set_t allowed;
  int here = ::sched_getcpu();
  if (here >= 0 && ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 &&
      CPU_ISSET(here, &allowed) && CPU_COUNT(&allowed) > 1) {
    CPU_CLR(here, &allowed);
    ::pthread_attr_setaffinity_np(&attributes, sizeof allowed, &allowed);
  }
  // A new thread starts with its creator's signal mask: every signal is
  // blocked around the creation, so that none is ever delivered to the new
  // thread, and the main thread's own mask is put back at once.
  sigset_t all, before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_t handle;
  int started = ::pthread_create(&handle, &attributes, RunWork, &thread);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::pthread_attr_destroy(&attributes);
  if (started != 0) return false;
  thread.Handle = 0;
  std::memcpy(&thread.Handle, &handle, sizeof handle);
  thread.Running = true;
  return true;
}

void JoinBackground(BackgroundThread& thread) {
  if (!thread.Running) return;
  pthread_t handle;
  std::memcpy(&handle, &thread.Handle, sizeof handle);
  ::pthread_join(handle, nullptr);
  thread.Running = false;
}

}  // namespace platform
