#pragma once
// What a file is (its FileVersion, see TextFile.h), and whether it is still what a version
// says: the identity, size and modification time, and the content's hash where the time stamp
// is too close to tell a later change by.
#include <cstddef>
#include <cstdint>

#include "core/ContentHash.h"
#include "core/SystemCalls.h"
#include "core/TextFile.h"

namespace core {

// Room to read a file's bytes into while hashing them.
struct HashRoom {
  char* data;
  std::size_t size;
};

// The hash of the whole file at fd, read from its start without moving its position; false
// (errno set) when a read fails.
bool HashOfFile(int fd, std::uint64_t size, HashRoom room, std::uint64_t& value);

// The version that st describes, without its hash.
FileVersion VersionFields(const struct stat& st);
// Whether a file modified at this time must be hashed: a later change might keep the time.
bool TooRecentToTell(std::int64_t modifiedNs);
// The status change time (of the contents, the rights or the links), in nanoseconds since 1970.
std::int64_t ChangeTimeNs(const struct stat& st);
// Whether two descriptions of a file are of the same file, unchanged.
bool SameState(const struct stat& a, const struct stat& b);

// The version of the file open at fd, described by st: its content's hash is taken too when its
// modification time is too recent to tell a later change by (from wrote, the bytes a save
// wrote, else by reading the file). A failure to read raises EInOutError.
FileVersion VersionOf(int fd, const struct stat& st, HashRoom room,
                      const ContentHash* wrote = nullptr);

// What the file open at fd, described by st, is against the version expected; found becomes
// its version.
FileChange CompareVersion(const FileVersion& expected, int fd, const struct stat& st, HashRoom room,
                          FileVersion& found);

namespace testing {
// Files of this many bytes or more are hashed on the cores (a big size unless told; 0 restores
// it), so that tests reach that with small files.
void SetHashOnTheCoresFrom(std::uint64_t bytes);
}  // namespace testing

}  // namespace core
