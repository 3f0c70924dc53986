#include "core/TextFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#ifndef _WIN32
#include <sys/file.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <string_view>

#include "core/ByteMask.h"
#include "core/ContentHash.h"
#include "core/Errors.h"
#include "core/FileSizes.h"
#include "core/SystemCalls.h"

namespace core {

namespace {

// The buffer of a reading or a writing; a reading fills a quarter of it at a time (kReadSize).
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// Room after the bytes read: the LF that ends every search for a line break, then the 63 bytes
// that the last mask (ByteMask) may read past it.
constexpr std::size_t kPadding = 64;

// The kernel lets root read and write every file. So that a read-only data.txt is never
// replaced by root either, the permission bits are checked here as an ordinary owner would
// meet them: root needs the bit in any of the owner, group or other classes. For everyone
// else the kernel's own checks (open, faccessat) decide.
bool BitsAllow(const struct stat& st, mode_t bits) {
  if (geteuid() != 0) return true;
  return (st.st_mode & bits) != 0;
}
constexpr mode_t kReadBits = S_IRUSR | S_IRGRP | S_IROTH;
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsValidName(const std::string& name) {
  return !name.empty() && name.find('\0') == std::string::npos && name.back() != '/';
}

// The process id in the name of a temporary file that a save of base made beside it,
// ".BASE.PID.N.tmp" (see OpenForWriting), or 0 for any other name.
pid_t LeftoverWriter(std::string_view name, std::string_view base) {
  if (name.size() < base.size() + 2 || name[0] != '.' || name.substr(1, base.size()) != base ||
      name[base.size() + 1] != '.')
    return 0;
  name.remove_prefix(base.size() + 2);
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix)
    return 0;
  name.remove_suffix(kSuffix.size());
  // PID.N, both written as std::to_string writes them.
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return 0;
  const auto isNumber = [](std::string_view digits) {
    if (digits.empty() || digits.size() > 10 || (digits[0] == '0' && digits.size() > 1))
      return false;
    for (const char c : digits)
      if (c < '0' || c > '9') return false;
    return true;
  };
  const std::string_view pid = name.substr(0, dot);
  if (!isNumber(pid) || !isNumber(name.substr(dot + 1))) return 0;
  long long value = 0;
  for (const char c : pid) value = value * 10 + (c - '0');
  return value > 0 && value <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(value) : 0;
}

// Removes the temporary files that saves of base killed earlier (a crash, a power cut, a kill)
// left in folder: each plain file named as a save of base names it, whose process no longer
// runs and which no one holds locked. OpenForWriting holds that lock while it writes, which
// keeps the file of a copy whose process id means nothing here (on another machine or in
// another container sharing the folder). Nothing else in the folder is touched; a file that
// cannot be removed stays, which costs room, not data, and does not fail the save.
void RemoveLeftovers(const std::string& folder, const std::string& base) noexcept {
  const int saved = errno;
#ifdef _WIN32
  // Windows: a running save's temporary file shares nothing, so its removal fails.
  const pid_t self = sys::ProcessId();
  (void)sys::ForEachName(folder.c_str(), [&](const char* name) {
    const pid_t writer = LeftoverWriter(name, base);
    if (writer == 0 || writer == self || sys::ProcessRuns(writer)) return;
    (void)sys::RemoveUnlessHeld((folder + "/" + name).c_str());
  });
#else
  if (DIR* const dir = ::opendir(folder.c_str())) {
    const pid_t self = ::getpid();
    while (const dirent* const entry = ::readdir(dir)) {
      const pid_t writer = LeftoverWriter(entry->d_name, base);
      if (writer == 0 || writer == self) continue;
      if (::kill(writer, 0) == 0 || errno != ESRCH) continue;  // it runs (EPERM: someone else's)
      const std::string path = folder + "/" + entry->d_name;
      int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
      if (fd < 0 && errno == EACCES)
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
      if (fd < 0) continue;
      struct stat st;
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        (void)sys::Unlink(path.c_str());
      ::close(fd);
    }
    ::closedir(dir);
  }
#endif
  errno = saved;
}

// A modification time closer than this to the moment a file was read or saved may be shared
// by a later change: time stamps are taken from a coarse clock, and a network or FAT file
// system keeps them to a second or two.
constexpr std::int64_t kTimeStampGrainNs = 2'000'000'000;

std::int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The errors of a hard link on a file system that has none (FAT, many network and FUSE file
// systems) or will not make one here.
bool LinksUnsupported(int err) {
  return err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS || err == EXDEV;
}

}  // namespace

enum class FileMode { Closed, Input, Output };

struct TextFile::Impl {
  std::string name;
  FileMode mode = FileMode::Closed;
  int fd = -1;         // reading: the file; writing: the temporary file
  int lockFd = -1;     // writing: the existing target, held with an exclusive lock
  std::string target;  // writing: the file replaced at Close (symbolic links followed)
  std::string temp;    // writing: the temporary file beside it, while it exists
  std::unique_ptr<char[]> buffer;
  std::unique_ptr<std::uint64_t[]> masks;  // reading: see Cursor
  Cursor& c;                               // where in the buffer (TextFile's, for its inline paths)
  bool drained = false;                    // reading: read() reported the end
  std::uint64_t written = 0;               // writing: the bytes written to the temporary file
  std::uint64_t writeBackFrom = 0;         // writing: the first byte not yet handed to write-back
  bool atEnd = false;              // reading: the end was met, or Ctrl-Z where it was tested
  std::string carry;               // reading: a line that is not in the buffer as it is
  FileVersion* version = nullptr;  // the caller's record of the file, if kept
  FileVersion found;               // what the last Rewrite found in place of it
  bool acceptFound = false;        // the next Rewrite compares with found instead
  ContentHash writeHash;           // writing, with a version: of the bytes written so far
  std::string tempPrefix;          // writing: ".NAME.PID" beside the target
  std::string backupLink;          // writing: the old file's second name, while it exists

