// The Win32 back end of the system calls under the text files (SystemCalls.h): the same calls,
// made the Windows way. Files are opened by CreateFileW on UTF-16 paths with share modes that
// take the place of flock: a file read is shared with other readers only, a file being replaced
// with no one, so that a second copy's read or save while one saves fails with
// ERROR_SHARING_VIOLATION (32). A failure sets errno to a value that ErrnoToInOutCode turns into
// the Windows error code as it stands (2, 5, 32, 112...: core::kWindowsErrorBase).
#ifdef _WIN32

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/Errors.h"
#include "core/InjectedFault.h"
#include "core/SystemCalls.h"

namespace core {

namespace sys {

namespace {

// The errno value of a Windows error; the few that the POSIX code tests for by name are given
// their POSIX values, every other keeps its own code.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    // A name Windows cannot take is an invalid file name (3), as on POSIX.
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_PATHNAME:
      return EINVAL;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
      return EWOULDBLOCK;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return EOPNOTSUPP;
    case ERROR_TOO_MANY_LINKS:
      return EMLINK;
    default:
      return kWindowsErrorBase + static_cast<int>(error);
  }
}

int FailWith(DWORD error) {
  errno = ErrnoOf(error);
  return -1;
}

int FailWithLast() { return FailWith(GetLastError()); }

}  // namespace

std::wstring Wide(const char* utf8);

namespace {

// A path that cannot be found for want of a folder on its way is a missing file, as on POSIX,
// unless a file stands where a folder should (POSIX's ENOTDIR, an invalid file name).
int FailOnPath(const char* path) {
  const DWORD error = GetLastError();
  std::wstring up = Wide(path);
  // A name longer than a file system takes (255 UTF-16 units) is invalid wherever it is looked
  // for; not every file system says so rather than that it is missing.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    std::size_t run = 0;
    for (const wchar_t c : up) {
      run = (c == L'/' || c == L'\\') ? 0 : run + 1;
      if (run > 255) {
        errno = ENAMETOOLONG;
        return -1;
      }
    }
  }
  if (error != ERROR_PATH_NOT_FOUND) return FailWith(error);
  for (;;) {
    const std::size_t slash = up.find_last_of(L"/\\");
    if (slash == std::wstring::npos || slash == 0) break;
    up.resize(slash);
    const DWORD attributes = GetFileAttributesW(up.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    errno = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ENOENT : ENOTDIR;
    return -1;
  }
  errno = ENOENT;
  return -1;
}

}  // namespace

std::wstring Wide(const char* utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

std::string Utf8(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A C library descriptor for the handle, which closes the handle when the descriptor is closed.
int Adopt(HANDLE h, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags & (O_RDONLY | O_WRONLY));
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
  }
  return fd;
}

constexpr std::int64_t kUnixEpochIn100Ns = 116444736000000000LL;

void Fill(const BY_HANDLE_FILE_INFORMATION& info, struct stat* st) {
  *st = {};
  st->st_dev = info.dwVolumeSerialNumber;
  st->st_ino = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  st->st_nlink = info.nNumberOfLinks;
  st->st_size =
      static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  st->st_mode = (folder ? S_IFDIR : S_IFREG) | S_IRUSR | S_IRGRP | S_IROTH |
                (readOnly ? 0u : unsigned{S_IWUSR | S_IWGRP | S_IWOTH});
  const std::int64_t t =
      static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime);
  st->st_mtim.tv_sec = static_cast<time_t>((t - kUnixEpochIn100Ns) / 10'000'000);
  st->st_mtim.tv_nsec = static_cast<long>((t - kUnixEpochIn100Ns) % 10'000'000 * 100);
  st->st_ctim = st->st_mtim;
}

