/*
 * Runs one job on a thread that is made at once but sleeps until Go, Take or the destructor sets
 * started_ under mutex_. The job's thread alone touches rows_ and failure_ until Take has joined
 * it, so neither needs the lock. A second, global gate lets tests hold released jobs back.
 */
#include "ui/GridLoad.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace ui {

namespace {

std::mutex holdMutex;
std::condition_variable holdChanged;
bool held = false;

constexpr std::chrono::milliseconds kLoadStartFallback{300};
std::atomic<std::int64_t> fallbackMs{0};  // a test's delay, or 0

void WaitWhileHeld() {
  std::unique_lock<std::mutex> lock(holdMutex);
  holdChanged.wait(lock, [] { return !held; });
}

}  // namespace

TGridLoad::TGridLoad(Job job, core::CellStore rows, std::function<void()> ended)
    : job_(std::move(job)), rows_(std::move(rows)) {
  thread_ = std::thread([this, ended = std::move(ended)] {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      go_.wait(lock, [this] { return started_; });
      // Cancelled before its start: neither the job nor ended runs.
      if (cancelled_) return;
    }
    // Waits with mutex_ released, so Go and Elapsed don't block during a hold.
    WaitWhileHeld();
    try {
      job_(rows_);
    } catch (...) {
      failure_ = std::current_exception();
    }
    job_ = nullptr;  // what the job holds (the open file) goes with it
    ended();
  });
}

TGridLoad::~TGridLoad() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A job already started leaves this false and runs to its end before the join returns.
    cancelled_ = !started_;  // a job not started yet is not started at all
    started_ = true;
  }
  go_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void TGridLoad::Go() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (started_) return;
    started_ = true;
    startedAt_ = std::chrono::steady_clock::now();
  }
  go_.notify_one();
}

std::chrono::steady_clock::duration TGridLoad::Elapsed() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Zero before Go, as startedAt_ is not set yet.
  return started_ ? std::chrono::steady_clock::now() - startedAt_
                  : std::chrono::steady_clock::duration{};
}

core::CellStore TGridLoad::Take(std::exception_ptr& failure) {
  Go();
  if (thread_.joinable()) thread_.join();
  failure = failure_;
  return std::move(rows_);
}

std::chrono::milliseconds LoadStartFallback() {
  const std::int64_t ms = fallbackMs.load();
  // A delay of 50 gives 50 ms; zero or less gives 300.
  return ms > 0 ? std::chrono::milliseconds(ms) : kLoadStartFallback;
}

namespace testing {

void SetLoadStartFallback(std::chrono::milliseconds delay) { fallbackMs = delay.count(); }

void HoldGridLoads(bool hold) {
  {
    const std::lock_guard<std::mutex> lock(holdMutex);
    held = hold;
  }
  holdChanged.notify_all();
}

}  // namespace testing

}  // namespace ui
