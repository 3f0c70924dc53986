#include "ui/StartRoom.h"

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/SystemCallsProgram.h"
#include "ui/MemoryReserve.h"

namespace ui {

namespace {

// The threads the toolkit starts at start-up: the display connection's reader, the two painting
// threads kept by the application object and the session bus's.
constexpr int kToolkitThreads = 4;

// Address space the toolkit's start takes beyond those threads and the reserve: its event
// loop, its platform, the windows' fonts.
constexpr std::size_t kToolkitRoom = std::size_t{8} << 20;

// Starts the threads all at once and ends them; 0, or why one could not be started. Their
// stacks stay with the C library, which hands them to the next threads started.
int TryThreads(int count) {
  std::mutex m;
  std::condition_variable changed;
  bool go = false;
  int error = 0;
  std::vector<std::thread> threads;
  try {
    threads.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      threads.emplace_back([&] {
        std::unique_lock<std::mutex> lock(m);
        changed.wait(lock, [&] { return go; });
      });
  } catch (const std::system_error& failure) {
    error = failure.code().value();
  } catch (...) {
    error = ENOMEM;
  }
  {
    const std::lock_guard<std::mutex> lock(m);
    go = true;
  }
  changed.notify_all();
  for (std::thread& t : threads) t.join();
  return error;
}

}  // namespace

void PrepareForShortMemory() { core::sys::TuneHeap(); }

std::string WhyNoRoomToStart() {
  PrepareForShortMemory();
  if (const int error = TryThreads(kToolkitThreads); error != 0)
    return std::string("its threads cannot be started: ") + std::strerror(error);
  if (!MemoryReserve().Take() || !AddressSpaceFor(kToolkitRoom))
    return std::string("no room in memory: ") + std::strerror(ENOMEM);
  return {};
}

}  // namespace ui
