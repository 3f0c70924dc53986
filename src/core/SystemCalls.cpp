/*
 * Wraps the POSIX calls behind one thin layer where tests can make a file operation fail. The
 * calls down to SetXattr ask the fault hook before the kernel, so an injected failure reaches the
 * caller as -1 with errno set, just like a real one. The helpers after them go straight to the
 * system, except that RemoveUnheld removes through Unlink and so can still meet an injected
 * failure. No state is kept here beyond errno, which the clean-up helpers save and restore so that
 * a caller's earlier failure can still be reported.
 */
#ifndef _WIN32
#include "core/SystemCalls.h"

#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <thread>

#include "core/InjectedFault.h"

namespace core::sys {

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

// Asks the hook once per call, under the same kind as Read, however many reads the loop makes.
// With n = 100 and 60 bytes left after offset, the first pass gets 60, the next gets 0 and ends
// the loop, and 60 is returned.
ssize_t Pread(int fd, char* buf, std::size_t n, std::uint64_t offset) {
  PROKAT_INJECT(SysCall::Read)
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, buf + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // A failure after some bytes have arrived drops their count: the caller sees only -1, though
    // buf is partly filled.
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// Retries only an interrupted write. The result may be less than n, and writing the rest is left
// to the caller.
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

// Not retried on EINTR: Linux has released the descriptor by then, and its number may already
// belong to a file another thread opened.
int Close(int fd) {
  const int e = Injected(SysCall::Close);
  const int r = ::close(fd);
  if (e) {
    // Set after the real close, which could otherwise overwrite the injected value.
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

int Fchown(int fd, uid_t owner, gid_t group) {
  PROKAT_INJECT(SysCall::Fchown)
  return ::fchown(fd, owner, group);
}

int CopyAcl(int from, int to) {
  PROKAT_INJECT(SysCall::Acl)
  const acl_t acl = ::acl_get_fd(from);
  if (acl == nullptr) return -1;
  // A list of only the owner, group and other entries is the mode bits, copied as those.
  int r = 0;
  if (::acl_equiv_mode(acl, nullptr) != 0) r = ::acl_set_fd(to, acl);
  // acl_free may change errno, so the value left by acl_set_fd is kept across it.
  const int saved = errno;
  ::acl_free(acl);
  errno = saved;
  return r;
}

ssize_t ListXattrs(int fd, char* names, std::size_t size) {
  PROKAT_INJECT(SysCall::Xattr)
  return ::flistxattr(fd, names, size);
}

ssize_t GetXattr(int fd, const char* name, char* value, std::size_t size) {
  PROKAT_INJECT(SysCall::Xattr)
  return ::fgetxattr(fd, name, value, size);
}

// Flags of 0 let the call create the attribute or replace an existing one.
int SetXattr(int fd, const char* name, const char* value, std::size_t size) {
  PROKAT_INJECT(SysCall::Xattr)
  return ::fsetxattr(fd, name, value, size, 0);
}

#undef PROKAT_INJECT

uid_t EffectiveUser() { return ::geteuid(); }

int ProcessId() { return static_cast<int>(::getpid()); }

// Signal 0 delivers nothing and only checks the target. EPERM still means that the process exists,
// so only ESRCH counts as gone.
bool ProcessRuns(int pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

void ForEachName(const char* folder, const std::function<void(const char*)>& f) {
  DIR* const dir = ::opendir(folder);
  if (!dir) return;
  while (const dirent* const entry = ::readdir(dir)) f(entry->d_name);
  ::closedir(dir);
}

void RemoveUnheld(const char* path, int heldFd) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. A file that may be written
  // but not read gets a second try below, as flock needs only some open descriptor.
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0 && errno == EACCES)
    fd = ::open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st, held;
  // The lock on a second name of the file held is the caller's own, which tells nothing.
  const bool ours = heldFd >= 0 && ::fstat(heldFd, &held) == 0 && ::fstat(fd, &st) == 0 &&
                    st.st_dev == held.st_dev && st.st_ino == held.st_ino;
  // A flock belongs to the open file, not the process, so this new descriptor would conflict even
  // with the caller's own lock; hence the device and inode comparison first. Otherwise the lock
  // taken here is held until the close, after the name is removed.
  if (ours || (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0))
    (void)Unlink(path);
  ::close(fd);
}

int SetBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int SetDirect(int fd, bool on) {
#if defined(O_DIRECT)
  const int flags = ::fcntl(fd, F_GETFL);
  return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT);
#else
  (void)fd;
  errno = EINVAL;
  return on ? -1 : 0;
#endif
}

void StartWriteBack(int fd, std::uint64_t offset, std::uint64_t n) {
#if defined(__linux__)
  (void)::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(n),
                          SYNC_FILE_RANGE_WRITE);
#else
  (void)fd, (void)offset, (void)n;
#endif
}

std::int64_t RealTimeNs() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Widened before multiplying, so that the product is 64-bit even where time_t is narrower: 2 s
  // and 5 ns give 2000000005.
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void RemoveName(const char* path) {
  const int saved = errno;
  (void)::unlink(path);
  errno = saved;
}

int FstatHint(int fd, struct stat* st) { return ::fstat(fd, st); }

int HoldFile(const char* path) {
  const int saved = errno;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
  errno = saved;
  return fd;
}

void CloseLater(int fd) {
  if (fd < 0) return;
  // Starting a thread throws when the system has none to give; the descriptor is then closed here,
  // so it never leaks.
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (...) {
    ::close(fd);  // no thread to be had: here, then
  }
}

void* MapMemory(std::size_t size) {
  void* const block =
      ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure as MAP_FAILED, which is not null.
  return block == MAP_FAILED ? nullptr : block;
}

// Mapped with no access and no swap reserved: only address space.
void* MapRoom(std::size_t size) {
  void* const room =
      ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return room == MAP_FAILED ? nullptr : room;
}

void UnmapMemory(void* block, std::size_t size) { ::munmap(block, size); }

// Mapped align bytes larger than size, then trimmed to the boundary.
void* MapAligned(std::size_t size, std::size_t align) {
#if defined(__linux__)
  void* const mapped =
      ::mmap(nullptr, size + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  // Rounds up to the boundary. With start 0x201000, align 0x200000 and size 0x400000, aligned is
  // 0x400000: 0x1ff000 bytes go from the front and 0x1000 from the end, leaving exactly size bytes
  // for UnmapMemory. Both size and align must be whole pages, since munmap takes only page-aligned
  // addresses.
  const std::uintptr_t aligned = (start + align - 1) / align * align;
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t tail = aligned + size;
  if (start + size + align > tail)
    ::munmap(reinterpret_cast<void*>(tail), start + size + align - tail);
  return reinterpret_cast<void*>(aligned);
#else
  (void)align;
  return MapMemory(size);
#endif
}

void AdviseHugePages(void* p, std::size_t n, bool huge) {
#if defined(__linux__)
  (void)::madvise(p, n, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#else
  (void)p, (void)n, (void)huge;
#endif
}

void MakePagesNow(void* p, std::size_t n) {
#if defined(MADV_POPULATE_WRITE)
  // madvise needs a page-aligned start, so p is rounded down and the length grows to match: p =
  // 0x5010 with n = 0x2000 becomes 0x5000 with 0x2010. The extra bytes keep their contents.
  const auto page = reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{4095};
  (void)::madvise(reinterpret_cast<void*>(page), reinterpret_cast<std::uintptr_t>(p) + n - page,
                  MADV_POPULATE_WRITE);
#else
  (void)p, (void)n;
#endif
}

// Here p must already be page-aligned, or madvise refuses. It is not rounded down as in
// MakePagesNow, because that would wipe the bytes before p.
void GiveBackPages(void* p, std::size_t n) { (void)::madvise(p, n, MADV_DONTNEED); }

}  // namespace core::sys
#endif  // !_WIN32
