#pragma once
// On Windows, the vocabulary of the POSIX calls that the text files are written in, so that
// the same code runs over the Win32 back end (SystemCallsWin.cpp): the file status the seam
// fills in (identity from the volume serial and the file index, the last-write and change
// times in nanoseconds), the open and lock flags, and the two calls the tests make outside the
// seam. Paths are UTF-8 here and UTF-16 at the system. Included by SystemCalls.h only.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

// The seam's file status; `struct stat` names it from here on, as the POSIX code expects.
struct prokat_stat {
  std::uint64_t st_dev = 0;  // the volume's serial number
  std::uint64_t st_ino = 0;  // the file's index on the volume
  unsigned st_mode = 0;
  unsigned st_nlink = 0;
  int st_uid = 0;
  int st_gid = 0;
  std::int64_t st_size = 0;
  struct timespec st_mtim = {};  // the last write, since 1970
  struct timespec st_ctim = {};  // the last change of the contents or the attributes
};
#define stat prokat_stat

using uid_t = int;
using gid_t = int;

#ifndef S_IFLNK
#define S_IFLNK 0120000
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#endif
#ifndef S_IRGRP
#define S_IRGRP 0040
#define S_IWGRP 0020
#define S_IXGRP 0010
#define S_IROTH 0004
#define S_IWOTH 0002
#define S_IXOTH 0001
#endif
// Flags the Windows calls have no use for (handles are not inherited, there are no terminals
// and no waiting opens): accepted and ignored.
#define O_CLOEXEC 0
#define O_NOCTTY 0
#define O_NONBLOCK 0
#define O_NOFOLLOW 0
// A folder opened to sync its entries: Windows has no such sync, so the open is refused.
#define O_DIRECTORY 0x01000000
#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8
#ifndef W_OK
#define W_OK 2
#endif
#ifndef X_OK
#define X_OK 1
#endif
#ifndef ELOOP
#define ELOOP 114
#endif
#ifndef EDQUOT
#define EDQUOT 122
#endif

// The two POSIX calls the tests make outside the seam, on the C library's descriptors (which the
// seam's are too), as another program would: a file's status (not failed by the fault hook, as
// on POSIX) and a hold on a file.
int fstat(int fd, prokat_stat* st);
int flock(int fd, int operation);
