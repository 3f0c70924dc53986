#pragma once
// The system calls under the text files, and the memory the program maps itself. Each of the
// files' calls first asks the fault hook (FaultInjection.h), which may fail it with an errno
// value of its choice, and is retried on EINTR where the call can be interrupted; each returns
// as the system call does, -1 with errno set on a failure. The calls' vocabulary comes with
// them (the open flags, the lock operations, the file status): POSIX's own headers, or on
// Windows SystemCallsWin.h's.
#ifdef _WIN32
#include "core/SystemCallsWin.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#endif

#include <cstddef>
#include <cstdint>
#include <functional>
#ifdef _WIN32
#include <string>
#endif

namespace core::sys {

int Open(const char* path, int flags, mode_t mode = 0);
ssize_t Read(int fd, char* buf, std::size_t n);
// Reads n bytes at offset unless the file ends first; the bytes read, or -1.
ssize_t Pread(int fd, char* buf, std::size_t n, std::uint64_t offset);
ssize_t Write(int fd, const char* buf, std::size_t n);
int Fsync(int fd);
int Rename(const char* from, const char* to);
// A hard link: a second name, to, for the file from.
int Link(const char* from, const char* to);
// The descriptor is released even when the hook fails the call.
int Close(int fd);
int Flock(int fd, int operation);
int Stat(const char* path, struct stat* st);
int Lstat(const char* path, struct stat* st);
int Fstat(int fd, struct stat* st);
// faccessat with the effective ids (AT_EACCESS), relative to the working folder.
int Access(const char* path, int how);
ssize_t Readlink(const char* path, char* buf, std::size_t size);
int Fchmod(int fd, mode_t mode);
int Unlink(const char* path);
int Fchown(int fd, uid_t owner, gid_t group);
// Gives to the access control list of the file that fd has it of from, where from has more
// entries than its mode bits say; 0 when there is nothing to give.
int CopyAcl(int from, int to);
// The names of the file's extended attributes, each ended by a NUL (flistxattr).
ssize_t ListXattrs(int fd, char* names, std::size_t size);
ssize_t GetXattr(int fd, const char* name, char* value, std::size_t size);
int SetXattr(int fd, const char* name, const char* value, std::size_t size);

// The calls below are not failed by the fault hook: each either cannot fail in a way the text
// files report, or its failure is no failure of the file (a hint, a clean-up).

// The effective user: 0 for root, whom the kernel lets read and write every file.
uid_t EffectiveUser();
int ProcessId();
// False only when no process of that id exists (one of another user's runs).
bool ProcessRuns(int pid);
// Calls f with the name of each entry of the folder; nothing when it cannot be read.
void ForEachName(const char* folder, const std::function<void(const char*)>& f);
// Removes the plain file at path (through Unlink) unless some process holds it locked (Flock)
// or it cannot be opened; never follows a symbolic link. A second name of the file open at
// heldFd (-1: none), whose lock is the caller's own, goes too.
void RemoveUnheld(const char* path, int heldFd);
// Makes reads and writes at fd wait again after an open that did not (O_NONBLOCK).
int SetBlocking(int fd);
// Makes the writes at fd go straight to the disk, past the page cache (on), or through it again
// (off). Direct writes must come from memory aligned to kDirectAlign, in whole multiples of it,
// at aligned offsets; a file system that takes none refuses the switch (-1) or such a write
// (EINVAL).
inline constexpr std::size_t kDirectAlign = 4096;
int SetDirect(int fd, bool on);
// Asks the kernel to start writing n bytes from offset to the disk, without waiting; a hint.
void StartWriteBack(int fd, std::uint64_t offset, std::uint64_t n);
// The wall clock, in nanoseconds since 1970.
std::int64_t RealTimeNs();
// Unlink, for a name that is normally gone already: a clean-up that fails nothing.
void RemoveName(const char* path);
// Fstat for a caller that takes another way when it fails (the load's split, which leaves the
// file to the line-by-line reading): its failure is no failure of the file.
int FstatHint(int fd, struct stat* st);
// A descriptor that keeps the file at path (never a symbolic link's target) from going away
// with its last name, or -1; for CloseLater, never failing and never a call that tests fail.
int HoldFile(const char* path);
// Closes fd (-1: nothing) on a thread of its own: where it is the file's last reference, the
// system gives the file's pages back there, not on the caller's path.
void CloseLater(int fd);

// Memory straight from the system, in whole pages, zero-filled and given back whole by
// UnmapMemory; nullptr when there is none.
void* MapMemory(std::size_t size);
// Room that no one may touch: it costs no memory, but counts against the process's limit
// (address space here, the commit charge on Windows), so that giving it back makes that much
// room; nullptr when there is none. Given back by UnmapMemory.
void* MapRoom(std::size_t size);
void UnmapMemory(void* block, std::size_t size);
// As MapMemory, starting at a multiple of align where the system can back memory with pages
// that big (Linux's transparent huge pages), so that it may; elsewhere just as MapMemory.
void* MapAligned(std::size_t size, std::size_t align);
// Asks the system to back the mapped bytes [p, p + n) with huge pages (huge), or with small
// pages only; a hint, and nothing where the system takes none.
void AdviseHugePages(void* p, std::size_t n, bool huge);
// Asks the system to give the mapped bytes [p, p + n) their pages now, in one call rather than
// a page fault each as they are first written; a hint, and nothing where the system takes none.
void MakePagesNow(void* p, std::size_t n);
// Gives the pages of the mapped bytes [p, p + n) back to the system, which reads them as zeros
// afterwards where it takes them; a hint, and nothing where the system takes none.
void GiveBackPages(void* p, std::size_t n);

#ifdef _WIN32
// Paths between the program's UTF-8 and the system's UTF-16 (the Windows back end's own).
std::wstring Wide(const char* utf8);
std::string Utf8(const wchar_t* wide);
#endif

}  // namespace core::sys
