// A split file appended to the cell store in parts, against the rows of the line-by-line
// append: refused splits, a split whose read failed, and memory refused in the middle of changes
// all leave every row whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "common/TestMain.h"
#include "core/BigBlocks.h"
#include "core/CellStore.h"
#include "core/CellStoreFixture.h"
#include "core/FaultInjection.h"
#include "core/FileSizes.h"
#include "core/TextFile.h"

namespace core::cell_store_test {
namespace {

TEST(CellStore, AppendRowsInPartsMakesTheRowsOfTheLineByLineAppend) {
  const std::string rentals = Rentals(300, 20);
  struct Case {
    const char* what;
    std::string bytes;
    int parts;
    int rowsBefore;  // rows the store holds already
  };
  const std::vector<Case> cases = {
      {"a register as saved, two parts", rentals, 2, 0},
      {"the same in seven parts", rentals, 7, 0},
      {"onto rows already there", rentals, 3, 2},
      {"a short last group", rentals + "01.01.2016\r\n7\r\n", 4, 2},
      {"no line break at the end", rentals + "01.01.2016", 3, 0},
      {"empty lines", std::string(3000, '\n'), 3, 1},
      {"lines of the longest split length",
       std::string(LineSplit::kMaxLine, 'L') + "\r\n" + rentals +
           std::string(LineSplit::kMaxLine, 'M'),
       3, 0},
      // More text than one 2 MiB chunk per part.
      {"big parts", Rentals(120'000, 30), 2, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WriteFileBytes("rows.txt", k.bytes);
    Filled f(k.rowsBefore);
    ASSERT_TRUE(AppendInParts(f.store, "rows.txt", k.parts));
    const Table expected = AppendedLineByLine(f.model, "rows.txt", 5);
    ASSERT_EQ(Contents(f.store), expected);
    EXPECT_EQ(f.store.LiveBytes(), LiveBytes(expected));
    // A store like any other afterwards.
    Table model = expected;
    f.store.Set(1, 0, "changed");
    model[0][1] = "changed";
    f.store.EraseRow(1);
    model.erase(model.begin() + 1);
    f.store.SetRowCount(f.store.RowCount() + 1);
    model.emplace_back(5);
    f.store.Set(4, f.store.RowCount() - 1, "added");
    model.back()[4] = "added";
    EXPECT_EQ(Contents(f.store), model);
  }
}

// A split the store cannot take as it is leaves it as it was: the caller then appends the
// lines one by one.
TEST(CellStore, AppendRowsRefusedLeavesTheStoreAsItWas) {
  WriteFileBytes("rows.txt", Rentals(200, 20));
  {
    SCOPED_TRACE("rows of another length than the column count");
    Filled f(2);
    f.store.SetColCount(4);
    for (auto& row : f.model) row.resize(4);
    EXPECT_FALSE(AppendInParts(f.store, "rows.txt", 3, 5));
    EXPECT_EQ(Contents(f.store), f.model);
  }
  {
    SCOPED_TRACE("a line longer than the split's limit");
    testing::SetFileSizes({.maxLine = 20});
    Filled f(2);
    EXPECT_FALSE(AppendInParts(f.store, "rows.txt", 3));
    testing::SetFileSizes({});
    EXPECT_EQ(Contents(f.store), f.model);
  }
  {
    // The loaded rows take no slots: an erased row's slot waiting for reuse is no obstacle.
    SCOPED_TRACE("onto a store with an erased row");
    Filled f(4);
    f.store.EraseRow(2);
    f.model.erase(f.model.begin() + 2);
    EXPECT_TRUE(AppendInParts(f.store, "rows.txt", 3));
    EXPECT_EQ(Contents(f.store), AppendedLineByLine(f.model, "rows.txt", 5));
  }
}

std::atomic<int> readCalls{0};
std::atomic<int> failReadAt{0};  // the read that fails, counted from 1; 0 none

int FailARead(SysCall call) {
  if (call != SysCall::Read) return 0;
  return ++readCalls == failReadAt.load() ? EIO : 0;
}

// A read failing while the file is split: no split, so AppendRows refuses it and the store is
// as it was (the caller then reads line by line and meets the failure there); a split made
// once the reads work appends the rows.
TEST(CellStore, AppendRowsOfASplitWhoseReadFailedLeavesTheStoreAsItWas) {
  WriteFileBytes("rows.txt", Rentals(3000, 20));
  Table before = Filled(2).model;
  const Table expected = AppendedLineByLine(before, "rows.txt", 5);
  // How many reads a split makes.
  readCalls = 0;
  failReadAt = 0;
  testing::SetFaultHook(&FailARead);
  {
    TextFile f("rows.txt");
    const LineSplit split = SplitInParts(f, 3);
    ASSERT_EQ(split.Parts(), 3);
  }
  const int reads = readCalls.load();
  ASSERT_GE(reads, 3);
  for (int at = 1; at <= reads; ++at) {
    SCOPED_TRACE("read " + std::to_string(at) + " fails");
    Filled g(2);
    const std::size_t arena = g.store.ArenaBytes();
    readCalls = 0;
    failReadAt = at;
    TextFile f("rows.txt");
    const LineSplit failed = SplitInParts(f, 3);
    EXPECT_EQ(failed.Parts(), 0);
    EXPECT_FALSE(g.store.AppendRows(failed));
    EXPECT_EQ(Contents(g.store), g.model);
    EXPECT_EQ(g.store.ArenaBytes(), arena);
    EXPECT_EQ(g.store.LiveBytes(), LiveBytes(g.model));
    failReadAt = 0;
    const LineSplit split = SplitInParts(f, 3);
    ASSERT_TRUE(g.store.AppendRows(split));
    EXPECT_EQ(Contents(g.store), expected);
  }
}

// Memory that runs out: every block from the n-th on is refused, for each n until a whole run
// of changes needs no more. A change that fails leaves the store exactly as it was (the model
// is not changed either), the reclaiming passes that cannot get their blocks leave the garbage
// where it is, and no row is left pointing into a chunk or a file that was given back: the
// texts read back whole after each failure and at the end.
TEST(CellStore, RefusedMemoryLeavesEveryRowWhole) {
  WriteFileBytes("rows.txt", Rentals(300, 20));
  for (long allowed = 0;; ++allowed) {
    SCOPED_TRACE("blocks allowed: " + std::to_string(allowed));
    Filled f(40);
    ASSERT_TRUE(AppendInParts(f.store, "rows.txt", 3));
    Table model = AppendedLineByLine(f.model, "rows.txt", 5);
    CellStore& store = f.store;
    std::mt19937 random(99);
    testing::RefuseBlocksAfter(allowed);
    int failures = 0;
    for (int step = 0; step < 6000; ++step) {
      const auto what = static_cast<unsigned>(random() % 100);
      const auto rows = static_cast<int>(model.size());
      const int r = static_cast<int>(random() % static_cast<unsigned>(rows));
      const int c = static_cast<int>(random() % 5);
      const std::string t(random() % 4000, static_cast<char>('a' + step % 26));
      try {
        if (what < 2) {
          store.EraseRow(r);
          model.erase(model.begin() + r);
        } else if (what < 4) {
          store.SetRowCount(rows + 3);
          model.resize(static_cast<std::size_t>(rows) + 3, std::vector<std::string>(5));
        } else if (what < 5 && rows > 10) {
          store.SetRowCount(rows - 2);
          model.resize(static_cast<std::size_t>(rows) - 2);
        } else {
          store.Set(c, r, t);
          model[r][c] = t;
        }
      } catch (const std::bad_alloc&) {
        ++failures;
        ASSERT_EQ(Contents(store), model) << "step " << step;
      }
    }
    const long refused = testing::RefusedBlocks();
    testing::RefuseBlocksAfter(-1);
    ASSERT_EQ(Contents(store), model);
    EXPECT_EQ(store.LiveBytes(), LiveBytes(model));
    // And a store like any other once memory is there again.
    store.Set(0, 0, "again");
    model[0][0] = "again";
    EXPECT_EQ(Contents(store), model);
    if (refused == 0) {
      EXPECT_EQ(failures, 0);
      EXPECT_GT(allowed, 3);  // the run made chunks and reclaimed
      break;
    }
  }
}

}  // namespace
}  // namespace core::cell_store_test
