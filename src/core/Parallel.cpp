#include "core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace core {

namespace {
std::atomic<int> forcedParts{0};
std::atomic<bool> oneThread{false};
}  // namespace

int PartsFor(std::size_t items, std::size_t minPerPart) {
  if (const int forced = forcedParts.load(std::memory_order_relaxed); forced > 0) return forced;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t byWork = minPerPart == 0 ? items : items / minPerPart;
  return static_cast<int>(
      std::max<std::size_t>(1, std::min({byWork, std::size_t{cores}, std::size_t{kMaxParts}})));
}

void RunParts(int parts, const std::function<void(int part)>& part) {
  if (parts <= 1) {
    part(0);
    return;
  }
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
  auto run = [&](int k) {
    try {
      part(k);
    } catch (...) {
      failures[static_cast<std::size_t>(k)] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(parts - 1));
  if (!oneThread.load(std::memory_order_relaxed)) {
    try {
      for (int k = 1; k < parts; ++k) threads.emplace_back(run, k);
    } catch (...) {
    }
  }
  // The parts that got no thread (none to be had) run here, one after another.
  for (int k = static_cast<int>(threads.size()) + 1; k < parts; ++k) run(k);
  run(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

namespace testing {
void SetParts(int parts) { forcedParts.store(parts, std::memory_order_relaxed); }
void RunPartsOnOneThread(bool on) { oneThread.store(on, std::memory_order_relaxed); }
bool PartsRunOnOneThread() { return oneThread.load(std::memory_order_relaxed); }
}  // namespace testing

}  // namespace core
