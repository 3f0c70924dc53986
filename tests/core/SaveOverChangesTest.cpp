// A file kept with its version: a save notices when another program changed, replaced or
// created the file since it was read or saved last, and writes nothing then unless told to;
// every save keeps the file it replaces as "NAME~".
#include <fcntl.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include "common/Posix.h"
#include "core/ContentHash.h"
#include "core/FaultInjection.h"
#include "core/FileSizes.h"
#include "core/FileVersionCheck.h"
#include "core/Parallel.h"
#include "core/SystemCalls.h"
#include "core/TextFileHelpers.h"

namespace core {
namespace {

// Reads the file whole, keeping its version.
Lines Load(const char* name, FileVersion& version) {
  TextFile f(name, &version);
  f.Reset();
  Lines lines;
  while (!f.Eof()) lines.push_back(f.ReadLn());
  f.Close();
  return lines;
}

// A save of lines over the version: what Rewrite found, and the lines written when it found
// nothing to ask about.
FileChange Save(const char* name, FileVersion& version, const Lines& lines, bool accept = false) {
  TextFile f(name, &version);
  FileChange change = f.Rewrite();
  if (change != FileChange::None) {
    EXPECT_FALSE(f.IsOpen());
    if (!accept) return change;
    f.AcceptFound();
    EXPECT_EQ(f.Rewrite(), FileChange::None);
  }
  for (const std::string& line : lines) f.WriteLn(line);
  f.Close();
  return change;
}

// Sets the file's modification time to that of the version, as a program that restores it
// after writing in place would.
void SetModified(const char* name, const FileVersion& version) {
#ifdef _WIN32
  // Windows keeps the time in 100 ns steps since 1601.
  const std::int64_t steps = version.modifiedNs / 100 + 116444736000000000LL;
  const FILETIME time{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
  const HANDLE h = CreateFileA(name, FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
  CloseHandle(h);
#else
  const timespec times[2] = {{0, UTIME_OMIT},
                             {static_cast<time_t>(version.modifiedNs / 1'000'000'000),
                              static_cast<long>(version.modifiedNs % 1'000'000'000)}};
  ASSERT_EQ(utimensat(AT_FDCWD, name, times, 0), 0);
#endif
}

TEST(SaveOverChanges, WhatAnotherProgramDidSinceTheReadingIsFound) {
  const struct {
    const char* what;
    std::function<void(const FileVersion&)> meanwhile;  // after the reading, before the save
    FileChange expected;
  } cases[] = {
      {"nothing", [](const FileVersion&) {}, FileChange::None},
      {"rewritten in place, longer",
       [](const FileVersion&) { WriteFileBytes("data.txt", "old\r\nmore\r\n"); },
       FileChange::Changed},
      {"rewritten in place, same size and time stamp",
       [](const FileVersion& v) {
         WriteFileBytes("data.txt", "new\r\n");
         SetModified("data.txt", v);
       },
       FileChange::Changed},
      {"replaced by another file of the same bytes",
       [](const FileVersion&) {
         WriteFileBytes("other", "old\r\n");
         fs::rename("other", "data.txt");
       },
       FileChange::Changed},
      {"deleted", [](const FileVersion&) { fs::remove("data.txt"); }, FileChange::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("data.txt~");
    WriteFileBytes("data.txt", "old\r\n");
    FileVersion version;
    ASSERT_EQ(Load("data.txt", version), Lines{"old"});
    EXPECT_TRUE(version.known && version.exists);
    c.meanwhile(version);
    const std::optional<std::string> before = ReadFileBytes("data.txt");
    EXPECT_EQ(Save("data.txt", version, {"mine"}), c.expected);
    if (c.expected == FileChange::None) {
      EXPECT_EQ(ReadFileBytes("data.txt"), "mine\r\n");
      continue;
    }
    // Nothing written, nothing left beside it; the next save asks again.
    EXPECT_EQ(ReadFileBytes("data.txt"), before);
    EXPECT_EQ(Entries(), std::set<std::string>{"data.txt"});
    EXPECT_EQ(Save("data.txt", version, {"mine"}), c.expected);
    // Told to, the save replaces the file it found, and the next one asks nothing.
    EXPECT_EQ(Save("data.txt", version, {"mine"}, true), c.expected);
    EXPECT_EQ(ReadFileBytes("data.txt"), "mine\r\n");
    EXPECT_EQ(ReadFileBytes("data.txt~"), before);
    EXPECT_EQ(Save("data.txt", version, {"mine again"}), FileChange::None);
  }
}

#ifdef PROKAT_TEST_SHARED_WRITES
// Another program's change made while the file is read, in place (the same size) or appended:
// what was read is neither version, so the save asks, whether the lines were read one by one or
// the file whole in parts, and whether its time stamp was old or too recent to tell by.
std::atomic<int> readsToGo{0};

TEST(SaveOverChanges, AChangeWhileTheFileIsReadIsFound) {
  std::string bytes;
  for (int i = 0; i < 400; ++i) bytes += "rental " + std::to_string(i) + "\r\n";
  const struct {
    const char* what;
    bool split;
    bool appended;
    bool recent;
  } cases[] = {
      {"line by line, in place, an old time stamp", false, false, false},
      {"line by line, appended, an old time stamp", false, true, false},
      {"line by line, in place, a recent time stamp", false, false, true},
      {"in parts, in place, an old time stamp", true, false, false},
      {"in parts, appended, an old time stamp", true, true, false},
      {"in parts, in place, a recent time stamp", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("data.txt~");
    WriteFileBytes("data.txt", bytes);
    if (!c.recent) {
      const timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, "data.txt", old, 0), 0);
    }
    static bool append;
    append = c.appended;
    testing::SetFileSizes({.read = 64, .minPartBytes = 1024, .piece = 64});
    testing::SetParts(2);
    readsToGo = 2;
    testing::SetFaultHook([](SysCall call) {
      if (call != SysCall::Read || readsToGo.fetch_sub(1) != 1) return 0;
      // The second read: the first has taken old bytes from the start already.
      const int fd = ::open("data.txt", O_WRONLY | (append ? O_APPEND : 0));
      if (fd >= 0) {
        (void)!(append ? ::write(fd, "more\r\n", 6) : ::pwrite(fd, "NEW", 3, 0));
        ::close(fd);
      }
      return 0;
    });
    FileVersion version;
    {
      TextFile f("data.txt", &version);
      f.Reset();
      if (c.split) {
        EXPECT_GT(f.SplitLines(5).Parts(), 0);
      } else {
        while (!f.Eof()) f.ReadLn();
      }
      f.Close();
    }
    testing::SetFaultHook(nullptr);
    testing::SetParts(0);
    testing::SetFileSizes({});
    EXPECT_LT(readsToGo.load(), 1);  // the change was made
    const std::optional<std::string> theirs = ReadFileBytes("data.txt");
    EXPECT_EQ(Save("data.txt", version, {"mine"}), FileChange::Changed);
    EXPECT_EQ(ReadFileBytes("data.txt"), theirs);
  }
}
#endif

// Told to replace the file it found, a save replaces that file only: one changed again since
// the question is asked about again.
TEST(SaveOverChanges, AFileChangedAgainAfterTheQuestionIsAskedAboutAgain) {
  FileVersion version;
  WriteFileBytes("data.txt", "old\r\n");
  Load("data.txt", version);
  WriteFileBytes("data.txt", "theirs\r\n");
  TextFile f("data.txt", &version);
  EXPECT_EQ(f.Rewrite(), FileChange::Changed);
  WriteFileBytes("data.txt", "theirs, again\r\n");
  f.AcceptFound();
  EXPECT_EQ(f.Rewrite(), FileChange::Changed);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(ReadFileBytes("data.txt"), "theirs, again\r\n");
}

TEST(SaveOverChanges, AFileMissingAtTheReadingIsCreatedUnlessAnotherProgramMadeOneSince) {
  FileVersion version;
  EXPECT_EQ(InOutErrorOf([&] { Load("data.txt", version); }).code, kFileNotFound);
  EXPECT_TRUE(version.known);
  EXPECT_FALSE(version.exists);
  WriteFileBytes("data.txt", "theirs\r\n");
  EXPECT_EQ(Save("data.txt", version, {"mine"}), FileChange::Created);
  EXPECT_EQ(ReadFileBytes("data.txt"), "theirs\r\n");
  fs::remove("data.txt");
  EXPECT_EQ(Save("data.txt", version, {"mine"}), FileChange::None);
  EXPECT_EQ(ReadFileBytes("data.txt"), "mine\r\n");
  EXPECT_EQ(Entries(), std::set<std::string>{"data.txt"});  // nothing was replaced
}

TEST(SaveOverChanges, AfterItsOwnSaveAFileNoticesTheNextChangeOnly) {
  FileVersion version;
  WriteFileBytes("data.txt", "old\r\n");
  Load("data.txt", version);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Save("data.txt", version, {"mine"}), FileChange::None);
  // Rewritten at once, in place, with the size and the time stamp of this file's own save.
  WriteFileBytes("data.txt", "ours\r\n");
  SetModified("data.txt", version);
  EXPECT_EQ(Save("data.txt", version, {"mine"}), FileChange::Changed);
  EXPECT_EQ(ReadFileBytes("data.txt"), "ours\r\n");
  // A file kept without a version is replaced whatever it is.
  WriteLines("data.txt", {"any"});
  EXPECT_EQ(ReadFileBytes("data.txt"), "any\r\n");
}

TEST(Backup, EverySaveKeepsTheFileItReplacedAndOnlyThat) {
  FileVersion version;
  WriteFileBytes("data.txt~", "older\r\n");
  EXPECT_EQ(InOutErrorOf([&] { Load("data.txt", version); }).code, kFileNotFound);
  // Creating the file replaces nothing: an older backup stays.
  Save("data.txt", version, {"one"});
  EXPECT_EQ(ReadFileBytes("data.txt~"), "older\r\n");
  // Read as it is now, the register's saves replace the backup each time.
  Load("data.txt", version);
  for (const char* next : {"two", "three"}) {
    const std::optional<std::string> previous = ReadFileBytes("data.txt");
    Save("data.txt", version, {next});
    EXPECT_EQ(ReadFileBytes("data.txt"), std::string(next) + "\r\n");
    EXPECT_EQ(ReadFileBytes("data.txt~"), previous);
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"data.txt", "data.txt~"}));
  // The backup is a file of its own: the next save's write never reaches it.
  struct stat register_, backup;
  ASSERT_EQ(sys::Stat("data.txt", &register_), 0);
  ASSERT_EQ(sys::Stat("data.txt~", &backup), 0);
  EXPECT_NE(register_.st_ino, backup.st_ino);
  EXPECT_EQ(backup.st_nlink, 1u);
}

// A register read while it was missing, beside the backup of an earlier one (a crash, a user's
// mistake): its saves never replace that backup, which may be all that is left of it.
TEST(Backup, ABackupBesideARegisterMissingAtTheReadingIsNeverReplaced) {
  FileVersion version;
  WriteFileBytes("data.txt~", "older\r\n");
  EXPECT_EQ(InOutErrorOf([&] { Load("data.txt", version); }).code, kFileNotFound);
  for (const char* next : {"one", "two", "three"}) {
    Save("data.txt", version, {next});
    EXPECT_EQ(ReadFileBytes("data.txt"), std::string(next) + "\r\n");
    EXPECT_EQ(ReadFileBytes("data.txt~"), "older\r\n");
  }
  // A backup put there since is another file: the saves keep it as ever.
  fs::remove("data.txt~");
  WriteFileBytes("data.txt~", "newer\r\n");
  Save("data.txt", version, {"four"});
  EXPECT_EQ(ReadFileBytes("data.txt~"), "three\r\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"data.txt", "data.txt~"}));
}

// Where the file system has no hard links, the backup is a copy of the old file, whole and on
// disk before it takes the backup's name, with the old file's mode: the register is never
// missing, at any step. Another failure of the link fails the save.
TEST(Backup, WithoutHardLinksTheBackupIsAWholeCopyAndTheRegisterIsNeverMissing) {
  const struct {
    int err;
    int code;  // 0: the save goes through
  } cases[] = {{EPERM, 0}, {EOPNOTSUPP, 0}, {EMLINK, 0}, {EIO, kDeviceError}, {ENOSPC, kDiskFull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    fs::remove("data.txt~");
    WriteFileBytes("data.txt", "old\r\n");
#ifdef PROKAT_TEST_PERMISSIONS
    ASSERT_EQ(chmod("data.txt", 0640), 0);
#endif
    static int failWith;
    static int missingAt;  // the calls that found no data.txt
    failWith = c.err;
    missingAt = 0;
    testing::SetFaultHook([](SysCall call) {
      std::error_code error;
      if (!fs::exists(fs::symlink_status("data.txt", error))) ++missingAt;
      return call == SysCall::Link ? failWith : 0;
    });
    const IoFailure failure = InOutErrorOf([] { WriteLines("data.txt", {"new"}); });
    testing::SetFaultHook(nullptr);
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(missingAt, 0);
    if (c.code == 0) {
      EXPECT_EQ(ReadFileBytes("data.txt"), "new\r\n");
      EXPECT_EQ(ReadFileBytes("data.txt~"), "old\r\n");
      EXPECT_FALSE(fs::equivalent("data.txt", "data.txt~"));  // two files, not two names
#ifdef PROKAT_TEST_PERMISSIONS
      EXPECT_EQ(fs::status("data.txt~").permissions(),
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
      EXPECT_EQ(Entries(), (std::set<std::string>{"data.txt", "data.txt~"}));
    } else {
      ExpectUntouched(".", {"data.txt"}, "data.txt", "old\r\n");
    }
  }
}

// A file hashed chunk by chunk on the cores has the hash of its bytes hashed in one stream, as
// a save hashes what it writes; one shorter than its size said is hashed as it is.
TEST(ContentHash, AFileHashedOnTheCoresHasTheHashOfItsBytes) {
  std::string bytes;
  for (std::size_t i = 0; i < (std::size_t{5} << 20) + 12345; ++i)
    bytes += static_cast<char>(i * 7 + i / 4093);
  WriteFileBytes("big.txt", bytes);
  const int fd = sys::Open("big.txt", O_RDONLY);
  ASSERT_GE(fd, 0);
  std::vector<char> room(64 * 1024);
  const HashRoom hashRoom{room.data(), room.size()};
  for (const std::size_t size : {bytes.size(), std::size_t{4} << 20, bytes.size() + (3u << 20)}) {
    SCOPED_TRACE(size);
    std::uint64_t alone = 0, onTheCores = 0;
    ASSERT_TRUE(HashOfFile(fd, size, hashRoom, alone));
    testing::SetHashOnTheCoresFrom(1);
    testing::SetParts(3);
    const bool read = HashOfFile(fd, size, hashRoom, onTheCores);
    testing::SetParts(0);
    testing::SetHashOnTheCoresFrom(0);
    ASSERT_TRUE(read);
    EXPECT_EQ(onTheCores, alone);
    ContentHash stream;
    stream.Add(bytes.data(), std::min(size, bytes.size()));
    EXPECT_EQ(alone, stream.Value());
  }
  sys::Close(fd);
  // Whole chunks worked out apart, then the rest.
  ContentHash apart;
  for (std::size_t at = 0; at + ContentHash::kChunk <= bytes.size(); at += ContentHash::kChunk)
    apart.AddChunk(ContentHash::ChunkValue(bytes.data() + at));
  const std::size_t whole = bytes.size() / ContentHash::kChunk * ContentHash::kChunk;
  apart.Add(bytes.data() + whole, bytes.size() - whole);
  ContentHash stream;
  stream.Add(bytes.data(), bytes.size());
  EXPECT_EQ(apart.Value(), stream.Value());
}

TEST(ContentHash, TheSameBytesHashTheSameHoweverTheyAreCut) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7 + i / 13);
  ContentHash whole;
  whole.Add(bytes.data(), bytes.size());
  for (const std::size_t piece : {1u, 3u, 31u, 32u, 33u, 64u, 999u}) {
    ContentHash cut;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      cut.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
    EXPECT_EQ(cut.Value(), whole.Value()) << piece;
  }
  // One byte changed, moved or added changes it.
  for (const std::size_t at : {0u, 31u, 32u, 500u, 999u}) {
    std::string other = bytes;
    other[at] = static_cast<char>(other[at] ^ 1);
    ContentHash changed;
    changed.Add(other.data(), other.size());
    EXPECT_NE(changed.Value(), whole.Value()) << at;
  }
  ContentHash longer;
  longer.Add((bytes + '\0').data(), bytes.size() + 1);
  EXPECT_NE(longer.Value(), whole.Value());
}

}  // namespace
}  // namespace core
