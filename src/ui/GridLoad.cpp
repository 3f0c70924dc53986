#include "ui/GridLoad.h"

#include <utility>

namespace ui {

namespace {

std::mutex holdMutex;
std::condition_variable holdChanged;
bool held = false;

void WaitWhileHeld() {
  std::unique_lock<std::mutex> lock(holdMutex);
  holdChanged.wait(lock, [] { return !held; });
}

}  // namespace

TGridLoad::TGridLoad(Job job, core::CellStore rows, std::function<void()> ended)
    : job_(std::move(job)), rows_(std::move(rows)), started_(std::chrono::steady_clock::now()) {
  thread_ = std::thread([this, ended = std::move(ended)] {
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
  if (thread_.joinable()) thread_.join();
}

core::CellStore TGridLoad::Take(std::exception_ptr& failure) {
  if (thread_.joinable()) thread_.join();
  failure = failure_;
  return std::move(rows_);
}

namespace testing {

void HoldGridLoads(bool hold) {
  {
    const std::lock_guard<std::mutex> lock(holdMutex);
    held = hold;
  }
  holdChanged.notify_all();
}

}  // namespace testing

}  // namespace ui