int StatOfHandle(HANDLE h, struct stat* st) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return FailWithLast();
  Fill(info, st);
  FILE_BASIC_INFO basic;
  if (GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
    const std::int64_t t = basic.ChangeTime.QuadPart - kUnixEpochIn100Ns;
    st->st_ctim.tv_sec = static_cast<time_t>(t / 10'000'000);
    st->st_ctim.tv_nsec = static_cast<long>(t % 10'000'000 * 100);
  }
  if (GetFileType(h) != FILE_TYPE_DISK) st->st_mode = (st->st_mode & ~S_IFMT) | S_IFCHR;
  return 0;
}

// Opens a path (a folder too) for its status alone.
int StatOfPath(const char* path, struct stat* st, bool) {
  const HANDLE h = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailOnPath(path);
  const int r = StatOfHandle(h, st);
  CloseHandle(h);
  return r;
}

// The share mode each kind of hold leaves to others. No hold: everything, as POSIX opens do.
// A read: other readers. A file being replaced (opened for reading): nothing but the save's own
// renaming and linking. A save's temporary file (opened for writing): nothing at all, so that
// another copy's clean-up cannot remove it (RemoveUnlessHeld).
DWORD ShareFor(int lock, DWORD access) {
  if (lock & LOCK_EX) return (access & GENERIC_WRITE) ? 0 : FILE_SHARE_DELETE;
  if (lock & LOCK_SH) return FILE_SHARE_READ | FILE_SHARE_DELETE;
  return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
}

// The access each descriptor the seam opened was opened with, which a new hold keeps.
std::mutex accessLock;
std::unordered_map<int, DWORD> accessOf;

DWORD AccessOf(int fd) {
  const std::lock_guard<std::mutex> hold(accessLock);
  const auto it = accessOf.find(fd);
  return it == accessOf.end() ? GENERIC_READ : it->second;
}

// Puts handle h under the descriptor fd in place of the handle it had, which is closed.
bool Replace(int fd, HANDLE h, int flags) {
  const int other = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
  if (other < 0) {
    CloseHandle(h);
    return false;
  }
  const bool done = _dup2(other, fd) == 0;
  _close(other);
  return done;
}

// The files this process holds for replacing (LOCK_EX on a handle opened for reading), by
// descriptor: the volume's serial number and the file's index.
std::unordered_map<int, std::pair<DWORD, std::uint64_t>> replacing;

std::pair<DWORD, std::uint64_t> IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

bool SameFile(HANDLE h, const BY_HANDLE_FILE_INFORMATION& was) {
  BY_HANDLE_FILE_INFORMATION now;
  return GetFileInformationByHandle(h, &now) &&
         now.dwVolumeSerialNumber == was.dwVolumeSerialNumber &&
         now.nFileIndexHigh == was.nFileIndexHigh && now.nFileIndexLow == was.nFileIndexLow;
}

}  // namespace

int Open(const char* path, int flags, mode_t) {
  PROKAT_INJECT(SysCall::Open)
  if (flags & O_DIRECTORY) return FailWith(ERROR_ACCESS_DENIED);
  const int how = flags & (O_RDONLY | O_WRONLY | O_RDWR);
  const DWORD access = how == O_WRONLY ? GENERIC_WRITE
                       : how == O_RDWR ? GENERIC_READ | GENERIC_WRITE
                                       : GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  if (flags & O_CREAT) disposition = (flags & O_EXCL) ? CREATE_NEW : OPEN_ALWAYS;
  // A file this creates is a save's temporary one: hidden, as the shell hides such files.
  const DWORD attributes = (flags & O_CREAT) ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
  const HANDLE h = CreateFileW(Wide(path).c_str(), access, ShareFor(0, access), nullptr,
                               disposition, attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailOnPath(path);
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return FailWith(ERROR_ACCESS_DENIED);
  }
  const int fd = Adopt(h, flags);
  if (fd >= 0) {
    const std::lock_guard<std::mutex> hold(accessLock);
    accessOf[fd] = access;
  }
  return fd;
}

ssize_t Read(int fd, char* buf, std::size_t n) {
  PROKAT_INJECT(SysCall::Read)
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
  if (!ReadFile(HandleOf(fd), buf, want, &got, nullptr)) return FailWithLast();
  return static_cast<ssize_t>(got);
}

