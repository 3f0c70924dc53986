#include "core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace core {

namespace {

std::atomic<int> forcedParts{0};
std::atomic<bool> oneThread{false};

// One call's parts, shared with the threads that help with it: a thread that wakes late finds
// every part taken and lets go of it.
struct Batch {
  const std::function<void(int)>* part;
  int parts;
  std::atomic<int> next{0};
  std::atomic<int> ended{0};
  std::vector<std::exception_ptr> failures;
};

thread_local bool insidePart = false;

class Pool {
 public:
  void Run(int parts, const std::function<void(int)>& part) {
    std::unique_lock<std::mutex> one(running_);  // one call at a time
    Start(parts - 1);
    auto batch = std::make_shared<Batch>();
    batch->part = &part;
    batch->parts = parts;
    batch->failures.resize(static_cast<std::size_t>(parts));
    {
      const std::lock_guard<std::mutex> lock(m_);
      batch_ = batch;
    }
    wake_.notify_all();
    Work(*batch);
    {
      std::unique_lock<std::mutex> lock(m_);
      done_.wait(lock, [&] { return batch->ended.load() == parts; });
      batch_.reset();
    }
    for (const std::exception_ptr& failure : batch->failures)
      if (failure) std::rethrow_exception(failure);
  }

 private:
  // Starts threads until there are wanted (at most the cores less this one); stops trying at
  // the first that cannot be started.
  void Start(int wanted) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    wanted = std::min({wanted, cores - 1, kMaxParts - 1});
    while (!failed_ && static_cast<int>(threads_.size()) < wanted) {
      try {
        threads_.emplace_back([this] { Serve(); });
        threads_.back().detach();  // they wait for work until the process ends
      } catch (...) {
        failed_ = true;
      }
    }
  }

  void Serve() {
    std::shared_ptr<Batch> seen;
    for (;;) {
      std::shared_ptr<Batch> batch;
      {
        std::unique_lock<std::mutex> lock(m_);
        wake_.wait(lock, [&] { return batch_ && batch_ != seen; });
        batch = batch_;
      }
      seen = batch;
      Work(*batch);
    }
  }

  void Work(Batch& batch) {
    insidePart = true;
    for (int k; (k = batch.next.fetch_add(1)) < batch.parts;) {
      try {
        (*batch.part)(k);
      } catch (...) {
        batch.failures[static_cast<std::size_t>(k)] = std::current_exception();
      }
      if (batch.ended.fetch_add(1) + 1 == batch.parts) {
        const std::lock_guard<std::mutex> lock(m_);
        done_.notify_all();
      }
    }
    insidePart = false;
  }

  std::mutex running_;
  std::mutex m_;
  std::condition_variable wake_, done_;
  std::shared_ptr<Batch> batch_;
  std::vector<std::thread> threads_;
  bool failed_ = false;
};

}  // namespace

int PartsFor(std::size_t items, std::size_t minPerPart) {
  if (const int forced = forcedParts.load(std::memory_order_relaxed); forced > 0) return forced;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t byWork = minPerPart == 0 ? items : items / minPerPart;
  return static_cast<int>(
      std::max<std::size_t>(1, std::min({byWork, std::size_t{cores}, std::size_t{kMaxParts}})));
}

void RunParts(int parts, const std::function<void(int part)>& part) {
  if (parts <= 1 || insidePart || oneThread.load(std::memory_order_relaxed)) {
    std::exception_ptr first;
    for (int k = 0; k < parts; ++k) {
      try {
        part(k);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    if (first) std::rethrow_exception(first);
    return;
  }
  static Pool* const pool = new Pool;  // never destroyed: its threads wait to the end
  pool->Run(parts, part);
}

namespace testing {
void SetParts(int parts) { forcedParts.store(parts, std::memory_order_relaxed); }
void RunPartsOnOneThread(bool on) { oneThread.store(on, std::memory_order_relaxed); }
}  // namespace testing

}  // namespace core
