#ifndef _WIN32
#include "core/SystemCalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "core/FaultInjection.h"

namespace core {

namespace detail {
extern std::atomic<FaultHook> faultHook;
}  // namespace detail

namespace sys {

namespace {

int Injected(SysCall call) {
  const FaultHook hook = detail::faultHook.load(std::memory_order_relaxed);
  return hook ? hook(call) : 0;
}

}  // namespace

#define PROKAT_INJECT(call)           \
  if (const int e = Injected(call)) { \
    errno = e;                        \
    return -1;                        \
  }

int Open(const char* path, int flags, mode_t mode) {
  PROKAT_INJECT(SysCall::Open)
  int fd;
  do fd = ::open(path, flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t Read(int fd, char* buf, std::size_t n) {
  PROKAT_INJECT(SysCall::Read)
  ssize_t got;
  do got = ::read(fd, buf, n);
  while (got < 0 && errno == EINTR);
  return got;
}

ssize_t Pread(int fd, char* buf, std::size_t n, std::uint64_t offset) {
  PROKAT_INJECT(SysCall::Read)
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, buf + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

ssize_t Write(int fd, const char* buf, std::size_t n) {
  PROKAT_INJECT(SysCall::Write)
  ssize_t put;
  do put = ::write(fd, buf, n);
  while (put < 0 && errno == EINTR);
  return put;
}

int Fsync(int fd) {
  PROKAT_INJECT(SysCall::Fsync)
  int r;
  do r = ::fsync(fd);
  while (r < 0 && errno == EINTR);
  return r;
}

int Rename(const char* from, const char* to) {
  PROKAT_INJECT(SysCall::Rename)
  return ::rename(from, to);
}

int Link(const char* from, const char* to) {
  PROKAT_INJECT(SysCall::Link)
  return ::link(from, to);
}

int Close(int fd) {
  const int e = Injected(SysCall::Close);
  const int r = ::close(fd);
  if (e) {
    errno = e;
    return -1;
  }
  return r;
}

int Flock(int fd, int operation) {
  PROKAT_INJECT(SysCall::Flock)
  return ::flock(fd, operation);
}

int Stat(const char* path, struct stat* st) {
  PROKAT_INJECT(SysCall::Stat)
  return ::stat(path, st);
}

int Lstat(const char* path, struct stat* st) {
  PROKAT_INJECT(SysCall::Stat)
  return ::lstat(path, st);
}

int Fstat(int fd, struct stat* st) {
  PROKAT_INJECT(SysCall::Stat)
  return ::fstat(fd, st);
}

int Access(const char* path, int how) {
  PROKAT_INJECT(SysCall::Access)
  return ::faccessat(AT_FDCWD, path, how, AT_EACCESS);
}

ssize_t Readlink(const char* path, char* buf, std::size_t size) {
  PROKAT_INJECT(SysCall::Readlink)
  return ::readlink(path, buf, size);
}

int Fchmod(int fd, mode_t mode) {
  PROKAT_INJECT(SysCall::Fchmod)
  return ::fchmod(fd, mode);
}

int Unlink(const char* path) {
  PROKAT_INJECT(SysCall::Unlink)
  return ::unlink(path);
}

#undef PROKAT_INJECT

}  // namespace sys
}  // namespace core
#endif  // !_WIN32