// Positioned reads of one file from several threads (a load's parts) take turns, so that each
// puts back the position the one before it left.
std::mutex positionedReads;

ssize_t Pread(int fd, char* buf, std::size_t n, std::uint64_t offset) {
  PROKAT_INJECT(SysCall::Read)
  const std::lock_guard<std::mutex> turn(positionedReads);
  const HANDLE h = HandleOf(fd);
  // A positioned read moves a synchronous handle's position: it is put back afterwards, as
  // pread leaves it.
  LARGE_INTEGER zero{}, was{};
  if (!SetFilePointerEx(h, zero, &was, FILE_CURRENT)) return FailWithLast();
  std::size_t done = 0;
  while (done < n) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + done);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n - done, 1u << 30));
    if (!ReadFile(h, buf + done, want, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      const DWORD error = GetLastError();
      SetFilePointerEx(h, was, nullptr, FILE_BEGIN);
      return FailWith(error);
    }
    if (got == 0) break;
    done += got;
  }
  SetFilePointerEx(h, was, nullptr, FILE_BEGIN);
  return static_cast<ssize_t>(done);
}

ssize_t Write(int fd, const char* buf, std::size_t n) {
  PROKAT_INJECT(SysCall::Write)
  DWORD put = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
  if (!WriteFile(HandleOf(fd), buf, want, &put, nullptr)) return FailWithLast();
  return static_cast<ssize_t>(put);
}

int Fsync(int fd) {
  PROKAT_INJECT(SysCall::Fsync)
  return FlushFileBuffers(HandleOf(fd)) ? 0 : FailWithLast();
}

// Windows replaces no file that is open, even where every handle shares its deletion: when the
// file replaced is one this process holds for its save (Flock), that hold is given up for the
// rename (its descriptor stays open, on the null device, for the save's own close). Should
// another program open the file in that moment, the rename fails as if it had been first.
int Rename(const char* from, const char* to) {
  PROKAT_INJECT(SysCall::Rename)
  const std::wstring source = Wide(from), target = Wide(to);
  constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(source.c_str(), target.c_str(), kFlags)) return 0;
  const DWORD error = GetLastError();
  if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return FailWith(error);
  const HANDLE h = CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!known) return FailWith(error);
  int holder = -1;
  {
    const std::lock_guard<std::mutex> hold(accessLock);
    for (const auto& [fd, identity] : replacing)
      if (identity == IdentityOf(info)) holder = fd;
    if (holder >= 0) replacing.erase(holder);
  }
  if (holder < 0) return FailWith(error);
  const HANDLE placeholder = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (placeholder == INVALID_HANDLE_VALUE || !Replace(holder, placeholder, O_RDONLY))
    return FailWithLast();
  if (MoveFileExW(source.c_str(), target.c_str(), kFlags)) return 0;
  // Another program opened the file in that moment: it holds the file, as if it had come first
  // (a reader's handle that shares deletion refuses the replace as access denied).
  const DWORD again = GetLastError();
  return FailWith(again == ERROR_ACCESS_DENIED ? ERROR_SHARING_VIOLATION : again);
}

int Link(const char* from, const char* to) {
  PROKAT_INJECT(SysCall::Link)
  return CreateHardLinkW(Wide(to).c_str(), Wide(from).c_str(), nullptr) ? 0 : FailWithLast();
}

int Close(int fd) {
  const int e = Injected(SysCall::Close);
  {
    const std::lock_guard<std::mutex> hold(accessLock);
    accessOf.erase(fd);
    replacing.erase(fd);
  }
  const int r = ::_close(fd);
  if (e) {
    errno = e;
    return -1;
  }
  return r;
}

