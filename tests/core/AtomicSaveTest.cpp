// Saving a text file: CR LF after every line, the target replaced whole at Close and only
// then, with its permissions and its symbolic links; a save that fails keeps the old file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "common/Posix.h"
#include "core/FaultInjection.h"
#include "core/TextFileHelpers.h"
#include "core/WriteBehind.h"

namespace core {
namespace {

TEST(AtomicSave, WritingPutsCrLfAfterEveryLineAndReplacesTheFileAtClose) {
  WriteFileBytes("data.txt", "old\r\n");
  TextFile f("data.txt");
  f.Rewrite();
  f.WriteLn("19.06.2015 15:44:26");
  f.WriteLn("");
  f.WriteLn("\xCB\xFB\xE6\xE8 ");
#ifdef _WIN32
  // Windows: while it is replaced, the file is shared with no one, not even a reader.
  EXPECT_EQ(ReadFileBytes("data.txt"), std::nullopt);
#else
  EXPECT_EQ(ReadFileBytes("data.txt"), "old\r\n");  // nothing reaches the target before Close
#endif
  f.Close();
  EXPECT_EQ(ReadFileBytes("data.txt"), "19.06.2015 15:44:26\r\n\r\n\xCB\xFB\xE6\xE8 \r\n");
  // The replaced file stays beside it as the backup.
  EXPECT_EQ(Entries(), (std::set<std::string>{"data.txt", "data.txt~"}));
  EXPECT_EQ(ReadFileBytes("data.txt~"), "old\r\n");

  WriteLines("empty.txt", {});
  EXPECT_EQ(ReadFileBytes("empty.txt"), "");
}

const std::thread::id testThread = std::this_thread::get_id();

#ifdef _WIN32
// Windows: the writes that would go past the page cache are plain ones made by the writer
// thread (WriteBehind), where every other write is the caller's.
bool WritingDirectly() { return std::this_thread::get_id() != testThread; }
#else
// Whether the hook's write goes to a temporary file open past the page cache (O_DIRECT).
bool WritingDirectly() {
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string name = fs::read_symlink(entry.path(), error).filename().string();
    if (!name.starts_with(".data.txt.") || !name.ends_with(".tmp")) continue;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    std::string key;
    unsigned long flags = 0;
    while (info >> key)
      if (key == "flags:" && (info >> std::oct >> flags)) return (flags & O_DIRECT) != 0;
  }
  return false;
}
#endif

#ifdef _WIN32
// Windows: the writer thread's writes stand for the direct ones.
bool TakesDirectWrites() { return true; }
#else
// Whether the current folder's file system takes a write past the page cache at all.
bool TakesDirectWrites() {
  const int fd = ::open("direct.probe", O_WRONLY | O_CREAT | O_TRUNC | O_DIRECT, 0600);
  if (fd < 0) return false;
  void* const block = ::operator new[](4096, std::align_val_t{4096});
  std::memset(block, 'x', 4096);
  const bool taken = ::write(fd, block, 4096) == 4096;
  ::operator delete[](block, std::align_val_t{4096});
  ::close(fd);
  ::unlink("direct.probe");
  return taken;
}
#endif

// A big save goes past the page cache once a write through it is slow (here: always), through
// the aligned buffers whatever the lines and blocks it is given; a file system that refuses a
// direct write has it written the usual way, in order: the writer thread's writes after the
// refusal are held back a little, and nothing of the caller's may overtake them. Byte for
// byte the same file either way.
TEST(AtomicSave, ABigFileIsTheSameWrittenPastThePageCache) {
  std::string block;
  for (int i = 0; block.size() < (std::size_t{3} << 20); ++i)
    block += "19.06.2015 15:44:" + std::to_string(i % 60) + "\r\n";
  static int directWrites, refusals;
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "direct writes refused" : "direct writes taken");
    directWrites = refusals = 0;
    static bool refuseThem;
    refuseThem = refuse;
    testing::SetFaultHook([](SysCall call) {
      if (call != SysCall::Write) return 0;
      if (refusals == 1 && std::this_thread::get_id() != testThread)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!WritingDirectly()) return 0;
      ++directWrites;
      if (!refuseThem || refusals > 0) return 0;
      ++refusals;
      return EINVAL;
    });
    std::string expected;
    testing::SetAlwaysDirect(true);
    {
      TextFile f("data.txt");
      f.Rewrite();
      for (int round = 0; round < 12; ++round) {
        // A block from an odd place and of an odd size, then lines of every length.
        const std::string_view part(block.data() + round * 7 + 1, block.size() - round * 13 - 5);
        f.WriteBytes(part);
        expected += part;
        for (std::size_t n = 0; n < 300; n += 7) {
          const std::string line(n + round, static_cast<char>('a' + round));
          f.WriteLn(line);
          expected += line + "\r\n";
        }
      }
      f.Close();
    }
    testing::SetFaultHook(nullptr);
    testing::SetAlwaysDirect(false);
    // Compared whole, not line by line: a difference in megabytes of lines is no diff to print.
    const std::string written = ReadFileBytes("data.txt").value_or("");
    EXPECT_TRUE(written == expected)
        << written.size() << " bytes written of " << expected.size() << ", the first difference at "
        << std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first -
               written.begin();
    if (directWrites == 0) GTEST_SKIP() << "this file system takes no direct writes";
    EXPECT_EQ(refusals, refuse ? 1 : 0);
    EXPECT_GT(directWrites, refuse ? 0 : 5);
  }
}

