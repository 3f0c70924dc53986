// Reading a text file line by line: the line breaks, Ctrl-Z, lines of any length and reads of
// any size.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/FileSizes.h"
#include "core/TextFileHelpers.h"

namespace core {
namespace {

TEST(LineReading, LineBreaksCarriageReturnsAndCtrlZ) {
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"a\rb\r\n", {"ab"}},  // a lone CR is dropped, not a break
      {"a\r\r\n", {"a"}},
      {"\rx\r", {"x"}},
      {"a\r\nb", {"a", "b"}},  // the last line without a break
      {"", {}},
      {"\r\n", {""}},
      {"a\r\n\r\n", {"a", ""}},
      {"  a  \r\n", {"  a  "}},
      {"a\r\n\x1a"
       "b\r\n",
       {"a"}},  // Ctrl-Z where the end is tested ends the file
      {"\x1a", {}},
      {"ab\x1a"
       "cd\r\nef\r\n",
       {"ab", "ef"}},  // inside a line it ends the line's text
      {"ab\x1a\r\n\x1a"
       "x",
       {"ab"}},
      {"\xCF\xF0\xEE\xEA\xE0\xF2\r\n\xC0\xE1\xE2\r\n",
       {"\xCF\xF0\xEE\xEA\xE0\xF2", "\xC0\xE1\xE2"}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    WriteFileBytes("data.txt", c.bytes);
    EXPECT_EQ(ReadLines("data.txt"), c.lines) << ::testing::PrintToString(c.bytes);
  }
}

TEST(LineReading, RentalGroupsAskForTheEndOnlyBeforeEachRental) {
  const std::string rental = "19.06.2015 15:44:26\r\n3\r\n150\r\nЛыжи\r\nИванов\r\n";
  const struct {
    std::string bytes;
    Lines cells;
  } cases[] = {
      {rental, {"19.06.2015 15:44:26", "3", "150", "Лыжи", "Иванов"}},
      {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n", {"1", "2", "3", "4", "5", "6", "7", "", "", ""}},
      {"1\r\n2\r\n3\r\n4\r\n5\r\n\r\n", {"1", "2", "3", "4", "5", "", "", "", "", ""}},
      {"1\r\n2\r\n3\r\n4\r\n5", {"1", "2", "3", "4", "5"}},
      {"1\n2\n3\n4\n5\n", {"1", "2", "3", "4", "5"}},
      {rental + "\x1a" + rental, {"19.06.2015 15:44:26", "3", "150", "Лыжи", "Иванов"}},
      // Inside a rental a Ctrl-Z is not where the end is tested: it only cuts its line.
      {"1\r\n2\r\n\x1a"
       "3\r\n4\r\n5\r\n",
       {"1", "2", "", "4", "5"}},
  };
  for (const auto& c : cases) {
    WriteFileBytes("data.txt", c.bytes);
    EXPECT_EQ(ReadRentals("data.txt"), c.cells) << ::testing::PrintToString(c.bytes);
  }
}

TEST(LineReading, ReadingPastTheEndGivesEmptyTexts) {
  WriteFileBytes("data.txt", "only\r\n");
  TextFile f("data.txt");
  f.Reset();
  EXPECT_EQ(f.ReadLn(), "only");
  EXPECT_TRUE(f.Eof());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.ReadLn(), "");
  EXPECT_TRUE(f.Eof());
  f.Close();
  EXPECT_FALSE(f.IsOpen());
}

TEST(LineReading, LinesHaveNoLengthLimitAndCrossTheReadBuffer) {
  const std::size_t mib = std::size_t{1} << 20;
  const Lines lines = {std::string(300, 'x'), std::string(mib, 'y'), "short",
                       std::string(3 * mib + 17, '\xE9'), ""};
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  WriteFileBytes("data.txt", bytes);
  EXPECT_EQ(ReadLines("data.txt"), lines);

  // CR as the last byte of one read, LF as the first of the next.
  WriteFileBytes("data.txt", std::string(mib - 1, 'a') + "\r\nb\r\n");
  EXPECT_EQ(ReadLines("data.txt"), (Lines{std::string(mib - 1, 'a'), "b"}));
  // Ctrl-Z as the first byte of the next read, where the end is tested.
  WriteFileBytes("data.txt", std::string(mib - 2, 'a') + "\r\n\x1a" + "b\r\n");
  EXPECT_EQ(ReadLines("data.txt"), (Lines{std::string(mib - 2, 'a')}));
}

TEST(LineReading, ManyShortLinesReadInOrder) {
  Lines lines;
  std::string bytes;
  for (int i = 0; i < 300000; ++i) {
    lines.push_back(std::to_string(i));
    bytes += lines.back() + (i % 3 ? "\r\n" : "\n");
  }
  WriteFileBytes("data.txt", bytes);
  EXPECT_EQ(ReadLines("data.txt"), lines);
}

// The reader looks for line breaks 64 bytes at a time and reads the file 1 MiB at a time, the
// writer copies short lines by fixed-size moves: lines of every length up to a few windows,
// their breaks, lone CRs and Ctrl-Z at every offset in a window and across the buffer's ends.
TEST(LineReading, LinesOfEveryLengthAndEveryBreakAtAnyOffset) {
  Lines lines;
  std::string bytes;
  for (int i = 0; bytes.size() < (std::size_t{5} << 19); ++i) {
    std::string text;
    for (int k = 0; k < i % 141; ++k) text += static_cast<char>('a' + (i + k) % 26);
    std::string written = text;
    if (i % 7 == 3) written.insert(written.size() / 2, "\r");  // dropped
    // Ctrl-Z ends the line's text (first in a line, where the end is tested, it ends the file).
    if (i % 11 == 5 && !text.empty()) written += std::string("\x1a") + "cut";
    bytes += written + (i % 3 == 0 ? "\n" : "\r\n");
    lines.push_back(text);
  }
  WriteFileBytes("data.txt", bytes);
  EXPECT_EQ(ReadLines("data.txt"), lines);

  // Written back: each line then CR LF, also across the ends of the writer's buffer.
  WriteLines("data.txt", lines);
  std::string saved;
  for (const auto& line : lines) saved += line + "\r\n";
  EXPECT_EQ(ReadFileBytes("data.txt"), saved);
}

// The reader asks for more bytes wherever a line, a CR LF pair or a Ctrl-Z happens to lie: a
// reading a few bytes at a time (testing::SetFileSizes) gives what one read of all gives.
TEST(LineReading, ReadingAFewBytesAtATimeGivesTheSameLines) {
  std::mt19937 random(20261222);
  const char* const pieces[] = {"a", "bcd", "\r\n", "\n", "\r", "\x1a", "\r\n\x1a", ""};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    for (int n = static_cast<int>(random() % 300); n > 0; --n)
      bytes += pieces[random() % std::size(pieces)];
    WriteFileBytes("data.txt", bytes);
    const Lines lines = ReadLines("data.txt"), rentals = ReadRentals("data.txt");
    const std::size_t read = 1 + random() % 70;
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(read) + " bytes a read");
    testing::SetFileSizes({.read = read});
    EXPECT_EQ(ReadLines("data.txt"), lines);
    EXPECT_EQ(ReadRentals("data.txt"), rentals);
    testing::SetFileSizes({});
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace core
