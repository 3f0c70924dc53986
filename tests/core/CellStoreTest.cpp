// The cells of a grid held in memory, without a grid: texts set and read, rows added, dropped,
// erased on either side of the row index and reordered, and written back out, each checked
// against a plain table of strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/TestMain.h"
#include "core/CellStore.h"
#include "core/CellStoreFixture.h"
#include "core/Parallel.h"
#include "core/TextFile.h"

namespace core::cell_store_test {
namespace {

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
  // In one part, and in parts on the cores (a row named twice in two parts, too).
  for (const int parts : {1, 3}) {
    testing::SetParts(parts);
    for (const Case& k : cases) {
      SCOPED_TRACE(::testing::Message() << "first " << k.first << ", " << k.order.size()
                                        << " rows, " << parts << " parts");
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
    testing::SetParts(0);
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

// Rows loaded from a file in the normal form go out of WriteRows as its own bytes, in blocks,
// wherever they still follow one another; edited, added, moved rows and a short last row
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
}  // namespace core::cell_store_test
