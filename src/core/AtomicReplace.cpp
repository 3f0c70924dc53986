#include "core/AtomicReplace.h"

#include <fcntl.h>
#include <sys/file.h>

#include <atomic>
#include <cerrno>

#include "core/FilePaths.h"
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
  fd_ = lockFd_ = -1;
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
    if (lockFd_ < 0 && errno == EACCES)
      lockFd_ = sys::Open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (lockFd_ < 0) FailWith(OpenError(errno));
    // What was opened, should something else have taken the file's place since.
    if (sys::Fstat(lockFd_, &st) != 0) FailWith(errno);
    RefuseUnlessPlain(st);
    if (sys::Flock(lockFd_, LOCK_EX | LOCK_NB) != 0) FailWith(errno);
  }
  // Another program's change since this file was last read or saved is the caller's to decide
  // on; a file gone since is written as a new one.
  if (expected && exists) {
    const FileChange change = CompareVersion(*expected, lockFd_, st, room, found);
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
  RemoveLeftovers(folder, BaseOf(target_));
  tempPrefix_ = folder + "/." + BaseOf(target_) + "." + std::to_string(sys::ProcessId());
  for (;;) {
    std::string candidate = TempName();
    fd_ = sys::Open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ >= 0) {
      temp_ = std::move(candidate);
      break;
    }
    if (errno != EEXIST) FailWith(errno);
  }
  // Held while the file is written: a save in another copy leaves it alone even where it cannot
  // tell that this process runs (see RemoveLeftovers).
  if (sys::Flock(fd_, LOCK_EX | LOCK_NB) != 0) FailWith(errno);
  // The new file keeps the old one's permissions (and, where we may, its owner).
  if (exists) {
    if (sys::Fchmod(fd_, st.st_mode & 07777) != 0) FailWith(errno);
    if (sys::EffectiveUser() == 0) (void)sys::Fchown(fd_, st.st_uid, st.st_gid);
  }
  return FileChange::None;
}

// A fresh name for a temporary file beside the target, ".NAME.PID.N.tmp".
std::string AtomicReplace::TempName() {
  static std::atomic<unsigned> counter{0};
  return tempPrefix_ + "." + std::to_string(counter++) + ".tmp";
}

// The file about to be replaced becomes "NAME~": a second name for it first, renamed over the
// old backup, so that the file keeps its own name until the new one takes it.
void AtomicReplace::KeepBackup() {
  const std::string backup = target_ + "~";
  for (;;) {
    std::string candidate = TempName();
    if (sys::Link(target_.c_str(), candidate.c_str()) == 0) {
      backupLink_ = std::move(candidate);
      break;
    }
    if (errno == EEXIST) continue;
    if (!LinksUnsupported(errno)) FailWith(errno);
    // No hard links here: the old file itself is moved aside; until the new one takes its
    // place a moment later, the register is there under the backup's name alone.
    if (sys::Rename(target_.c_str(), backup.c_str()) != 0) FailWith(errno);
    return;
  }
  if (sys::Rename(backupLink_.c_str(), backup.c_str()) != 0) FailWith(errno);
  // Where "NAME~" already was the same file (a save that failed after making the backup), the
  // rename did nothing and the second name is still there.
  sys::RemoveName(backupLink_.c_str());
  backupLink_.clear();
}

void AtomicReplace::Commit(FileVersion* version, const ContentHash& wrote, HashRoom room) {
  if (sys::Fsync(fd_) != 0) FailWith(errno);
  FileVersion saved;
  if (version) {
    struct stat st;
    if (sys::Fstat(fd_, &st) != 0) FailWith(errno);
    saved = VersionOf(fd_, st, room, &wrote);
    saved.saved = true;
  }
  const int f = fd_;
  fd_ = -1;
  if (sys::Close(f) != 0) FailWith(errno);
  if (lockFd_ >= 0) KeepBackup();  // the target existed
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
