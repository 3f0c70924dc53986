#include "core/FileVersionCheck.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "core/FilePaths.h"
#include "core/Parallel.h"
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

namespace {

// Files from this size on are hashed on the cores, a chunk at a time each (a save that compares
// a register of ten million rentals with the one it saved reads 650 MB), each core with a
// chunk's room of its own: a few MiB against hundreds.
constexpr std::uint64_t kHashOnTheCores = std::uint64_t{256} << 20;
std::uint64_t hashOnTheCoresFrom = kHashOnTheCores;

// The whole chunks of the file's first size bytes, hashed on the cores into hash; false, with
// errno, when a read fails, and false with errno 0 when the file is shorter than that.
bool HashChunksOnTheCores(int fd, std::uint64_t size, ContentHash& hash) {
  constexpr std::size_t kChunk = ContentHash::kChunk;
  const auto chunks = static_cast<std::size_t>(size / kChunk);
  std::vector<std::uint64_t> values(chunks);
  const int parts = PartsFor(chunks, 8);
  std::vector<int> errors(static_cast<std::size_t>(parts), 0);
  RunParts(parts, [&](int part) {
    const std::size_t from =
        chunks * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts);
    const std::size_t to =
        chunks * static_cast<std::size_t>(part + 1) / static_cast<std::size_t>(parts);
    const auto room = std::make_unique_for_overwrite<char[]>(kChunk);
    int& error = errors[static_cast<std::size_t>(part)];
    for (std::size_t c = from; c < to && error == 0; ++c) {
      for (std::size_t done = 0; done < kChunk;) {
        const ssize_t got = sys::Pread(fd, room.get() + done, kChunk - done,
                                       static_cast<std::uint64_t>(c) * kChunk + done);
        if (got <= 0) {
          error = got < 0 ? errno : -1;
          break;
        }
        done += static_cast<std::size_t>(got);
      }
      if (error == 0) values[c] = ContentHash::ChunkValue(room.get());
    }
  });
  for (const int e : errors) {
    if (e == 0) continue;
    errno = e > 0 ? e : 0;
    return false;
  }
  for (const std::uint64_t v : values) hash.AddChunk(v);
  return true;
}

}  // namespace

void testing::SetHashOnTheCoresFrom(std::uint64_t bytes) {
  hashOnTheCoresFrom = bytes > 0 ? bytes : kHashOnTheCores;
}

bool HashOfFile(int fd, std::uint64_t size, HashRoom room, std::uint64_t& value) {
  ContentHash hash;
  std::uint64_t from = 0;
  if (size >= hashOnTheCoresFrom) {
    if (HashChunksOnTheCores(fd, size, hash)) {
      from = size / ContentHash::kChunk * ContentHash::kChunk;
    } else if (errno != 0) {
      return false;
    } else {
      hash = {};  // shorter than it was: read as it is, one piece after another
    }
  }
  for (std::uint64_t at = from; at < size;) {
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
