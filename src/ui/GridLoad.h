#pragma once
// A grid's rows loaded on a thread of its own (TStringGrid::LoadRows), so that the window is up
// while a big file is read: the job fills a store of its own, which the grid takes whole once
// the job has ended.
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "core/CellStore.h"

namespace ui {

class TGridLoad {
 public:
  using Job = std::function<void(core::CellStore& rows)>;
  // Makes a thread of its own for job on rows, which starts it at Go; ended runs on that
  // thread once the job has returned or thrown.
  TGridLoad(Job job, core::CellStore rows, std::function<void()> ended);
  ~TGridLoad();  // waits for the job, if it started
  TGridLoad(const TGridLoad&) = delete;
  TGridLoad& operator=(const TGridLoad&) = delete;

  // Lets the job start (again and again: nothing more).
  void Go();
  // How long since Go.
  std::chrono::steady_clock::duration Elapsed() const;
  // Lets the job start if it has not, waits for it, and hands over its rows and what it threw
  // (nullptr when nothing).
  core::CellStore Take(std::exception_ptr& failure);

 private:
  Job job_;
  core::CellStore rows_;
  std::exception_ptr failure_;
  mutable std::mutex mutex_;
  std::condition_variable go_;
  bool started_ = false;
  bool cancelled_ = false;
  std::chrono::steady_clock::time_point startedAt_;
  std::thread thread_;
};

// How long after a background load is set up it starts even if the grid has not painted yet:
// a window started minimised, or one a window manager never maps, gets its table all the same.
// Long enough that a window that is shown has painted by then (40 to 85 ms, rarely over 150 on
// a busy machine), so that the load's threads do not hold up its first paint.
std::chrono::milliseconds LoadStartFallback();

namespace testing {
// Makes LoadStartFallback answer delay; zero restores the normal delay.
void SetLoadStartFallback(std::chrono::milliseconds delay);
// While held, every load's job waits before it starts, so that a test can act on the window
// during a load; letting go starts the jobs that wait.
void HoldGridLoads(bool hold);
}  // namespace testing

}  // namespace ui
