#pragma once
// The system calls under the text files. Each first asks the fault hook (FaultInjection.h),
// which may fail it with an errno value of its choice, and is retried on EINTR where the call
// can be interrupted; each returns as the system call does, -1 with errno set on a failure.
#ifdef _WIN32
#include "core/SystemCallsWin.h"
#else
#include <sys/stat.h>
#include <sys/types.h>
#endif

#include <cstddef>
#include <cstdint>
#ifdef _WIN32
#include <functional>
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

#ifdef _WIN32
// What the Windows back end adds for the calls the POSIX code makes outside the seam: paths
// between UTF-8 and UTF-16, whether a process runs (OpenProcess), the names in a folder, and the
// removal of a file that no running save holds.
std::wstring Wide(const char* utf8);
std::string Utf8(const wchar_t* wide);
bool ProcessRuns(pid_t pid);
pid_t ProcessId();
bool ForEachName(const char* folder, const std::function<void(const char*)>& visit);
bool RemoveUnlessHeld(const char* path);
#endif

}  // namespace core::sys