  explicit Impl(Cursor& cursor) : c(cursor) {}
  ~Impl() { Release(); }

  // Gives everything up: closes the descriptors, which drops the locks, and removes an
  // unfinished temporary file. Never fails.
  void Release() noexcept {
    const int saved = errno;
    if (fd >= 0) sys::Close(fd);
    if (!temp.empty()) sys::Unlink(temp.c_str());
    if (!backupLink.empty()) sys::Unlink(backupLink.c_str());
    if (lockFd >= 0) sys::Close(lockFd);
    fd = lockFd = -1;
    temp.clear();
    backupLink.clear();
    mode = FileMode::Closed;
    c.bits = 0;
    c.reading = false;
    c.out = nullptr;
    c.outPos = c.outEnd = 0;
    errno = saved;
  }

  // Every failure path ends here: the file is released before the error is raised, so that
  // the handler that failed need not close it.
  [[noreturn]] void Fail(int err, InOutStage stage = InOutStage::Other) {
    Release();
    throw EInOutError(ErrnoToInOutCode(err), stage);
  }

  // Only a plain file is read or replaced: a folder, a pipe (whose open waits for a writer), a
  // socket or a device (/dev/zero never ends) is refused as the platform refuses a folder.
  void RefuseUnlessPlain(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) Fail(EISDIR);
    if (!S_ISREG(st.st_mode)) Fail(EACCES);
  }

  // The error of an open that did not wait: ENXIO where a socket, or a pipe that nobody reads,
  // took the file's place, which is refused as any file that is not plain.
  static int OpenError(int err) { return err == ENXIO ? EACCES : err; }

  [[noreturn]] void FailCode(int code) {
    Release();
    throw EInOutError(code, InOutStage::Opening);
  }

  void Expect(FileMode wanted) {
    if (mode == wanted) return;
    throw EInOutError(mode == FileMode::Closed    ? kFileNotOpen
                      : wanted == FileMode::Input ? kNotOpenForInput
                                                  : kNotOpenForOutput);
  }

  void EnsureBuffer() {
    if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(kBufferSize + kPadding);
    if (!masks) masks = std::make_unique_for_overwrite<std::uint64_t[]>(kBufferSize / 64 + 1);
  }

  // Reading: the bytes in the buffer are followed by a LF and zeros (kPadding), which end every
  // search for a line break there; then the masks of the line breaks, up to that LF.
  void MarkEnd() {
    buffer[c.end] = '\n';
    std::memset(buffer.get() + c.end + 1, 0, kPadding - 1);
    for (std::size_t k = 0; k <= c.end / 64; ++k)
      masks[k] = ByteMask<'\n', '\r', kCtrlZ>(buffer.get() + 64 * k);
  }

