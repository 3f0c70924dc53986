// Splitting a file's lines into parts for several threads: the rows the parts read must be the
// rows that reading the lines one by one makes, and a file that reading treats specially must
// not be split at all.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/TestMain.h"
#include "core/FaultInjection.h"
#include "core/FileSizes.h"
#include "core/Parallel.h"
#include "core/TextFile.h"
#include "fuzz/LineModel.h"

namespace core {
namespace {

using Cells = std::vector<std::string>;

// The rows as the loader reads them line by line: the end asked for before each group only.
Cells ReadGroups(const char* name, int group) {
  TextFile f(name);
  f.Reset();
  Cells cells;
  while (!f.Eof())
    for (int k = 0; k < group; ++k) cells.push_back(f.ReadLn());
  f.Close();
  return cells;
}

// The line from at in the split's text without its line break, as the cell store reads it; at
// moves on to the next. Lines past the file's end are the padding's, empty.
std::string_view NextLine(const LineSplit& split, std::uint64_t& at) {
  const char* const data = split.SharedText()->data();
  const char* const from = data + at;
  const auto* lf = static_cast<const char*>(
      std::memchr(from, '\n', split.Bytes() + static_cast<std::uint64_t>(split.Group()) - at));
  std::size_t n = static_cast<std::size_t>(lf - from);
  at += n + 1;
  if (n > 0 && from[n - 1] == '\r') --n;  // every CR of a split file is the first half of CR LF
  return {from, n};
}

// The rows as the parts of a split lay them out, one part after another; false when not split.
bool ReadSplit(const char* name, int group, int parts, Cells& cells, bool& failed,
               bool checkPosition = true) {
  testing::SetParts(parts);
  TextFile f(name);
  f.Reset();
  const LineSplit split = f.SplitLines(group);
  testing::SetParts(0);
  cells.clear();
  failed = false;
  if (split.Parts() == 0) return false;
  EXPECT_EQ(split.FirstRow(0), 0u);
  for (int k = 0; k < split.Parts(); ++k) {
    EXPECT_LE(split.FirstRow(k), split.FirstRow(k + 1));
    for (std::size_t r = split.FirstRow(k); r < split.FirstRow(k + 1); ++r) {
      std::uint64_t at = split.RowStart(k, r);
      for (int c = 0; c < group; ++c) cells.emplace_back(NextLine(split, at));
    }
  }
  failed = split.Failed();
  EXPECT_EQ(cells.size(), split.Rows() * static_cast<std::size_t>(group));
  // The file's own reading is where it was: from the first line.
  if (checkPosition) {
    Cells again;
    while (!f.Eof())
      for (int k = 0; k < group; ++k) again.push_back(f.ReadLn());
    EXPECT_EQ(again, ReadGroups(name, group));
  }
  f.Close();
  return true;
}

TEST(LineSplit, PartsReadTheRowsOfTheLineByLineReading) {
  const std::string x200(200, 'x');
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"CR LF", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n"},
      {"LF", "a\nb\nc\nd\ne\nf\ng\n"},
      {"both, and no break after the last line", "a\r\nb\nc\r\nd\ne\r\nlast"},
      {"empty lines", "\r\n\r\n\n\r\n\n\r\n\r\n"},
      {"one line", "only"},
      {"one line break", "\n"},
      {"groups of long lines across the parts",
       x200 + "\r\n" + x200 + "1\r\n\r\n" + x200 + "2\r\n" + x200 + "3\r\n" + x200 + "\r\n"},
      {"bytes of every value but CR and Ctrl-Z",
       [] {
         std::string s;
         for (int b = 0; b < 256; ++b)
           if (b != '\r' && b != 26) s += static_cast<char>(b);
         return s + s + "\r\n" + s;
       }()},
  };
  for (const auto& c : cases)
    for (int group : {1, 2, 5})
      for (int parts : {2, 3, 7, kMaxParts}) {
        SCOPED_TRACE(std::string(c.what) + ", group " + std::to_string(group) + ", parts " +
                     std::to_string(parts));
        WriteFileBytes("lines.txt", c.bytes);
        Cells cells;
        bool failed;
        ASSERT_TRUE(ReadSplit("lines.txt", group, parts, cells, failed));
        EXPECT_FALSE(failed);
        EXPECT_EQ(cells, ReadGroups("lines.txt", group));
      }
}

TEST(LineSplit, FilesThatTheReadingTreatsSpeciallyAreNotSplit) {
  const std::string before(300, 'a');  // puts the special byte in a later part
  const struct {
    const char* what;
    std::string bytes;
    bool split;
  } cases[] = {
      {"a lone CR", before + "\nb\rc\n", false},
      {"CR CR LF", before + "\nb\r\r\n", false},
      {"a CR as the last byte", before + "\nb\r", false},
      {"Ctrl-Z inside a line",
       before + "\nb\x1a"
                "c\n",
       false},
      {"Ctrl-Z at a line's start", before + "\n\x1a\n", false},
      {"Ctrl-Z as the last byte", before + "\n\x1a", false},
      {"CR LF across a 64-byte boundary", std::string(63, 'a') + "\r\n" + before + "\r\n", true},
      {"an empty file", "", false},
  };
  for (const auto& c : cases)
    for (int parts : {2, 5}) {
      SCOPED_TRACE(std::string(c.what) + ", parts " + std::to_string(parts));
      WriteFileBytes("lines.txt", c.bytes);
      Cells cells;
      bool failed;
      EXPECT_EQ(ReadSplit("lines.txt", 5, parts, cells, failed), c.split);
      if (c.split) {
        EXPECT_EQ(cells, ReadGroups("lines.txt", 5));
      }
    }
}

TEST(LineSplit, RandomFilesReadAsLineByLine) {
  std::mt19937 random(20261222);
  const char* const plain[] = {"a",  "bc",   "\xdf\xe0", "12.06.2015 9:05:00",
                               "\n", "\r\n", "\r\n",     ""};
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    const int tokens = static_cast<int>(random() % 600);
    for (int t = 0; t < tokens; ++t) bytes += plain[random() % std::size(plain)];
    // One file in four gets a byte that makes it unsplittable.
    const bool special = random() % 4 == 0 && !bytes.empty();
    if (special) bytes.insert(random() % bytes.size(), random() % 2 ? "\x1a" : "\r?");
    const int group = 1 + static_cast<int>(random() % 6);
    const int parts = 2 + static_cast<int>(random() % (kMaxParts - 1));
    SCOPED_TRACE("round " + std::to_string(round));
    WriteFileBytes("lines.txt", bytes);
    Cells cells;
    bool failed;
    const bool split = ReadSplit("lines.txt", group, parts, cells, failed);
    ASSERT_EQ(split, !special && !bytes.empty());
    if (split) {
      EXPECT_FALSE(failed);
      ASSERT_EQ(cells, ReadGroups("lines.txt", group));
    }
  }
}

