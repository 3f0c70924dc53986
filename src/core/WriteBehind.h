#pragma once
// A write handed to a thread of its own, so that the caller fills its next buffer while the
// disk takes the last one: the direct writes of a big save (see TextFile.cpp), which wait for
// the disk, then cost no more than the page cache's would. One write at a time.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "core/ContentHash.h"

namespace core {

class WriteBehind {
 public:
  WriteBehind() = default;
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  ~WriteBehind();  // waits for the write under way

  // Starts writing n bytes from bytes to fd, all of them (through sys::Write), first adding
  // them to *hash where given; the bytes and the hash stay untouched until Wait. A write
  // refused as direct (EINVAL) is made again through the page cache, which stays so for fd
  // (FellBack).
  void Start(int fd, const char* bytes, std::size_t n, ContentHash* hash);
  // Waits for the write started last: 0, or the errno value it failed with. Never throws.
  int Wait() noexcept;
  bool FellBack() const { return fellBack_; }

 private:
  void Run();

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;  // a write is under way
  bool quit_ = false;
  int fd_ = -1;
  const char* bytes_ = nullptr;
  std::size_t n_ = 0;
  ContentHash* hash_ = nullptr;
  int error_ = 0;
  bool fellBack_ = false;  // read only between Wait and Start
};

namespace testing {
// true: every save goes past the page cache from its first whole buffer on, however fast the
// page cache is, so that tests reach the direct writes with small files.
void SetAlwaysDirect(bool always);
bool AlwaysDirect();
}  // namespace testing

}  // namespace core
