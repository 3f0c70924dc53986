#include "ui/StartRoom.h"

#include <malloc.h>

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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

void PrepareForShortMemory() {
#if defined(M_ARENA_MAX)
  // glibc gives every thread that allocates an arena of its own, reserving 64 MiB of address
  // space each: a load on eight threads took half a gigabyte before it read a byte, and the
  // threads tried here, which allocate as they end, took a quarter. One arena serves all; the
  // load's threads allocate little, in big blocks. Unless the user chose.
  if (std::getenv("MALLOC_ARENA_MAX") == nullptr) mallopt(M_ARENA_MAX, 1);
#endif
#if defined(M_MMAP_THRESHOLD)
  // A fixed threshold: glibc raises it to the size of each mapped block given back, after
  // which blocks of a few MiB (a sort's order of a million rows) come from the heap and stay
  // resident once freed, raising the peak of every step after. Unless the user chose.
  if (std::getenv("MALLOC_MMAP_THRESHOLD_") == nullptr) mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

std::string WhyNoRoomToStart() {
  PrepareForShortMemory();
  if (const int error = TryThreads(kToolkitThreads); error != 0)
    return std::string("its threads cannot be started: ") + std::strerror(error);
  if (!MemoryReserve().Take() || !AddressSpaceFor(kToolkitRoom))
    return std::string("no room in memory: ") + std::strerror(ENOMEM);
  return {};
}

}  // namespace ui
