// The cells of a grid held in memory, without a grid: texts set and read, rows added, dropped,
// erased on either side of the row index and reordered, a split file appended in parts, each
// checked against a plain table of strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/TestMain.h"
#include "core/BigBlocks.h"
#include "core/CellStore.h"
#include "core/FaultInjection.h"
#include "core/FileSizes.h"
#include "core/Parallel.h"
#include "core/TextFile.h"

namespace core {
namespace {

using Table = std::vector<std::vector<std::string>>;

Table Contents(const CellStore& store) {
  Table rows(static_cast<std::size_t>(store.RowCount()));
  for (int r = 0; r < store.RowCount(); ++r)
    for (int c = 0; c < store.ColCount(); ++c) rows[r].emplace_back(store.Get(c, r));
  return rows;
}

std::size_t LiveBytes(const Table& table) {
  std::size_t live = 0;
  for (const auto& row : table)
    for (const auto& cell : row) live += cell.size();
  return live;
}

// A distinct text of varied length for a cell.
std::string TextFor(int row, int col) {
  return "r" + std::to_string(row) + "c" + std::to_string(col) +
         std::string(static_cast<std::size_t>((row * 7 + col) % 13), 'x');
}

// A store of five columns and its plain table, rows filled with TextFor.
struct Filled {
  CellStore store{5};
  Table model;
  explicit Filled(int rows) {
    store.SetRowCount(rows);
    model.assign(static_cast<std::size_t>(rows), std::vector<std::string>(5));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 5; ++c) {
        store.Set(c, r, TextFor(r, c));
        model[r][c] = TextFor(r, c);
      }
  }
};

// The file's lines in rows of group lines, split into the given parts; the file is opened for
// reading here and must stay open while the split is read.
LineSplit SplitInParts(TextFile& file, int parts, int group = 5) {
  testing::SetParts(parts);
  file.Reset();
  LineSplit split = file.SplitLines(group);
  testing::SetParts(0);
  return split;
}

// Every length class of a text: empty, inline in a chunk, up to the longest kept in the arena
// (64 KiB) and past it, in its own block; overwritten by longer, shorter, equal and empty ones.
TEST(CellStore, SetTextsOfEveryLengthReadBackExactly) {
  const std::string withZero("a\0b\xFF\x80", 5);
  const std::vector<std::vector<std::string>> writes = {
      {"abc", "", "x"},
      {"", "abc"},
      {"short", "longer text", "tiny", "tiny", ""},
      {std::string(65536, 'a'), "b", std::string(65536, 'c')},
      {std::string(65537, 'a'), "b", std::string(65537, 'c'), std::string(200000, 'd'), ""},
      {"b", std::string(65537, 'a'), std::string(100, 'e')},
      {withZero, withZero.substr(1), "\r\n"},
  };
  for (const auto& sequence : writes) {
    Filled f(4);
    for (std::size_t k = 0; k < sequence.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << "write " << k << " of " << sequence.size());
      f.store.Set(2, 1, sequence[k]);
      f.model[1][2] = sequence[k];
      ASSERT_EQ(Contents(f.store), f.model);
      ASSERT_EQ(f.store.LiveBytes(), LiveBytes(f.model));
    }
  }
}

TEST(CellStore, OutsideTheTableReadsEmpty) {
  Filled f(3);
  for (auto [c, r] :
       std::vector<std::pair<int, int>>{{-1, 0}, {5, 0}, {0, -1}, {0, 3}, {0, 99}, {99, 99}})
    EXPECT_EQ(f.store.Get(c, r), "") << c << "," << r;
  EXPECT_EQ(f.store.Get(4, 2), TextFor(2, 4));
}