  // Reading: refills the buffer; false when no byte is left.
  bool Fill() {
    if (drained) return false;
    const ssize_t got = sys::Read(fd, buffer.get(), ReadSize());
    if (got < 0) Fail(errno);
    c.pos = 0;
    c.end = static_cast<std::size_t>(got);
    MarkEnd();
    if (got == 0) drained = true;
    return got > 0;
  }

  void SkipRestOfLine() {
    for (;;) {
      if (c.pos == c.end && !Fill()) return;
      const char* start = buffer.get() + c.pos;
      const char* lf = static_cast<const char*>(std::memchr(start, '\n', c.end - c.pos));
      if (lf) {
        c.pos = static_cast<std::size_t>(lf - buffer.get()) + 1;
        return;
      }
      c.pos = c.end;
    }
  }

  void SetAtEnd() {
    atEnd = true;
    c.bits = 0;
    c.reading = false;
  }

  // The next line, as a view of the buffer or of carry. The common line, wholly in the buffer
  // and ended by LF or CR LF, is a step through the masks and no copy, which TextFile::ReadLn
  // takes inline; everything else (a line across two reads, a lone CR, Ctrl-Z, the end) is put
  // together in carry by the loop below.
  void ReadLine(std::string_view& line) {
    if (c.Next(line)) return;
    ReadLineSlowly(carry);
    c.Rescan();
    line = carry;
  }

  void ReadLineSlowly(std::string& line) {
    line.clear();
    if (atEnd) return;
    // One pass over the bytes, stopping only at LF, CR and Ctrl-Z.
    for (;;) {
      if (c.pos == c.end && !Fill()) return;
      const char* const base = buffer.get();
      const char* const stop = base + c.end;
      const char* const from = base + c.pos;
      const char* q = from;
      while (*q != '\n' && *q != '\r' && *q != kCtrlZ) ++q;  // the LF after the bytes stops it
      line.append(from, static_cast<std::size_t>(q - from));
      if (q == stop) {
        c.pos = c.end;
        continue;
      }
      c.pos = static_cast<std::size_t>(q - base);
      if (*q == '\n') {
        ++c.pos;
        return;
      }
      if (*q == '\r') {  // dropped, whether a LF follows or not
        if (q + 1 < stop && q[1] == '\n') {
          c.pos += 2;
          return;
        }
        ++c.pos;
        continue;
      }
      // Ctrl-Z inside a line ends its text; the rest up to the line break is skipped.
      SkipRestOfLine();
      return;
    }
  }

  LineSplit SplitLines(int group) {
    // Only before anything was read: the parts are read with pread, the file's position stays.
    if (mode != FileMode::Input || c.end != 0 || drained || atEnd) return {};
    return LineSplit::Of(fd, group);
  }

  bool AtEnd() {
    if (atEnd) return true;
    if (c.pos == c.end) {
      if (!Fill()) {
        SetAtEnd();
        return true;
      }
      c.Rescan();
    }
    if (buffer[c.pos] == kCtrlZ) SetAtEnd();
    return atEnd;
  }

  void WriteAll(const char* p, std::size_t n) {
    if (version) writeHash.Add(p, n);
    while (n > 0) {
      const ssize_t put = sys::Write(fd, p, n);
      if (put < 0) Fail(errno);
      if (put == 0) Fail(ENOSPC);
      p += put;
      n -= static_cast<std::size_t>(put);
      written += static_cast<std::uint64_t>(put);
    }
    StartWriteBack();
  }

  // Asks the kernel to start writing what is written so far to the disk, every few megabytes,
  // without waiting: the disk then works while the rest is formatted, and the fsync at Close
  // has only the last part to wait for. Only a hint: Close's fsync is what makes the file
  // durable, so a refusal here changes nothing (and is not a system call tests fail).
  void StartWriteBack() {
#if defined(__linux__)
    constexpr std::uint64_t kWriteBackStep = std::uint64_t{8} << 20;
    if (written - writeBackFrom < kWriteBackStep) return;
    (void)::sync_file_range(fd, static_cast<off_t>(writeBackFrom),
                            static_cast<off_t>(written - writeBackFrom), SYNC_FILE_RANGE_WRITE);
    writeBackFrom = written;
#endif
  }

  void Flush() {
    WriteAll(buffer.get(), c.outPos);
    c.outPos = 0;
  }

