// Work on a second thread of the process, for a program that is otherwise a
// single thread: a function is started with every signal blocked, so that
// the break keys and the termination signals stay with the main thread and
// its handlers, on a small stack of its own, and is joined when its result
// is wanted. Nothing else of the program knows about threads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// One started thread; it must stay in place until it is joined.
struct BackgroundThread {
  std::uint64_t Handle = 0;
  bool Running = false;  // started and not yet joined
  void (*Work)(void* context) = nullptr;
  void* Context = nullptr;
};

// Starts `work(context)` on a new thread with every signal blocked and a
// stack of `stackBytes` (at least the system's minimum). False when no thread
// could be started: the caller then does the work itself.
bool StartBackground(BackgroundThread& thread, void (*work)(void* context), void* context,
                     std::size_t stackBytes);

// Waits until the started function has returned; nothing when the thread is
// not running.
void JoinBackground(BackgroundThread& thread);

}  // namespace platform