TEST(LineSplit, ALineLongerThanTheLimitFailsThePartThatReadsIt) {
  for (const std::size_t length : {LineSplit::kMaxLine, LineSplit::kMaxLine + 1}) {
    for (const char* end : {"\r\n", ""}) {
      SCOPED_TRACE(std::to_string(length) + (*end ? " with CR LF" : " at the end"));
      const std::string bytes = "a\r\nb\r\n" + std::string(length, 'z') + end;
      WriteFileBytes("lines.txt", bytes);
      Cells cells;
      bool failed;
      ASSERT_TRUE(ReadSplit("lines.txt", 1, 3, cells, failed));
      EXPECT_EQ(failed, length > LineSplit::kMaxLine);
      if (!failed) {
        EXPECT_EQ(cells, ReadGroups("lines.txt", 1));
      }
    }
  }
}

// Small files taken as big ones (testing::SetFileSizes): read a few bytes at a time, with a
// short line limit, the parts still read the rows the line-by-line reading makes, or fail
// where a line is longer than the limit.
TEST(LineSplit, RandomFilesReadInSmallPiecesWithAShortLimitAsLineByLine) {
  std::mt19937 random(20261223);
  const char* const plain[] = {"a", "bcdefgh", "\xdf\xe0", "12.06.2015 9:05:00", "\n", "\r\n", ""};
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    const int tokens = static_cast<int>(random() % 2000);
    for (int t = 0; t < tokens; ++t) bytes += plain[random() % std::size(plain)];
    const std::size_t piece = 64 * (1 + random() % 4);
    const std::size_t maxLine = 8 + random() % 60;
    const std::size_t longest = fuzz::LongestLine(bytes);
    const int group = 1 + static_cast<int>(random() % 6);
    const int parts = 2 + static_cast<int>(random() % (kMaxParts - 1));
    SCOPED_TRACE("round " + std::to_string(round));
    WriteFileBytes("lines.txt", bytes);
    testing::SetFileSizes({.piece = piece, .maxLine = maxLine});
    Cells cells;
    bool failed;
    const bool split = ReadSplit("lines.txt", group, parts, cells, failed);
    testing::SetFileSizes({});
    ASSERT_EQ(split, !bytes.empty());
    if (!split) continue;
    ASSERT_EQ(failed, longest > maxLine) << longest;
    if (!failed) {
      ASSERT_EQ(cells, ReadGroups("lines.txt", group));
    }
  }
}

// Read failures, counted from several threads at once.
std::atomic<int> readCalls{0};
std::atomic<int> failReadAt{0};  // -1: every read fails

int FailARead(SysCall call) {
  if (call != SysCall::Read) return 0;
  const int n = ++readCalls;
  const int at = failReadAt.load();
  return at == -1 || n == at ? EIO : 0;
}

// The whole file is read while it is split: a failed read anywhere leaves it unsplit, and the
// line-by-line reading then meets the failure.
TEST(LineSplit, AFailedReadLeavesTheFileUnsplit) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  WriteFileBytes("lines.txt", bytes);
  // How many reads a split makes: one at least for each part.
  readCalls = 0;
  failReadAt = 0;
  testing::SetFaultHook(&FailARead);
  Cells cells;
  bool failed;
  ASSERT_TRUE(ReadSplit("lines.txt", 5, 4, cells, failed, false));
  const int reads = readCalls.load();
  ASSERT_GE(reads, 4);
  for (int at = 1; at <= reads; ++at) {
    SCOPED_TRACE("read " + std::to_string(at) + " fails");
    readCalls = 0;
    failReadAt = at;
    const bool split = ReadSplit("lines.txt", 5, 4, cells, failed, false);
    EXPECT_FALSE(split);
  }
  failReadAt = -1;
  EXPECT_FALSE(ReadSplit("lines.txt", 5, 4, cells, failed, false));
}

}  // namespace
}  // namespace core
