/*
 * Runs one write at a time on a background thread, created by the first Start and then reused.
 * Start stores the job under mutex_ and sets busy_; Run copies it, writes unlocked, stores the
 * error and clears busy_, which Wait and the destructor wait for. Call Wait before the next Start,
 * or the earlier write's end clears busy_ and the new job is lost.
 */
#include "core/WriteBehind.h"

#include <atomic>
#include <cerrno>

#include "core/SystemCalls.h"

namespace core {

namespace {
std::atomic<bool> alwaysDirect{false};
}  // namespace

void testing::SetAlwaysDirect(bool always) { alwaysDirect.store(always); }

bool testing::AlwaysDirect() { return alwaysDirect.load(std::memory_order_relaxed); }

WriteBehind::~WriteBehind() {
  if (!thread_.joinable()) return;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WriteBehind::Start(int fd, const char* bytes, std::size_t n, ContentHash* hash) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fd_ = fd;
    bytes_ = bytes;
    n_ = n;
    hash_ = hash;
    error_ = 0;
    busy_ = true;
  }
  // A new thread needs no wake-up: busy_ is already set, so Run's first wait passes at once.
  if (!thread_.joinable())
    thread_ = std::thread([this] { Run(); });
  else
    changed_.notify_all();
}

int WriteBehind::Wait() noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  const int e = error_;
  error_ = 0;
  return e;
}

void WriteBehind::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || quit_; });
    if (!busy_) return;  // quit
    const int fd = fd_;
    const char* p = bytes_;
    std::size_t n = n_;
    ContentHash* const hash = hash_;
    lock.unlock();
    if (hash) hash->Add(p, n);
    int error = 0;
    while (n > 0) {
      const ssize_t put = sys::Write(fd, p, n);
      // Retried once, with p and n unchanged; a later EINVAL is reported as the error.
      if (put < 0 && errno == EINVAL && !fellBack_) {
        fellBack_ = true;
        (void)sys::SetDirect(fd, false);
        continue;
      }
      if (put <= 0) {
        error = put == 0 ? ENOSPC : errno;
        break;
      }
      p += put;
      n -= static_cast<std::size_t>(put);
    }
    lock.lock();
    error_ = error;
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace core
