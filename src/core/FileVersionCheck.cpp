#include "core/FileVersionCheck.h"

#include <algorithm>
#include <cerrno>

#include "core/FilePaths.h"
#include "core/SystemCalls.h"

namespace core {

namespace {

// A modification time closer than this to the moment a file was read or saved may be shared
// by a later change: time stamps are taken from a coarse clock, and a network or FAT file
// system keeps them to a second or two.
constexpr std::int64_t kTimeStampGrainNs = 2'000'000'000;

std::int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

bool HashOfFile(int fd, std::uint64_t size, HashRoom room, std::uint64_t& value) {
  ContentHash hash;
  for (std::uint64_t at = 0; at < size;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(room.size, size - at));
    const ssize_t got = sys::Pread(fd, room.data, want, at);
    if (got < 0) return false;
    if (got == 0) break;  // shorter than it was: the hash shows it
    hash.Add(room.data, static_cast<std::size_t>(got));
    at += static_cast<std::uint64_t>(got);
  }
  value = hash.Value();
  return true;
}

FileVersion VersionFields(const struct stat& st) {
  FileVersion v;
  v.known = v.exists = true;
  v.device = static_cast<std::uint64_t>(st.st_dev);
  v.inode = static_cast<std::uint64_t>(st.st_ino);
  v.size = static_cast<std::uint64_t>(st.st_size);
  v.modifiedNs = Nanoseconds(st.st_mtim);
  return v;
}

bool TooRecentToTell(std::int64_t modifiedNs) {
  return modifiedNs > sys::RealTimeNs() - kTimeStampGrainNs;
}

std::int64_t ChangeTimeNs(const struct stat& st) { return Nanoseconds(st.st_ctim); }

bool SameState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         Nanoseconds(a.st_mtim) == Nanoseconds(b.st_mtim) &&
         Nanoseconds(a.st_ctim) == Nanoseconds(b.st_ctim);
}

FileVersion VersionOf(int fd, const struct stat& st, HashRoom room, const ContentHash* wrote) {
  FileVersion v = VersionFields(st);
  if (TooRecentToTell(v.modifiedNs)) {
    v.hashed = true;
    if (wrote)
      v.hash = wrote->Value();
    else if (!HashOfFile(fd, v.size, room, v.hash))
      FailWith(errno);  // a failure to read the file, as any other
  }
  return v;
}

FileChange CompareVersion(const FileVersion& expected, int fd, const struct stat& st, HashRoom room,
                          FileVersion& found) {
  found = VersionOf(fd, st, room);
  if (!expected.exists) return FileChange::Created;
  if (expected.changedWhileRead) return FileChange::Changed;
  if (found.device != expected.device || found.inode != expected.inode ||
      found.size != expected.size || found.modifiedNs != expected.modifiedNs)
    return FileChange::Changed;
  if (!expected.hashed) return FileChange::None;
  if (!found.hashed) {
    found.hashed = true;
    if (!HashOfFile(fd, found.size, room, found.hash)) FailWith(errno);
  }
  return found.hash == expected.hash ? FileChange::None : FileChange::Changed;
}

}  // namespace core
