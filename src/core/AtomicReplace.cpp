#include "core/AtomicReplace.h"

#include <atomic>
#include <cerrno>

#include "core/FilePaths.h"
#include "core/FileRights.h"
#include "core/Leftovers.h"
#include "core/SystemCalls.h"

namespace core {

namespace {

// The errors of a hard link on a file system that has none (FAT, many network and FUSE file
// systems) or will not make one here.
bool LinksUnsupported(int err) {
  return err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS || err == EXDEV;
}

}  // namespace

void AtomicReplace::Release() noexcept {
  const int saved = errno;
  if (fd_ >= 0) sys::Close(fd_);
  if (!temp_.empty()) sys::Unlink(temp_.c_str());
  if (!backupLink_.empty()) sys::Unlink(backupLink_.c_str());
  if (lockFd_ >= 0) sys::Close(lockFd_);
  sys::CloseLater(oldBackupFd_);
  fd_ = lockFd_ = oldBackupFd_ = -1;
  temp_.clear();
  backupLink_.clear();
  errno = saved;
}

FileChange AtomicReplace::Open(const std::string& name, const FileVersion* expected,
                               FileVersion& found, HashRoom room) {
  if (!IsValidName(name)) throw EInOutError(kInvalidFilename, InOutStage::Opening);
  bool exists = false;
  struct stat st;
  target_ = ResolveTarget(name, exists, st);
  const std::string folder = FolderOf(target_);
  if (exists) {
    // A device or a pipe in the file's place is never replaced by a plain file.
    RefuseUnlessPlain(st);
    if (!BitsAllow(st, kWriteBits)) FailWith(EACCES);
    if (sys::Access(target_.c_str(), W_OK) != 0) FailWith(errno);
    // The lock goes on the file being replaced, where readers and other writers meet it.
    lockFd_ = sys::Open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    lockReadable_ = lockFd_ >= 0;
    if (lockFd_ < 0 && errno == EACCES)
      lockFd_ = sys::Open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (lockFd_ < 0) FailWith(OpenError(errno));
    // What was opened, should something else have taken the file's place since.
    if (sys::Fstat(lockFd_, &st) != 0) FailWith(errno);
    RefuseUnlessPlain(st);
    targetStat_ = st;
    if (sys::Flock(lockFd_, LOCK_EX | LOCK_NB) != 0) FailWith(errno);
  }
  // Another program's change since this file was last read or saved is the caller's to decide
  // on; a file gone since is written as a new one.
  if (expected && exists) {
    // A copy: expected may be found itself (what the last Rewrite found), which this renews.
    const FileVersion wanted = *expected;
    const FileChange change = CompareVersion(wanted, lockFd_, st, room, found);
    if (change != FileChange::None) {
      const int f = lockFd_;
      lockFd_ = -1;
      if (sys::Close(f) != 0) FailWith(errno);
      Release();
      return change;
    }
  }
  struct stat folderStat;
  if (sys::Stat(folder.c_str(), &folderStat) != 0) FailWith(errno);
  if (!S_ISDIR(folderStat.st_mode)) FailWith(ENOTDIR);
  if (!BitsAllow(folderStat, kWriteBits)) FailWith(EACCES);
  if (sys::Access(folder.c_str(), W_OK | X_OK) != 0) FailWith(errno);

  // The room that saves killed earlier still take is given back first.
  RemoveLeftovers(folder, BaseOf(target_), lockFd_);
  tempPrefix_ = folder + "/." + BaseOf(target_) + "." + std::to_string(sys::ProcessId());
  // No one else may open the new file before it has the old one's rights: until then it has
  // its owner's alone. A file made anew has the rights any new file has.
  fd_ = CreateTemp(temp_, exists ? S_IRUSR | S_IWUSR : 0666);
  // Held while the file is written: a save in another copy leaves it alone even where it cannot
  // tell that this process runs (see RemoveLeftovers).
  if (sys::Flock(fd_, LOCK_EX | LOCK_NB) != 0) FailWith(errno);
  if (exists) KeepRights(lockFd_, fd_, st);
  return FileChange::None;
}

int AtomicReplace::CreateTemp(std::string& name, mode_t rights) {
  for (;;) {
    std::string candidate = TempName();
    const int fd =
        sys::Open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, rights);
    if (fd >= 0) {
      name = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) FailWith(errno);
  }
}

// A fresh name for a temporary file beside the target, ".NAME.PID.N.tmp".
std::string AtomicReplace::TempName() {
  static std::atomic<unsigned> counter{0};
  return tempPrefix_ + "." + std::to_string(counter++) + ".tmp";
}