// The text handed to Set may view a cell of the same store: another cell, the cell itself, a
// part of it, short or long.
TEST(CellStore, SetFromAViewOfItsOwnCells) {
  struct Case {
    const char* what;
    int fromCol, fromRow, toCol, toRow;
    std::size_t skip, keep;  // the part of the source's text handed over
  };
  const std::vector<Case> cases = {
      {"another cell, longer text", 1, 2, 0, 0, 0, std::string::npos},
      {"itself", 1, 2, 1, 2, 0, std::string::npos},
      {"itself, shifted", 1, 2, 1, 2, 2, std::string::npos},
      {"a short part of another", 0, 2, 3, 1, 0, 4},
      {"a big text, itself shifted", 4, 0, 4, 0, 1, std::string::npos},
      {"a big text into another", 4, 0, 2, 1, 0, std::string::npos},
      {"a big text's part into itself", 4, 0, 4, 0, 100, 60000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Filled f(3);
    f.store.Set(4, 0, std::string(200000, 'B') + "end");
    f.model[0][4] = std::string(200000, 'B') + "end";
    f.store.Set(k.toCol, k.toRow, f.store.Get(k.fromCol, k.fromRow).substr(k.skip, k.keep));
    f.model[k.toRow][k.toCol] = f.model[k.fromRow][k.fromCol].substr(k.skip, k.keep);
    EXPECT_EQ(Contents(f.store), f.model);
    EXPECT_EQ(f.store.LiveBytes(), LiveBytes(f.model));
  }
}

TEST(CellStore, RowsAddedAndDroppedComeBackEmpty) {
  struct Case {
    int rows, lowered, raised;
  };
  for (const Case& k : std::vector<Case>{{5, 3, 8}, {5, 0, 2}, {5, -1, 5}, {1, 1, 3}, {4, 4, 4}}) {
    SCOPED_TRACE(::testing::Message() << k.rows << " -> " << k.lowered << " -> " << k.raised);
    Filled f(k.rows);
    f.store.SetRowCount(k.lowered);
    f.model.resize(static_cast<std::size_t>(std::max(k.lowered, 0)));
    ASSERT_EQ(Contents(f.store), f.model);
    f.store.SetRowCount(k.raised);  // the dropped texts must not come back
    f.model.resize(static_cast<std::size_t>(k.raised), std::vector<std::string>(5));
    EXPECT_EQ(Contents(f.store), f.model);
    EXPECT_EQ(f.store.LiveBytes(), LiveBytes(f.model));
  }
}

// Erasing a row moves the row index on the shorter side: above the erased row when it lies in
// the upper half, below it otherwise. Either way the rows come out as a vector's would, and a row
// added afterwards (which may reuse the erased row's slot) starts empty.
TEST(CellStore, EraseRowOnEitherSideOfTheIndex) {
  struct Case {
    int rows;
    std::vector<int> erased;
  };
  const std::vector<Case> cases = {
      {1, {0}},           {2, {0}},        {2, {1}},       {10, {0}},
      {10, {4}},          {10, {5}},       {10, {9}},      {10, {0, 0, 0, 6, 5}},
      {10, {9, 8, 0, 1}}, {11, {5, 5, 5}}, {3, {2, 1, 0}},
  };
  for (const Case& k : cases) {
    Filled f(k.rows);
    for (const int row : k.erased) {
      SCOPED_TRACE(::testing::Message() << k.rows << " rows, erase " << row);
      f.store.EraseRow(row);
      f.model.erase(f.model.begin() + row);
      ASSERT_EQ(Contents(f.store), f.model);
    }
    f.store.SetRowCount(f.store.RowCount() + 2);
    f.model.resize(f.model.size() + 2, std::vector<std::string>(5));
    EXPECT_EQ(Contents(f.store), f.model);
    EXPECT_EQ(f.store.LiveBytes(), LiveBytes(f.model));
  }
}

// A row index bigger than the heap's part of it (past 2^18 rows, in big blocks), rows erased
// mostly near the top, some near the bottom, some anywhere, rows added between.
TEST(CellStore, EraseRowsOfABigTableOnBothSides) {
  constexpr int kRows = 300'000;
  CellStore store(1);
  store.SetRowCount(kRows);
  for (int r = 0; r < kRows; ++r) store.Set(0, r, std::to_string(r));
  std::vector<int> model(kRows);  // what each row holds: its number at the start, or -step
  for (int r = 0; r < kRows; ++r) model[r] = r;
  std::mt19937 random(99);
  for (int step = 1; step <= 3000; ++step) {
    const auto n = static_cast<unsigned>(model.size());
    const int at = static_cast<int>(step % 3 == 0   ? random() % 8
                                    : step % 3 == 1 ? n - 1 - random() % 8
                                                    : random() % n);
    store.EraseRow(at);
    model.erase(model.begin() + at);
    if (step % 100 == 0) {
      store.SetRowCount(store.RowCount() + 1);
      store.Set(0, store.RowCount() - 1, "new " + std::to_string(step));
      model.push_back(-step);
    }
  }
  ASSERT_EQ(store.RowCount(), static_cast<int>(model.size()));
  for (std::size_t r = 0; r < model.size(); ++r) {
    const std::string expected =
        model[r] >= 0 ? std::to_string(model[r]) : "new " + std::to_string(-model[r]);
    ASSERT_EQ(store.Get(0, static_cast<int>(r)), expected) << "row " << r;
  }
}

TEST(CellStore, PermuteReordersRowsOrRefusesAndMovesNothing) {
  struct Case {
    int first;
    std::vector<int> order;
    bool valid;
  };
  const std::vector<Case> cases = {
      {1, {4, 2, 1, 3}, true},
      {0, {0, 1, 2, 3, 4, 5}, true},
      {5, {5}, true},
      {2, {}, true},
      {0, {5, 4, 3, 2, 1, 0}, true},
      {1, {1, 1, 2, 3}, false},
      {1, {1, 2, 3, 5}, false},
      {1, {0, 1, 2, 3}, false},
      {1, {1, 2, 3, 4, 5, 6}, false},
      {-1, {0}, false},
      {6, {6}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "first " << k.first << ", " << k.order.size() << " rows");
    Filled f(6);
    Table expected = f.model;
    if (k.valid) {
      f.store.Permute(k.first, k.order);
      for (std::size_t i = 0; i < k.order.size(); ++i)
        expected[static_cast<std::size_t>(k.first) + i] = f.model[k.order[i]];
    } else {
      EXPECT_THROW(f.store.Permute(k.first, k.order), std::invalid_argument);
    }
    EXPECT_EQ(Contents(f.store), expected);
  }
}

TEST(CellStore, ColumnsAddedOrDroppedKeepTheOthers) {
  for (const int cols : {1, 3, 5, 8, 0, -2}) {
    SCOPED_TRACE(cols);
    Filled f(4);
    f.store.SetColCount(cols);
    const int kept = std::max(cols, 1);
    ASSERT_EQ(f.store.ColCount(), kept);
    for (auto& row : f.model) row.resize(static_cast<std::size_t>(kept));
    EXPECT_EQ(Contents(f.store), f.model);
    EXPECT_EQ(f.store.LiveBytes(), LiveBytes(f.model));
  }
  EXPECT_EQ(CellStore(0).ColCount(), 1);
}

TEST(CellStore, MovedStoreKeepsItsTexts) {
  Filled f(3);
  f.store.Set(1, 1, std::string(70000, 'z'));
  f.model[1][1] = std::string(70000, 'z');
  CellStore moved(std::move(f.store));
  EXPECT_EQ(Contents(moved), f.model);
  CellStore assigned(2);
  assigned.SetRowCount(2);
  assigned.Set(0, 0, "gone");
  assigned = std::move(moved);
  EXPECT_EQ(Contents(assigned), f.model);
  EXPECT_EQ(assigned.LiveBytes(), LiveBytes(f.model));
}

// Views of cells hold through what never moves texts: more rows, reordering, an append in parts.
TEST(CellStore, ViewsSurviveGrowthReorderingAndAppends) {
  Filled f(3);
  const std::string_view view = f.store.Get(4, 1);
  const std::string copy(view);
  for (int i = 0; i < 50000; ++i) {  // far more than one chunk of the arena
    f.store.SetRowCount(f.store.RowCount() + 1);
    f.store.Set(4, f.store.RowCount() - 1, std::string(40, 'n'));
  }
  std::vector<int> order;
  for (int r = f.store.RowCount() - 1; r >= 0; --r) order.push_back(r);
  f.store.Permute(0, order);
  std::string bytes;
  for (int i = 0; i < 500; ++i) bytes += "a\r\nb\r\nc\r\nd\r\ne\r\n";
  WriteFileBytes("rows.txt", bytes);
  TextFile file("rows.txt");
  const LineSplit split = SplitInParts(file, 3);
  ASSERT_GT(split.Parts(), 1);
  ASSERT_TRUE(f.store.AppendRows(split));
  file.Close();
  EXPECT_EQ(view, copy);
  EXPECT_EQ(f.store.Get(4, f.store.RowCount() - 500 - 2), copy);  // row 1 is second to last
}

// Random writes, erasures, growth and reordering against a plain table: the texts stay intact
// through every reclaiming of garbage, and the arena stays within twice the live bytes.
TEST(CellStore, ManyChangesKeepTextsAndReclaimGarbage) {
  CellStore store(5);
  Table model;
  std::mt19937 random(12345);
  auto text = [&](std::size_t n) {
    std::string s(n, ' ');
    for (char& ch : s) ch = static_cast<char>(random() % 256);
    return s;
  };
  for (int step = 0; step < 200000; ++step) {
    const auto what = static_cast<unsigned>(random() % 100);
    const auto rows = static_cast<int>(model.size());
    if ((what < 3 && rows < 400) || rows == 0) {
      store.SetRowCount(rows + 1);
      model.emplace_back(5);
    } else if (what < 5) {
      const int r = static_cast<int>(random() % static_cast<unsigned>(rows));
      store.EraseRow(r);
      model.erase(model.begin() + r);
    } else if (what < 6) {
      std::vector<int> order(static_cast<std::size_t>(rows));
      for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
      std::shuffle(order.begin(), order.end(), random);
      store.Permute(0, order);
      Table moved = model;
      for (std::size_t k = 0; k < order.size(); ++k) moved[k] = model[order[k]];
      model = moved;
    } else if (what < 7 && rows > 10) {
      const int lowered = rows - static_cast<int>(random() % 10);
      store.SetRowCount(lowered);
      model.resize(static_cast<std::size_t>(lowered));
    } else {
      const int r = static_cast<int>(random() % static_cast<unsigned>(rows));
      const int c = static_cast<int>(random() % 5);
      const std::string t = text(random() % 500 == 0 ? 70000 : random() % 600);
      store.Set(c, r, t);
      model[r][c] = t;
    }
    ASSERT_LE(store.ArenaBytes(), 2 * store.LiveBytes() + 8u * 1024 * 1024) << "step " << step;
  }
  ASSERT_EQ(store.RowCount(), static_cast<int>(model.size()));
  EXPECT_EQ(Contents(store), model);
  EXPECT_EQ(store.LiveBytes(), LiveBytes(model));
}

// --- Appending a split file in parts --------------------------------------------------------

// The store as appending the lines one by one makes it: line k of a row into column k, each
// group of lines a new row, lines past the end of the file empty.
Table AppendedLineByLine(Table rows, const char* name, int group) {
  TextFile f(name);
  f.Reset();
  while (!f.Eof()) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int k = 0; k < group; ++k) row.push_back(f.ReadLn());
  }
  f.Close();
  return rows;
}

