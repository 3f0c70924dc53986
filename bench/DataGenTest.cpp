// The benchmark's registers must be what the program itself reads and writes: this runs the
// generator and reads its files back with the program's own reader and conversions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "common/TestMain.h"
#include "core/Convert.h"
#include "core/DateTimeText.h"
#include "core/DateUtils.h"
#include "core/FormatSettings.h"
#include "core/TextFile.h"

void PrepareTestProcess(int&, char**) {}

namespace {

// Runs prokat_datagen in the current (temporary) folder.
void Generate(const std::string& args) {
  const std::string command = std::string("'") + PROKAT_DATAGEN + "' " + args;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::vector<std::string> Lines(const char* name) {
  core::TextFile f(name);
  f.Reset();
  std::vector<std::string> lines;
  while (!f.Eof()) lines.push_back(f.ReadLn());
  f.Close();
  return lines;
}

// A Cyrillic letter in Windows-1251: А to я, Ё, ё.
bool IsCyrillic(unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8; }
bool IsCapital(unsigned char c) { return (c >= 0xC0 && c <= 0xDF) || c == 0xA8; }

class DataGen : public testing::Test {
 protected:
  void SetUp() override {
    core::SetFormatSettings(core::TFormatSettings{});  // Russian
  }
};

TEST_F(DataGen, RentalsAreWhatTheProgramWritesAndReads) {
  constexpr int kCount = 3000;
  Generate(std::to_string(kCount) + " . --today=2025-06-18");

  // CR LF after every line, no bare LF, five lines per rental.
  const std::string bytes = ReadFileBytes("data.txt").value();
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n') {
      ++breaks;
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
    }
  EXPECT_EQ(breaks, 5u * kCount);

  const std::vector<std::string> types = Lines("types.txt");
  EXPECT_EQ(types.size(), 12u);
  const std::set<std::string> typeSet(types.begin(), types.end());
  EXPECT_EQ(typeSet.size(), types.size());

  const std::vector<std::string> lines = Lines("data.txt");
  ASSERT_EQ(lines.size(), 5u * kCount);
  const std::vector<std::string> tsv = [] {
    std::vector<std::string> rows;
    const std::string all = ReadFileBytes("data.tsv").value();
    std::size_t start = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i] == '\n') {
        rows.push_back(all.substr(start, i - start));
        start = i + 1;
      }
    return rows;
  }();
  ASSERT_EQ(tsv.size(), static_cast<std::size_t>(kCount));

  const core::TDateTime today = core::EncodeDate(2025, 6, 18);
  const core::TDateTime earliest = core::IncDay(today, -549);
  const core::TDateTime latest = core::IncDay(today, 549);
  int midnights = 0, afterToday = 0, thisWeek = 0;
  std::set<std::string> typesUsed;
  for (int i = 0; i < kCount; ++i) {
    const std::string* cell = &lines[static_cast<std::size_t>(5 * i)];
    SCOPED_TRACE("rental " + std::to_string(i) + ": " + cell[0]);

    // The date-time text reads back and is written the same way again.
    const core::TDateTime when = core::StrToDateTime(cell[0]);
    EXPECT_EQ(core::DateTimeToStr(when), cell[0]);
    EXPECT_TRUE(earliest <= when && when < latest);
    if (core::DateOf(when) == when) ++midnights;
    if (when > today) ++afterToday;
    if (core::IncDay(today, -2) <= when && when <= today) ++thisWeek;

    const int duration = core::StrToInt(cell[1]);
    const int price = core::StrToInt(cell[2]);
    EXPECT_TRUE(duration >= 1 && duration <= 12) << cell[1];
    EXPECT_TRUE(price >= 50 && price <= 1000) << cell[2];
    EXPECT_EQ(core::IntToStr(duration), cell[1]);
    EXPECT_EQ(core::IntToStr(price), cell[2]);

    EXPECT_TRUE(typeSet.count(cell[3])) << "type not in types.txt";
    typesUsed.insert(cell[3]);

    // Surname, first name, patronymic: Cyrillic words with a capital each, single blanks.
    const std::string& name = cell[4];
    EXPECT_TRUE(name.size() >= 20 && name.size() <= 40) << name.size();
    int words = 0;
    bool wordStart = true;
    for (const char ch : name) {
      const auto c = static_cast<unsigned char>(ch);
      if (c == ' ') {
        ASSERT_FALSE(wordStart) << "blank at a word's start";
        wordStart = true;
        continue;
      }
      ASSERT_TRUE(IsCyrillic(c)) << "byte " << int{c};
      if (wordStart) {
        EXPECT_TRUE(IsCapital(c));
        ++words;
      }
      wordStart = false;
    }
    EXPECT_EQ(words, 3);

    // The tab-separated copy holds the same five texts.
    EXPECT_EQ(tsv[static_cast<std::size_t>(i)],
              cell[0] + '\t' + cell[1] + '\t' + cell[2] + '\t' + cell[3] + '\t' + cell[4]);
  }
  // Enough of each kind that the sort and the summaries have something to do.
  EXPECT_GT(midnights, kCount / 40);
  EXPECT_GT(afterToday, kCount / 5);
  EXPECT_GT(thisWeek, 0);
  EXPECT_EQ(typesUsed.size(), types.size());
}

TEST_F(DataGen, TheSameSeedGivesTheSameBytes) {
  Generate("500 a");
  Generate("500 b");
  Generate("500 c --seed=7");
  for (const char* file : {"data.txt", "data.tsv", "types.txt"}) {
    SCOPED_TRACE(file);
    const std::string a = ReadFileBytes((std::string("a/") + file).c_str()).value();
    EXPECT_EQ(a, ReadFileBytes((std::string("b/") + file).c_str()).value());
    if (std::string(file) != "types.txt") {
      EXPECT_NE(a, ReadFileBytes((std::string("c/") + file).c_str()).value());
    }
  }
}

}  // namespace