// Bytes that lie in memory as they will in the file, block for block (a loaded register's rows
// written back where they were read from), go to the disk from where they lie, past the page
// cache, in pieces that continue one another; after lines that leave the file off a block
// boundary, the bytes up to the next one go first. Lines and blocks from elsewhere between them,
// and a file system that refuses direct writes, change nothing in the bytes written or in the
// hash the save records of them.
TEST(AtomicSave, BytesLyingAsInTheFileGoToItStraightFromWhereTheyLie) {
  if (!TakesDirectWrites()) GTEST_SKIP() << "this file system takes no direct writes";
  constexpr std::size_t kAlign = 4096;
  const std::size_t size = std::size_t{13} << 20;  // more than one piece of 8 MiB
  struct AlignedDelete {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kAlign}); }
  };
  const std::unique_ptr<char[], AlignedDelete> memory(
      static_cast<char*>(::operator new[](size, std::align_val_t{kAlign})));
  for (std::size_t i = 0; i < size; ++i) memory[i] = "19.06.2015 15:44:26\r\n"[i % 21];
  const std::string_view bytes(memory.get(), size);
  // Each case: a line first (its length, CR LF included, or none), the block's pieces from
  // where to where, and a line between two of them (after the piece of that number).
  struct Case {
    const char* what;
    std::size_t lineFirst;
    std::vector<std::size_t> cuts;
    int lineAfter;
    bool inPlace;  // the block's first piece goes straight from memory
  };
  const std::vector<Case> cases = {
      {"the whole block at once", 0, {0, size}, -1, true},
      {"pieces cut anywhere", 0, {0, 1, 4095, (3u << 20) + 17, (8u << 20) + 1, size}, -1, true},
      {"after a line of a whole block", kAlign, {kAlign, size}, -1, true},
      {"after a short line", 100, {100, (9u << 20) + 5, size}, -1, true},
      {"a line between the pieces", 0, {0, (5u << 20) + 3, size}, 0, true},
      {"a line and then the block from its start: off by the line", 10, {0, size}, -1, false},
  };
  static int directWrites, refusals;
  static bool refuseThem;
  for (const Case& c : cases) {
    for (const bool refuse : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (refuse ? ", direct writes refused" : ""));
      directWrites = refusals = 0;
      refuseThem = refuse;
      testing::SetFaultHook([](SysCall call) {
        if (call != SysCall::Write || !WritingDirectly()) return 0;
        ++directWrites;
        if (!refuseThem || refusals > 0) return 0;
        ++refusals;
        return EINVAL;
      });
      std::string expected;
      FileVersion version;
      {
        TextFile f("data.txt", &version);
        f.Rewrite();
        if (c.lineFirst > 0) {
          const std::string line(c.lineFirst - 2, 'a');
          f.WriteLn(line);
          expected += line + "\r\n";
        }
        for (std::size_t k = 0; k + 1 < c.cuts.size(); ++k) {
          const std::string_view piece = bytes.substr(c.cuts[k], c.cuts[k + 1] - c.cuts[k]);
          f.WriteBytes(piece);
          expected += piece;
          if (static_cast<int>(k) == c.lineAfter) {
            f.WriteLn("between");
            expected += "between\r\n";
          }
        }
        f.WriteLn("last");
        expected += "last\r\n";
        f.Close();
      }
      testing::SetFaultHook(nullptr);
      const std::string written = ReadFileBytes("data.txt").value_or("");
      EXPECT_TRUE(written == expected)
          << written.size() << " bytes written of " << expected.size()
          << ", the first difference at "
          << std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first -
                 written.begin();
      ASSERT_TRUE(version.hashed);  // saved just now: the time stamp is too recent to tell by
      ContentHash hash;
      hash.Add(expected.data(), expected.size());
      EXPECT_EQ(version.hash, hash.Value());
      if (!c.inPlace) continue;  // through the page cache, or past it once that was slow
      EXPECT_GT(directWrites, 0);
      EXPECT_EQ(refusals, refuse ? 1 : 0);
    }
  }
}

