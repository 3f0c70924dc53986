#pragma once
// The writing side of a text file (TextFile::Rewrite and Close): the file a name stands for is
// replaced in one step by a temporary file written beside it, under an exclusive lock on the
// file replaced, which is kept as "NAME~" (see TextFile.h).
#include <string>

#include "core/ContentHash.h"
#include "core/FileVersionCheck.h"
#include "core/SystemCalls.h"
#include "core/TextFile.h"

namespace core {

class AtomicReplace {
 public:
  AtomicReplace() = default;
  AtomicReplace(const AtomicReplace&) = delete;
  AtomicReplace& operator=(const AtomicReplace&) = delete;
  ~AtomicReplace() { Release(); }

  // Opens the temporary file that is to replace name's target. With expected, the target is
  // first compared with it (found becoming what is there): on a difference nothing is opened
  // and the difference is returned. A failure raises EInOutError.
  FileChange Open(const std::string& name, const FileVersion* expected, FileVersion& found,
                  HashRoom room);
  // The temporary file, open for writing.
  int Fd() const { return fd_; }
  // Syncs the temporary file, keeps the target as its backup and puts the temporary file in its
  // place. With version, *version becomes what was saved (wrote: the bytes written).
  void Commit(FileVersion* version, const ContentHash& wrote, HashRoom room);
  // Gives everything up: closes the descriptors, which drops the locks, and removes an
  // unfinished temporary file. Never fails.
  void Release() noexcept;

 private:
  std::string TempName();
  // Creates a fresh temporary file beside the target, with the rights given; its name goes to
  // *name, which Release removes.
  int CreateTemp(std::string& name, mode_t rights);
  // Whether the backup is the one left beside a register missing when version was read.
  bool KeepsOldBackup(const FileVersion& version) const;
  void KeepBackup(HashRoom room);
  void CopyBackup(const std::string& backup, HashRoom room);
  // Opens the backup about to be replaced, so that the rename over it is only a rename: its
  // last reference, and the giving back of its pages that goes with it, is then this
  // descriptor's, closed once the save is done, off the caller's path.
  void HoldOldBackup(const std::string& backup);

  int fd_ = -1;                // the temporary file
  int lockFd_ = -1;            // the existing target, held with an exclusive lock
  bool lockReadable_ = false;  // lockFd_ is open for reading
  struct stat targetStat_ {};  // what lockFd_ is
  std::string target_;         // the file replaced (symbolic links followed)
  std::string temp_;           // the temporary file, while it exists
  std::string tempPrefix_;     // ".NAME.PID" beside the target
  std::string backupLink_;     // the old file's second name, while it exists
  int oldBackupFd_ = -1;       // the backup replaced, held (HoldOldBackup)
};

}  // namespace core