// The file about to be replaced becomes "NAME~": a second name for it first, renamed over the
// old backup, so that the file keeps its own name until the new one takes it.
void AtomicReplace::KeepBackup(HashRoom room) {
  const std::string backup = target_ + "~";
  for (;;) {
    std::string candidate = TempName();
    if (sys::Link(target_.c_str(), candidate.c_str()) == 0) {
      backupLink_ = std::move(candidate);
      break;
    }
    if (errno == EEXIST) continue;
    if (!LinksUnsupported(errno)) FailWith(errno);
    CopyBackup(backup, room);
    return;
  }
  HoldOldBackup(backup);
  if (sys::Rename(backupLink_.c_str(), backup.c_str()) != 0) FailWith(errno);
  // Where "NAME~" already was the same file (a save that failed after making the backup), the
  // rename did nothing and the second name is still there.
  sys::RemoveName(backupLink_.c_str());
  backupLink_.clear();
}

// No hard links here: the backup is a copy of the old file, whole and on disk before it takes
// the backup's name, so that the register is never missing (as Vim's backupcopy and Emacs's
// backup-by-copying do). Its second name until then is backupLink_, which Release removes.
void AtomicReplace::CopyBackup(const std::string& backup, HashRoom room) {
  if (!lockReadable_) {
    // A register we may write but not read cannot be copied: it is moved aside, and until the
    // new file takes its place a moment later, it is there under the backup's name alone.
    HoldOldBackup(backup);
    if (sys::Rename(target_.c_str(), backup.c_str()) != 0) FailWith(errno);
    return;
  }
  const int copy = CreateTemp(backupLink_, S_IRUSR | S_IWUSR);
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) sys::Close(fd);
    }
  } closer{copy};
  KeepRights(lockFd_, copy, targetStat_);
  for (std::uint64_t at = 0;;) {
    const ssize_t got = sys::Pread(lockFd_, room.data, room.size, at);
    if (got < 0) FailWith(errno);
    if (got == 0) break;
    for (std::size_t done = 0; done < static_cast<std::size_t>(got);) {
      const ssize_t put = sys::Write(copy, room.data + done, static_cast<std::size_t>(got) - done);
      if (put < 0) FailWith(errno);
      if (put == 0) FailWith(ENOSPC);
      done += static_cast<std::size_t>(put);
    }
    at += static_cast<std::uint64_t>(got);
  }
  if (sys::Fsync(copy) != 0) FailWith(errno);
  closer.fd = -1;
  if (sys::Close(copy) != 0) FailWith(errno);
  HoldOldBackup(backup);
  if (sys::Rename(backupLink_.c_str(), backup.c_str()) != 0) FailWith(errno);
  backupLink_.clear();
}

void AtomicReplace::HoldOldBackup(const std::string& backup) {
  if (oldBackupFd_ < 0) oldBackupFd_ = sys::HoldFile(backup.c_str());
}

bool AtomicReplace::KeepsOldBackup(const FileVersion& version) const {
  if (!version.backupKept) return false;
  struct stat st;
  if (sys::Lstat((target_ + "~").c_str(), &st) != 0) {
    if (errno != ENOENT) FailWith(errno);
    return false;
  }
  return static_cast<std::uint64_t>(st.st_dev) == version.backupDevice &&
         static_cast<std::uint64_t>(st.st_ino) == version.backupInode &&
         ChangeTimeNs(st) == version.backupChangedNs;
}

void AtomicReplace::Commit(FileVersion* version, const ContentHash& wrote, HashRoom room) {
  if (sys::Fsync(fd_) != 0) FailWith(errno);
  FileVersion saved;
  if (version) {
    struct stat st;
    if (sys::Fstat(fd_, &st) != 0) FailWith(errno);
    saved = VersionOf(fd_, st, room, &wrote);
    saved.saved = true;
    saved.backupKept = version->backupKept;
    saved.backupDevice = version->backupDevice;
    saved.backupInode = version->backupInode;
    saved.backupChangedNs = version->backupChangedNs;
  }
  const int f = fd_;
  fd_ = -1;
  if (sys::Close(f) != 0) FailWith(errno);
  // The target existed: it becomes the backup, unless the register was missing when it was
  // read and the backup then beside it is still there, all that is left of an earlier one.
  if (lockFd_ >= 0 && !(version && KeepsOldBackup(*version))) KeepBackup(room);
  if (sys::Rename(temp_.c_str(), target_.c_str()) != 0) FailWith(errno);
  temp_.clear();
  if (version) *version = saved;
  // The new file is in place and on disk: the save has happened, and is never reported as
  // failed from here on. Syncing the folder makes the new name outlast a power cut; where that
  // cannot be done (a folder we may not read, a file system that refuses it), a power cut finds
  // the old file or the new one, each whole.
  const int dir = sys::Open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)sys::Fsync(dir);
    sys::Close(dir);
  }
}

}  // namespace core