  void WriteLine(std::string_view text) {
    if (c.outPos + text.size() + 2 > kBufferSize) {
      Flush();
      if (text.size() + 2 > kBufferSize) {
        WriteAll(text.data(), text.size());
        text = {};
      }
    }
    if (!text.empty()) std::memcpy(buffer.get() + c.outPos, text.data(), text.size());
    c.outPos += text.size();
    buffer[c.outPos++] = '\r';
    buffer[c.outPos++] = '\n';
  }

  // A failure to open a file for reading; one that found nothing under the name records the
  // file as missing.
  [[noreturn]] void FailOpening(int err) {
    if (err == ENOENT && version) *version = {.known = true, .exists = false};
    Fail(err, InOutStage::Opening);
  }

  // The hash of the whole file at fd, read from its start without moving its position; false
  // (errno set) when a read fails.
  bool HashOfFile(int file, std::uint64_t size, std::uint64_t& value) {
    EnsureBuffer();
    ContentHash hash;
    for (std::uint64_t at = 0; at < size;) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, size - at));
      const ssize_t got = sys::Pread(file, buffer.get(), want, at);
      if (got < 0) return false;
      if (got == 0) break;  // shorter than it was: the hash shows it
      hash.Add(buffer.get(), static_cast<std::size_t>(got));
      at += static_cast<std::uint64_t>(got);
    }
    value = hash.Value();
    return true;
  }

  // The version of the file open at fd, described by st: its content's hash is taken too when
  // its modification time is too recent to tell a later change by (from wrote, the bytes a
  // save wrote, else by reading the file).
  FileVersion VersionOf(int file, const struct stat& st, const ContentHash* wrote = nullptr) {
    FileVersion v;
    v.known = v.exists = true;
    v.device = static_cast<std::uint64_t>(st.st_dev);
    v.inode = static_cast<std::uint64_t>(st.st_ino);
    v.size = static_cast<std::uint64_t>(st.st_size);
    v.modifiedNs = Nanoseconds(st.st_mtim);
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (v.modifiedNs > Nanoseconds(now) - kTimeStampGrainNs) {
      v.hashed = true;
      if (wrote)
        v.hash = wrote->Value();
      else if (!HashOfFile(file, v.size, v.hash))
        Fail(errno);  // a failure to read the file, as any other
    }
    return v;
  }

  // What the existing target, open at lockFd and described by st, is against the version this
  // file expects.
  FileChange Compare(const FileVersion& expected, const struct stat& st) {
    found = VersionOf(lockFd, st);
    if (!expected.exists) return FileChange::Created;
    if (found.device != expected.device || found.inode != expected.inode ||
        found.size != expected.size || found.modifiedNs != expected.modifiedNs)
      return FileChange::Changed;
    if (!expected.hashed) return FileChange::None;
    if (!found.hashed) {
      found.hashed = true;
      if (!HashOfFile(lockFd, found.size, found.hash)) Fail(errno);
    }
    return found.hash == expected.hash ? FileChange::None : FileChange::Changed;
  }

  void WriteBlock(const char* p, std::size_t n) {
    if (c.outPos + n > kBufferSize) Flush();
    if (n <= kBufferSize) {
      if (n > 0) std::memcpy(buffer.get() + c.outPos, p, n);
      c.outPos += n;
      return;
    }
    // In steps, so that the disk writes one back while the next is handed over.
    constexpr std::size_t kStep = std::size_t{8} << 20;
    for (std::size_t at = 0; at < n; at += kStep) WriteAll(p + at, std::min(kStep, n - at));
  }

  void OpenForReading() {
    if (!IsValidName(name)) FailCode(kInvalidFilename);
    // Only these two steps can find the file missing; from the open on, the file was there,
    // and whatever fails afterwards (ENOENT included) is a failure to read it.
    struct stat st;
    if (sys::Stat(name.c_str(), &st) != 0) FailOpening(errno);
    RefuseUnlessPlain(st);
    if (!BitsAllow(st, kReadBits)) Fail(EACCES);
    // Not waiting, should a pipe have taken the file's place since: the pipe is then refused
    // below instead of blocking the open until a writer comes.
    fd = sys::Open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) FailOpening(OpenError(errno));
    if (sys::Fstat(fd, &st) != 0) Fail(errno);
    RefuseUnlessPlain(st);
    // A plain file is read as ever, each read waiting for the disk.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) Fail(errno);
    if (sys::Flock(fd, LOCK_SH | LOCK_NB) != 0) Fail(errno);
    EnsureBuffer();
    c.base = buffer.get();
    c.masks = masks.get();
    c.pos = c.end = 0;
    MarkEnd();
    drained = atEnd = false;
    c.Rescan();
    c.reading = true;
    mode = FileMode::Input;
  }

  // The file a name finally stands for, following symbolic links, even when it does not
  // exist yet. Sets exists and st for an existing file.
  std::string ResolveTarget(bool& exists, struct stat& st) {
    std::string path = name;
    for (int depth = 0; depth < 40; ++depth) {
      if (sys::Lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) Fail(errno);
        exists = false;
        return path;
      }
      if (!S_ISLNK(st.st_mode)) {
        exists = true;
        return path;
      }
      char link[4096];
      const ssize_t length = sys::Readlink(path.c_str(), link, sizeof link);
      if (length < 0) Fail(errno);
      if (static_cast<std::size_t>(length) >= sizeof link) Fail(ENAMETOOLONG);
      std::string next(link, static_cast<std::size_t>(length));
      if (next.front() != '/' && path.find('/') != std::string::npos)
        next = FolderOf(path) + "/" + next;
      path = std::move(next);
    }
    Fail(ELOOP);
  }

  FileChange OpenForWriting() {
    if (!IsValidName(name)) FailCode(kInvalidFilename);
    bool exists = false;
    struct stat st;
    target = ResolveTarget(exists, st);
    const std::string folder = FolderOf(target);
    if (exists) {
      // A device or a pipe in the file's place is never replaced by a plain file.
      RefuseUnlessPlain(st);
      if (!BitsAllow(st, kWriteBits)) Fail(EACCES);
      if (sys::Access(target.c_str(), W_OK) != 0) Fail(errno);
      // The lock goes on the file being replaced, where readers and other writers meet it.
      lockFd = sys::Open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      if (lockFd < 0 && errno == EACCES)
        lockFd = sys::Open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      if (lockFd < 0) Fail(OpenError(errno));
      // What was opened, should something else have taken the file's place since.
      if (sys::Fstat(lockFd, &st) != 0) Fail(errno);
      RefuseUnlessPlain(st);
      if (sys::Flock(lockFd, LOCK_EX | LOCK_NB) != 0) Fail(errno);
    }
    // Another program's change since this file was last read or saved is the caller's to
    // decide on; a file gone since is written as a new one.
    if (version && version->known && exists) {
      const FileChange change = Compare(acceptFound ? found : *version, st);
      if (change != FileChange::None) {
        const int f = lockFd;
        lockFd = -1;
        if (sys::Close(f) != 0) Fail(errno);
        Release();
        return change;
      }
    }
    struct stat folderStat;
    if (sys::Stat(folder.c_str(), &folderStat) != 0) Fail(errno);
    if (!S_ISDIR(folderStat.st_mode)) Fail(ENOTDIR);
    if (!BitsAllow(folderStat, kWriteBits)) Fail(EACCES);
    if (sys::Access(folder.c_str(), W_OK | X_OK) != 0) Fail(errno);

    // The room that saves killed earlier still take is given back first.
    RemoveLeftovers(folder, BaseOf(target));
    tempPrefix = folder + "/." + BaseOf(target) + "." + std::to_string(getpid());
    for (;;) {
      std::string candidate = TempName();
      fd = sys::Open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd >= 0) {
        temp = std::move(candidate);
        break;
      }
      if (errno != EEXIST) Fail(errno);
    }
    // Held while the file is written: a save in another copy leaves it alone even where it
    // cannot tell that this process runs (see RemoveLeftovers).
    if (sys::Flock(fd, LOCK_EX | LOCK_NB) != 0) Fail(errno);
    // The new file keeps the old one's permissions (and, where we may, its owner).
    if (exists) {
      if (sys::Fchmod(fd, st.st_mode & 07777) != 0) Fail(errno);
      if (geteuid() == 0) (void)!::fchown(fd, st.st_uid, st.st_gid);
    }
    EnsureBuffer();
    c.out = buffer.get();
    c.outPos = 0;
    c.outEnd = kBufferSize;
    written = writeBackFrom = 0;
    writeHash = {};
    mode = FileMode::Output;
    return FileChange::None;
  }

  // A fresh name for a temporary file beside the target, ".NAME.PID.N.tmp".
  std::string TempName() {
    static std::atomic<unsigned> counter{0};
    return tempPrefix + "." + std::to_string(counter++) + ".tmp";
  }

  // The file about to be replaced becomes "NAME~": a second name for it first, renamed over
  // the old backup, so that the file keeps its own name until the new one takes it.
  void KeepBackup() {
    const std::string backup = target + "~";
    for (;;) {
      std::string candidate = TempName();
      if (sys::Link(target.c_str(), candidate.c_str()) == 0) {
        backupLink = std::move(candidate);
        break;
      }
      if (errno == EEXIST) continue;
      if (!LinksUnsupported(errno)) Fail(errno);
      // No hard links here: the old file itself is moved aside; until the new one takes its
      // place a moment later, the register is there under the backup's name alone.
      if (sys::Rename(target.c_str(), backup.c_str()) != 0) Fail(errno);
      return;
    }
    if (sys::Rename(backupLink.c_str(), backup.c_str()) != 0) Fail(errno);
    // Where "NAME~" already was the same file (a save that failed after making the backup),
    // the rename did nothing and the second name is still there.
    const int saved = errno;
    (void)::unlink(backupLink.c_str());
    errno = saved;
    backupLink.clear();
  }

  void CloseFile() {
    if (mode == FileMode::Input) {
      if (version) {
        struct stat st;
        if (sys::Fstat(fd, &st) != 0) Fail(errno);
        *version = VersionOf(fd, st);
      }
      const int f = fd;
      fd = -1;
      if (sys::Close(f) != 0) Fail(errno);
      Release();
      return;
    }
    if (mode != FileMode::Output) return;
    Flush();
    if (sys::Fsync(fd) != 0) Fail(errno);
    FileVersion saved;
    if (version) {
      struct stat st;
      if (sys::Fstat(fd, &st) != 0) Fail(errno);
      saved = VersionOf(fd, st, &writeHash);
      saved.saved = true;
    }
    const int f = fd;
    fd = -1;
    if (sys::Close(f) != 0) Fail(errno);
    if (lockFd >= 0) KeepBackup();  // the target existed
    if (sys::Rename(temp.c_str(), target.c_str()) != 0) Fail(errno);
    temp.clear();
    if (version) *version = saved;
    acceptFound = false;
    // The new file is in place and on disk: the save has happened, and is never reported as
    // failed from here on. Syncing the folder makes the new name outlast a power cut; where
    // that cannot be done (a folder we may not read, a file system that refuses it), a power
    // cut finds the old file or the new one, each whole.
    const int dir = sys::Open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      (void)sys::Fsync(dir);
      sys::Close(dir);
    }
    Release();
  }
};