// A write that fails while bytes go to the disk straight from memory fails the save as any
// write does, wherever it comes: the target stays as it was and nothing is left beside it.
TEST(AtomicSave, AFailingWriteStraightFromMemoryKeepsTheOldFile) {
  if (!TakesDirectWrites()) GTEST_SKIP() << "this file system takes no direct writes";
  constexpr std::size_t kAlign = 4096;
  const std::size_t size = std::size_t{21} << 20;
  struct AlignedDelete {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kAlign}); }
  };
  const std::unique_ptr<char[], AlignedDelete> memory(
      static_cast<char*>(::operator new[](size, std::align_val_t{kAlign})));
  std::memset(memory.get(), 'x', size);
  static int directWrites, failAt;
  for (failAt = 1; failAt <= 3; ++failAt) {
    SCOPED_TRACE("direct write " + std::to_string(failAt) + " fails");
    fs::remove("data.txt~");
    WriteFileBytes("data.txt", "old\r\n");
    directWrites = 0;
    testing::SetFaultHook([](SysCall call) {
      if (call != SysCall::Write || !WritingDirectly()) return 0;
      return ++directWrites == failAt ? ENOSPC : 0;
    });
    const IoFailure failure = InOutErrorOf([&] {
      TextFile f("data.txt");
      f.Rewrite();
      f.WriteBytes({memory.get(), size});
      f.WriteLn("last");
      f.Close();
    });
    testing::SetFaultHook(nullptr);
    EXPECT_EQ(failure.code, kDiskFull);
    ExpectUntouched(".", {"data.txt"}, "data.txt", "old\r\n");
  }
}

TEST(AtomicSave, WrittenLinesReadBackByteForByte) {
  std::string every;
  // CR and LF would end the line, and 26 is left out too, so the line holds 253 of the 256 byte
  // values, zero among them.
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n' && b != 26) every += static_cast<char>(b);
  // The third line is 3 MiB long (3 << 20 = 3145728 bytes), and the empty one and the outer spaces
  // must come back as well.
  const Lines lines = {every, "", std::string(3 << 20, 'z'), "  x  ", "\xC0\xFF"};
  WriteLines("data.txt", lines);
  EXPECT_EQ(ReadLines("data.txt"), lines);
  // A file in the saved form survives loading and saving unchanged.
  const std::string before = *ReadFileBytes("data.txt");
  WriteLines("data.txt", ReadLines("data.txt"));
  EXPECT_EQ(ReadFileBytes("data.txt"), before);
}

TEST(AtomicSave, AnUnfinishedWriteLeavesTheTargetAlone) {
  WriteFileBytes("data.txt", "old\r\n");
  {
    TextFile f("data.txt");
    f.Rewrite();
    f.WriteLn("new");
  }
  EXPECT_EQ(ReadFileBytes("data.txt"), "old\r\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"data.txt"}));
  {
    TextFile f("fresh.txt");
    f.Rewrite();
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"data.txt"}));
}

#ifdef PROKAT_TEST_PERMISSIONS
TEST(AtomicSave, TheReplacedFileKeepsItsPermissionsAndSymbolicLinksStay) {
  WriteFileBytes("data.txt", "old\r\n");
  fs::permissions("data.txt",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteLines("data.txt", {"new"});
  EXPECT_EQ(fs::status("data.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  fs::create_directory("real");
  WriteFileBytes("real/types.txt", "old\r\n");
  fs::create_symlink("real/types.txt", "types.txt");
  WriteLines("types.txt", {"Лыжи"});
  EXPECT_TRUE(fs::is_symlink("types.txt"));
  EXPECT_EQ(ReadFileBytes("real/types.txt"), "Лыжи\r\n");
  EXPECT_EQ(Entries("real"), (std::set<std::string>{"types.txt", "types.txt~"}));
  EXPECT_EQ(ReadFileBytes("real/types.txt~"), "old\r\n");

  fs::create_symlink("real/missing.txt", "dangling.txt");
  WriteLines("dangling.txt", {"x"});
  EXPECT_TRUE(fs::is_symlink("dangling.txt"));
  EXPECT_EQ(ReadFileBytes("real/missing.txt"), "x\r\n");
}
#endif

#ifdef PROKAT_TEST_PERMISSIONS
TEST(AtomicSave, AReadOnlyFolderRefusesTheWriteAtOnce) {
  fs::create_directory("ro");
  WriteFileBytes("ro/data.txt", "old\r\n");
  fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec);
  for (const char* name : {"ro/data.txt", "ro/new.txt"}) {
    TextFile f(name);
    const IoFailure failure = InOutErrorOf([&] { f.Rewrite(); });
    EXPECT_EQ(failure.code, kAccessDenied) << name;
    EXPECT_EQ(failure.message, "File access denied");
  }
  ExpectUntouched("ro", {"data.txt"}, "ro/data.txt", "old\r\n");
}
#endif

#ifdef PROKAT_TEST_RLIMIT
TEST(AtomicSave, AFullDiskDuringWritingIsError112AndKeepsTheOldFile) {
  WriteFileBytes("data.txt", "old\r\n");
  // The file-size limit stands in for a full disk: write() then fails with EFBIG.
  const int status = InChild([] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    TextFile f("data.txt");
    f.Rewrite();
    const IoFailure failure = InOutErrorOf([&] {
      for (int i = 0; i < 1000; ++i) f.WriteLn("19.06.2015 15:44:26");
      f.Close();
    });
    if (failure.code != kDiskFull || failure.message != "I/O error 112") return 11;
    if (f.IsOpen()) return 12;
    return 0;
  });
  EXPECT_EQ(status, 0);
  ExpectUntouched(".", {"data.txt"}, "data.txt", "old\r\n");
}
#endif

}  // namespace
}  // namespace core