// A hold on a file is its share mode, which Windows sets when a handle is opened: the
// descriptor's handle is exchanged for a new one of the same file and access with the share
// mode of the hold. For a hold that shuts readers out, the old handle, whose own reading would
// be in the way, is let go first; should another program take the file meanwhile, the hold
// fails as it would have a moment later, and the descriptor has its old kind of handle back.
int Flock(int fd, int operation) {
  PROKAT_INJECT(SysCall::Flock)
  const HANDLE old = HandleOf(fd);
  BY_HANDLE_FILE_INFORMATION was;
  if (old == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(old, &was))
    return FailWith(ERROR_INVALID_HANDLE);
  const DWORD access = AccessOf(fd);
  const int flags = (access & GENERIC_WRITE) ? O_WRONLY : O_RDONLY;
  const DWORD share = ShareFor(operation, access);
  const auto held = [&] {
    const std::lock_guard<std::mutex> hold(accessLock);
    if ((operation & LOCK_EX) && !(access & GENERIC_WRITE))
      replacing[fd] = IdentityOf(was);
    else
      replacing.erase(fd);
    return 0;
  };
  const HANDLE fresh = ReOpenFile(old, access, share, 0);
  if (fresh != INVALID_HANDLE_VALUE) return Replace(fd, fresh, flags) ? held() : FailWithLast();
  if (GetLastError() != ERROR_SHARING_VIOLATION) return FailWithLast();
  std::wstring path(32768, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(old, path.data(), 32768, FILE_NAME_NORMALIZED);
  if (n == 0 || n >= 32768) return FailWithLast();
  path.resize(n);
  const HANDLE placeholder = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (placeholder == INVALID_HANDLE_VALUE || !Replace(fd, placeholder, flags))
    return FailWithLast();
  HANDLE next = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD error = GetLastError();
  if (next != INVALID_HANDLE_VALUE && !SameFile(next, was)) {
    CloseHandle(next);
    next = INVALID_HANDLE_VALUE;
    error = ERROR_SHARING_VIOLATION;
  }
  if (next == INVALID_HANDLE_VALUE) {
    const HANDLE back = CreateFileW(path.c_str(), access, ShareFor(0, access), nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (back != INVALID_HANDLE_VALUE) Replace(fd, back, flags);
    return FailWith(error);
  }
  return Replace(fd, next, flags) ? held() : FailWithLast();
}

int Stat(const char* path, struct stat* st) {
  PROKAT_INJECT(SysCall::Stat)
  return StatOfPath(path, st, true);
}

// Windows follows its links (symbolic links, junctions) itself when a file is opened, so the
// status is the final file's and no link is ever read (Readlink).
int Lstat(const char* path, struct stat* st) {
  PROKAT_INJECT(SysCall::Stat)
  return StatOfPath(path, st, true);
}

int Fstat(int fd, struct stat* st) {
  PROKAT_INJECT(SysCall::Stat)
  return StatOfHandle(HandleOf(fd), st);
}

int Access(const char* path, int how) {
  PROKAT_INJECT(SysCall::Access)
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FailWithLast();
  // The read-only attribute refuses writing to a file, not making files in a folder.
  if ((how & W_OK) && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return FailWith(ERROR_ACCESS_DENIED);
  return 0;
}

ssize_t Readlink(const char*, char*, std::size_t) {
  PROKAT_INJECT(SysCall::Readlink)
  // Reparse points are followed by the system itself (Stat); none is read here.
  return FailWith(ERROR_NOT_SUPPORTED);
}

int Fchmod(int fd, mode_t mode) {
  PROKAT_INJECT(SysCall::Fchmod)
  // Of the permission bits only the owner's write bit has a Windows counterpart, the read-only
  // attribute; a save's temporary file keeps its hidden one until it takes the target's name.
  FILE_BASIC_INFO info;
  const HANDLE h = HandleOf(fd);
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info)) return FailWithLast();
  if (mode & S_IWUSR)
    info.FileAttributes &= ~DWORD{FILE_ATTRIBUTE_READONLY};
  else
    info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  return SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info) ? 0 : FailWithLast();
}