// Appends name's lines split into the given parts, in rows of group lines; false when the file
// was not split or the store refused the split.
bool AppendInParts(CellStore& store, const char* name, int parts, int group = 5) {
  TextFile f(name);
  const LineSplit split = SplitInParts(f, parts, group);
  const bool appended = split.Parts() > 0 && store.AppendRows(split);
  f.Close();
  return appended;
}

std::string Rentals(int rentals, std::size_t nameLength) {
  std::string out;
  for (int i = 0; i < rentals; ++i)
    out += std::to_string(1 + i % 28) + ".06.2015 " + std::to_string(i % 24) + ":00:00\r\n" +
           std::to_string(1 + i % 12) + "\r\n" + std::to_string(50 + i) + "\r\n" +
           (i % 2 ? "Ski" : "Skates") + "\r\n" +
           (i % 11 == 5 ? std::string()  // an empty cell now and then
                        : std::string(nameLength + static_cast<std::size_t>(i % 7),
                                      static_cast<char>('a' + i % 26))) +
           "\r\n";
  return out;
}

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

// Rows loaded from a file in the normal form go out of WriteRows as its own bytes, in blocks,
// wherever they still follow one another; edited, added, moved rows and a short last row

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

// (and files with LF alone) line by line: the file written is the normal form of the table.
TEST(CellStore, WriteRowsWritesTheTableInTheNormalForm) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string lf = Rentals(400, 20);
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  const std::vector<Case> cases = {
      {"as saved", Rentals(400, 20)},
      {"a short last row", Rentals(400, 20) + "01.01.2016\r\n7\r\n"},
      {"no line break at the end", Rentals(400, 20) + "01.01.2016"},
      {"LF alone", lf},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WriteFileBytes("rows.txt", k.bytes);
    for (int change = 0; change < 4; ++change) {
      SCOPED_TRACE("change " + std::to_string(change));
      Filled f(2);
      ASSERT_TRUE(AppendInParts(f.store, "rows.txt", 3));
      Table model = AppendedLineByLine(f.model, "rows.txt", 5);
      if (change == 1) {
        f.store.Set(2, 100, "edited");
        model[100][2] = "edited";
      } else if (change == 2) {
        std::vector<int> order;
        for (int r = f.store.RowCount() - 1; r >= 1; --r) order.push_back(r);
        f.store.Permute(1, order);
        std::reverse(model.begin() + 1, model.end());
      } else if (change == 3) {
        f.store.EraseRow(50);
        model.erase(model.begin() + 50);
        f.store.SetRowCount(f.store.RowCount() + 1);
        model.emplace_back(5);
        f.store.Set(0, f.store.RowCount() - 1, "added");
        model.back()[0] = "added";
      }
      TextFile out("saved.txt");
      out.Rewrite();
      f.store.WriteRows(1, out);
      out.Close();
      std::string normal;
      for (std::size_t r = 1; r < model.size(); ++r)
        for (const std::string& cell : model[r]) normal += cell + "\r\n";
      EXPECT_EQ(ReadFileBytes("saved.txt"), normal);
    }
  }
}

}  // namespace
}  // namespace core