TextFile::TextFile() : impl_(std::make_unique<Impl>(cursor_)) {}

TextFile::TextFile(std::string name) : TextFile() { impl_->name = std::move(name); }

TextFile::TextFile(std::string name, FileVersion* version) : TextFile(std::move(name)) {
  impl_->version = version;
}

TextFile::~TextFile() = default;

void TextFile::Reset() {
  impl_->CloseFile();
  impl_->OpenForReading();
}

FileChange TextFile::Rewrite() {
  impl_->CloseFile();
  return impl_->OpenForWriting();
}

void TextFile::AcceptFound() { impl_->acceptFound = true; }

const FileVersion* TextFile::Version() const { return impl_->version; }

bool TextFile::EofSlowly() {
  impl_->Expect(FileMode::Input);
  return impl_->AtEnd();
}

void TextFile::ReadLn(std::string& line) {
  std::string_view view;
  ReadLn(view);
  line.assign(view);
}

void TextFile::ReadLnSlowly(std::string_view& line) {
  impl_->Expect(FileMode::Input);
  impl_->ReadLine(line);
}

LineSplit TextFile::SplitLines(int group) { return impl_->SplitLines(group); }

std::string TextFile::ReadLn() {
  std::string line;
  ReadLn(line);
  return line;
}

void TextFile::WriteLnSlowly(std::string_view text) {
  impl_->Expect(FileMode::Output);
  impl_->WriteLine(text);
}

void TextFile::WriteBytes(std::string_view bytes) {
  impl_->Expect(FileMode::Output);
  impl_->WriteBlock(bytes.data(), bytes.size());
}

void TextFile::Close() { impl_->CloseFile(); }

bool TextFile::IsOpen() const { return impl_->mode != FileMode::Closed; }

}  // namespace core