int Unlink(const char* path) {
  PROKAT_INJECT(SysCall::Unlink)
  return DeleteFileW(Wide(path).c_str()) ? 0 : FailWithLast();
}

// A file the program makes is the user's own, with the rights its folder hands down to it, as
// the file it replaces had: there is no owner, group or access list to carry over, and no
// extended attributes (the Windows kind, alternate streams, are not kept by any POSIX rule).
int Fchown(int, uid_t, gid_t) {
  PROKAT_INJECT(SysCall::Fchown)
  return 0;
}

int CopyAcl(int, int) {
  PROKAT_INJECT(SysCall::Acl)
  return 0;
}

ssize_t ListXattrs(int, char*, std::size_t) {
  PROKAT_INJECT(SysCall::Xattr)
  return 0;
}

ssize_t GetXattr(int, const char*, char*, std::size_t) {
  PROKAT_INJECT(SysCall::Xattr)
  return FailWith(ERROR_NOT_SUPPORTED);
}

int SetXattr(int, const char*, const char*, std::size_t) {
  PROKAT_INJECT(SysCall::Xattr)
  return FailWith(ERROR_NOT_SUPPORTED);
}

#undef PROKAT_INJECT

// No user passes every file's rights by being who it is, as root does.
uid_t EffectiveUser() { return 1000; }

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

bool ProcessRuns(int pid) {
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // someone else's
  DWORD code = 0;
  const bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return runs;
}

void ForEachName(const char* folder, const std::function<void(const char*)>& f) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((Wide(folder) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do f(Utf8(found.cFileName).c_str());
  while (FindNextFileW(search, &found));
  FindClose(search);
}

// A save's temporary file, held by its running save, shares nothing: its deletion fails.
void RemoveUnheld(const char* path, int) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  (void)Unlink(path);
}

// Opens never wait here (O_NONBLOCK means nothing), so there is nothing to undo.
int SetBlocking(int) { return 0; }

// Writes past the cache (FILE_FLAG_NO_BUFFERING) would need a handle opened so: the writes stay
// plain ones, each buffer still written by the writer thread while the next is filled.
int SetDirect(int, bool) { return 0; }

// The system's lazy writer already starts writing behind the program.
void StartWriteBack(int, std::uint64_t, std::uint64_t) {}

std::int64_t RealTimeNs() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const std::int64_t t =
      static_cast<std::int64_t>((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
  return (t - kUnixEpochIn100Ns) * 100;
}

void RemoveName(const char* path) {
  const int saved = errno;
  (void)DeleteFileW(Wide(path).c_str());
  errno = saved;
}

int FstatHint(int fd, struct stat* st) { return StatOfHandle(HandleOf(fd), st); }

// A file open here cannot be replaced by a rename: nothing is held.
int HoldFile(const char*) { return -1; }

void CloseLater(int) {}

void* MapMemory(std::size_t size) {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// Committed, so that it counts against the commit charge, Windows's limit, but never touched:
// no page of memory stands behind it until then. (Reserved alone it would count for nothing.)
void* MapRoom(std::size_t size) {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
}

void UnmapMemory(void* block, std::size_t) { VirtualFree(block, 0, MEM_RELEASE); }

// The allocation grain (64 KiB) is all the alignment there is: no huge pages are asked for.
void* MapAligned(std::size_t size, std::size_t) { return MapMemory(size); }

void AdviseHugePages(void*, std::size_t, bool) {}

// Committed memory gets its pages as it is first written.
void MakePagesNow(void*, std::size_t) {}

void GiveBackPages(void*, std::size_t) {}

}  // namespace sys
}  // namespace core

// As the C library's fstat is on POSIX, outside the fault hook: a test that fails the seam's
// calls one by one meets the same calls on both.
int fstat(int fd, prokat_stat* st) { return core::sys::FstatHint(fd, st); }
int flock(int fd, int operation) { return core::sys::Flock(fd, operation); }

#endif  // _WIN32
