// The load of a big register on several cores: the table it makes must be the one the
// line-by-line load makes, for every file, and it must stay a table like any other afterwards.
// Parts are forced onto small files here (core::testing::SetParts), so that every path runs.
#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <cerrno>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Unit1.h"
#include "common/TestMain.h"
#include "core/FaultInjection.h"
#include "core/Parallel.h"
#include "ui/UiTestForm.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

struct Loaded {
  Rows rows;
  std::vector<std::string> errors;
};

// What a main window loads from the bytes, the load split into the given parts (0: the normal
// choice, one part for a small file).
Loaded Load(const std::string& bytes, int parts) {
  WriteFileBytes("data.txt", bytes);
  CapturedErrors errors;
  core::testing::SetParts(parts);
  TForm1 w(nullptr);
  core::testing::SetParts(0);
  Loaded loaded;
  for (int r = 0; r < w.Table->RowCount(); ++r) loaded.rows.push_back(w.Table->Rows(r));
  loaded.errors = errors.Texts;
  return loaded;
}

std::string Register(int rentals) {
  std::string out;
  for (int i = 0; i < rentals; ++i)
    out += std::to_string(1 + i % 28) + ".06.2015 " + std::to_string(i % 24) + ":00:00\r\n" +
           std::to_string(1 + i % 12) + "\r\n" + std::to_string(50 + i) + "\r\n" +
           ui::Ansi(i % 2 ? u"Лыжи" : u"Коньки") + "\r\n" + ui::Ansi(u"Петров П. ") +
           std::to_string(i) + "\r\n";
  return out;
}

TEST(LoadInParts, MakesTheTableOfTheLineByLineLoad) {
  const std::string rentals = Register(40);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a register as saved", rentals},
      {"a short last rental", rentals + "01.01.2016\r\n7\r\n"},
      {"LF only and no break at the end", "a\nb\nc\nd\ne\nf\ng\nh"},
      {"empty lines", std::string(37, '\n')},
      {"a lone CR (read line by line)", rentals + "x\ry\r\n"},
      {"Ctrl-Z (read line by line)", rentals + "x\x1ay\r\n" + rentals},
      {"a line too long for a part", "a\r\n" + std::string(70000, 'n') + "\r\n" + rentals},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Loaded expected = Load(c.bytes, 1);
    EXPECT_TRUE(expected.errors.empty());
    for (int parts : {2, 3, 9})
      EXPECT_EQ(Load(c.bytes, parts).rows, expected.rows) << parts << " parts";
  }
}

TEST(LoadInParts, RandomRegistersLoadAsLineByLine) {
  std::mt19937 random(7);
  const char* const tokens[] = {"1", "Лыжи", "01.02.2015 3:04:05", "\r\n", "\r\n", "\n", ""};
  for (int round = 0; round < 60; ++round) {
    std::string bytes;
    for (int t = static_cast<int>(random() % 400); t > 0; --t) bytes += tokens[random() % 7];
    const int parts = 2 + static_cast<int>(random() % 12);
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(parts) + " parts");
    ASSERT_EQ(Load(bytes, parts).rows, Load(bytes, 1).rows);
  }
}

TEST(LoadInParts, TheTableWorksAsAnyOtherAfterwards) {
  const std::string bytes = Register(30);
  WriteFileBytes("data.txt", bytes);
  core::testing::SetParts(4);
  TForm1 w(nullptr);
  core::testing::SetParts(0);
  ASSERT_EQ(w.Table->RowCount(), 32);
  // The store keeps the file's bytes as they were read, beside its first small chunk (where a
  // line-by-line load of this little puts all its texts): the rows did come from the parts.
  ASSERT_GE(w.Table->Store().ArenaBytes(), std::size_t{64 * 1024} + bytes.size());
  // New texts after the loaded ones, a row changed in place, one deleted, a sort.
  w.Table->SetRowCount(33);
  for (int k = 0; k < 5; ++k) w.Table->SetCells(k, 32, "new " + std::to_string(k));
  w.Table->SetCells(4, 2, "changed");
  EXPECT_EQ(w.Table->Cells(4, 2), "changed");
  EXPECT_EQ(w.Table->Cells(2, 32), "new 2");
  const std::vector<std::string> third = w.Table->Rows(4);
  w.Table->SetRow(3);
  w.BtnDel->Click();
  EXPECT_EQ(w.Table->Rows(3), third);
  CapturedErrors errors;
  w.BtnSave->Click();
  EXPECT_TRUE(errors.Texts.empty());
  const Loaded again = Load(*ReadFileBytes("data.txt"), 1);
  Rows now;
  for (int r = 0; r < w.Table->RowCount(); ++r) now.push_back(w.Table->Rows(r));
  EXPECT_EQ(again.rows, now);
}

// Read failures, counted from several threads at once.
std::atomic<int> readCalls{0};
std::atomic<int> failReadAt{0};  // -1: every read fails

int FailARead(core::SysCall call) {
  if (call != core::SysCall::Read) return 0;
  const int n = ++readCalls;
  const int at = failReadAt.load();
  return at == -1 || n == at ? EIO : 0;
}

TEST(LoadInParts, AReadFailingInAPartIsReadAgainLineByLine) {
  const std::string bytes = Register(200);
  const Loaded expected = Load(bytes, 1);
  readCalls = 0;
  failReadAt = 0;
  core::testing::SetFaultHook(&FailARead);
  Load(bytes, 3);
  // Every read is the split's: the hash of the register, just written (a time stamp that
  // recent cannot tell a later change), is of the bytes the split read, not of a second reading.
  const int reads = readCalls.load();
  EXPECT_GT(reads, 1);
  for (int at = 1; at <= reads; ++at) {
    SCOPED_TRACE("read " + std::to_string(at) + " fails");
    readCalls = 0;
    failReadAt = at;
    const Loaded loaded = Load(bytes, 3);
    EXPECT_TRUE(loaded.errors.empty());
    EXPECT_EQ(loaded.rows, expected.rows);
  }
  // Every read failing: the line-by-line load reports it, with the table still empty.
  failReadAt = -1;
  const Loaded failed = Load(bytes, 3);
  EXPECT_EQ(failed.errors, std::vector<std::string>{"I/O error 1117."});
  EXPECT_EQ(failed.rows.size(), 2u);
}

}  // namespace
