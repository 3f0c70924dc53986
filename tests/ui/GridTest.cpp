// The string grid's cells and rows: what the windows read and write through it, and what a
// reader gets of them through its accessible table.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/FormatSettings.h"
#include "ui/Accessibility.h"
#include "ui/Grids.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

Table Contents(const ui::TStringGrid& grid) {
  Table rows;
  for (int r = 0; r < grid.RowCount(); ++r) rows.push_back(grid.Rows(r));
  return rows;
}

QAccessibleTableInterface* TableOf(ui::TStringGrid& grid) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&grid);
  return accessible == nullptr ? nullptr : accessible->tableInterface();
}

// A grid with rows 2..n+1 filled with distinct texts of varied length.
void Fill(ui::TStringGrid& grid, int rentals) {
  grid.SetRowCount(2 + rentals);
  for (int r = 2; r < grid.RowCount(); ++r)
    for (int c = 0; c < grid.ColCount(); ++c)
      grid.SetCells(c, r,
                    "r" + std::to_string(r) + "c" + std::to_string(c) +
                        std::string(static_cast<std::size_t>((r * 7 + c) % 13), 'x'));
}

TEST(GridCells, FreshGridHasTheDefaultSettings) {
  ui::TStringGrid grid;
  EXPECT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.DefaultRowHeight(), 24);
  for (int r = 0; r < 2; ++r) EXPECT_EQ(grid.RowHeights(r), 24);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(grid.ColWidths(c), 64);
  EXPECT_EQ(grid.Selection().Top, 1);
  EXPECT_EQ(grid.Selection().Bottom, 1);
}

TEST(GridCells, NewRowsAreEmptyAlsoAfterShrinking) {
  ui::TStringGrid grid;
  Fill(grid, 5);
  grid.SetCells(4, 6, "last");
  grid.SetRowCount(4);  // drops rows 4..6
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Cells(0, 3), "r3c0xxxxxxxx");
  EXPECT_EQ(grid.Cells(4, 6), "");
  grid.SetRowCount(8);  // the dropped texts must not come back
  for (int r = 4; r < 8; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(grid.Cells(c, r), "") << c << "," << r;
  EXPECT_EQ(grid.Cells(0, 3), "r3c0xxxxxxxx");
}

TEST(GridCells, OutsideTheGridReadsEmptyAndWritesFail) {
  ui::TStringGrid grid;
  Fill(grid, 2);
  for (auto [c, r] : std::vector<std::pair<int, int>>{{-1, 2}, {5, 2}, {0, -1}, {0, 4}, {0, 99}})
    EXPECT_EQ(grid.Cells(c, r), "") << c << "," << r;
  EXPECT_THROW(grid.SetCells(0, 4, "x"), std::out_of_range);
  EXPECT_THROW(grid.SetCells(5, 2, "x"), std::out_of_range);
  EXPECT_THROW(grid.SetRow(0), std::out_of_range);  // the header can never be current
  EXPECT_THROW(grid.SetRow(4), std::out_of_range);
  EXPECT_EQ(grid.Row(), 1);
}

TEST(GridCells, ShrinkingBelowTheCurrentRowMovesItToTheNewLastRow) {
  struct Case {
    int current, newCount, expected;
  };
  for (const Case& k : std::vector<Case>{{6, 4, 3}, {3, 4, 3}, {6, 2, 1}, {2, 3, 2}, {6, 1, 1}}) {
    ui::TStringGrid grid;
    Fill(grid, 5);
    grid.SetRow(k.current);
    grid.SetRowCount(k.newCount);
    EXPECT_EQ(grid.Row(), k.expected) << k.current << " -> " << k.newCount;
    EXPECT_LE(grid.Selection().Bottom, grid.RowCount() - 1);
    EXPECT_GE(grid.RowCount(), 2);  // the header and one row at least
  }
}

TEST(GridCells, RowsCopiesAWholeRowAndSetRowsEmptiesMissingCells) {
  ui::TStringGrid grid;
  Fill(grid, 3);
  grid.SetRows(1, grid.Rows(3));
  EXPECT_EQ(grid.Rows(1), grid.Rows(3));
  grid.SetRows(2, {"a", "b"});
  EXPECT_EQ(grid.Rows(2), (std::vector<std::string>{"a", "b", "", "", ""}));
  EXPECT_EQ(grid.Rows(9), std::vector<std::string>(5));
}

// DeleteRow must leave the grid exactly as the copy-up loop of the delete command would.
TEST(GridRows, DeleteRowEqualsCopyingEachRowUp) {
  struct Case {
    int rentals, current, deleted;
  };
  const std::vector<Case> cases = {
      {3, 2, 2},   {3, 3, 3},    {3, 4, 4},   {1, 2, 2},  {10, 11, 5},
      {10, 4, 11}, {10, 11, 11}, {10, 11, 3}, {10, 2, 2}, {10, 6, 6},
  };
  for (const Case& k : cases) {
    ui::TStringGrid fast, slow;
    for (ui::TStringGrid* g : {&fast, &slow}) {
      Fill(*g, k.rentals);
      g->SetRowHeights(1, 8);
      g->SetRowHeights(k.rentals + 1, 30);
      g->SetRow(k.current);
    }
    fast.DeleteRow(k.deleted);
    for (int i = k.deleted; i < slow.RowCount(); ++i) slow.SetRows(i, slow.Rows(i + 1));
    slow.SetRowCount(slow.RowCount() - 1);
    SCOPED_TRACE(testing::Message() << k.rentals << " rentals, delete " << k.deleted);
    EXPECT_EQ(Contents(fast), Contents(slow));
    EXPECT_EQ(fast.Row(), slow.Row());
    for (int r = 0; r < slow.RowCount() + 1; ++r) EXPECT_EQ(fast.RowHeights(r), slow.RowHeights(r));
    // A row added afterwards starts empty, although it may reuse the deleted row's storage.
    fast.SetRowCount(fast.RowCount() + 1);
    EXPECT_EQ(fast.Rows(fast.RowCount() - 1), std::vector<std::string>(5));
  }
}

// Deleting near the top moves the rows above instead of the many below; the rows must come out
// the same, in a table big enough for the store's big blocks, also when rows are added after.
TEST(GridRows, DeletingNearTheTopOfABigTableKeepsEveryRowInOrder) {
  constexpr int kRows = 300'000;
  ui::TStringGrid grid;
  grid.SetRowCount(kRows + 2);
  for (int r = 2; r < kRows + 2; ++r) grid.SetCells(0, r, std::to_string(r));
  std::vector<int> model(kRows);  // what each row holds: its number at the start
  for (int i = 0; i < kRows; ++i) model[i] = i + 2;
  std::mt19937 random(99);
  for (int step = 0; step < 2000; ++step) {
    // Mostly near the top, some anywhere.
    const int n = static_cast<int>(model.size());
    const int at = step % 4 == 3 ? static_cast<int>(random() % n) : static_cast<int>(random() % 8);
    grid.DeleteRow(at + 2);
    model.erase(model.begin() + at);
    if (step % 100 == 0) {
      grid.SetRowCount(grid.RowCount() + 1);
      grid.SetCells(0, grid.RowCount() - 1, "new " + std::to_string(step));
      model.push_back(-step);
    }
  }
  ASSERT_EQ(grid.RowCount(), static_cast<int>(model.size()) + 2);
  for (std::size_t i = 0; i < model.size(); ++i) {
    const std::string expected =
        model[i] > 0 ? std::to_string(model[i]) : "new " + std::to_string(-model[i]);
    ASSERT_EQ(grid.Cells(0, static_cast<int>(i) + 2), expected) << "row " << i + 2;
  }
}

TEST(GridRows, PermuteRowsReordersAtOnce) {
  ui::TStringGrid grid;
  Fill(grid, 4);  // rows 2..5
  const Table before = Contents(grid);
  grid.PermuteRows(2, {5, 3, 2, 4});
  EXPECT_EQ(grid.Rows(2), before[5]);
  EXPECT_EQ(grid.Rows(3), before[3]);
  EXPECT_EQ(grid.Rows(4), before[2]);
  EXPECT_EQ(grid.Rows(5), before[4]);
  EXPECT_EQ(grid.Rows(1), before[1]);
  // Not a permutation of the rows it names: refused, nothing moved.
  const Table permuted = Contents(grid);
  for (const std::vector<int>& bad :
       std::vector<std::vector<int>>{{2, 2, 3, 4}, {2, 3, 4, 6}, {1, 2, 3, 4}, {2, 3, 4, 5, 6}})
    EXPECT_THROW(grid.PermuteRows(2, bad), std::invalid_argument);
  EXPECT_EQ(Contents(grid), permuted);
}

TEST(GridCells, SetCellsFromAViewOfACell) {
  ui::TStringGrid grid;
  Fill(grid, 3);
  const std::string big(200000, 'B');
  grid.SetCells(3, 4, big);
  grid.SetCells(0, 2, grid.Cells(1, 3));  // another cell, longer text
  EXPECT_EQ(grid.Cells(0, 2), "r3c1xxxxxxxxx");
  grid.SetCells(1, 3, grid.Cells(1, 3).substr(2));  // its own text, shifted
  EXPECT_EQ(grid.Cells(1, 3), "c1xxxxxxxxx");
  grid.SetCells(1, 3, grid.Cells(1, 3));  // itself
  EXPECT_EQ(grid.Cells(1, 3), "c1xxxxxxxxx");
  grid.SetCells(2, 4, grid.Cells(0, 2).substr(0, 4));  // a short part of another cell
  EXPECT_EQ(grid.Cells(2, 4), "r3c1");
  grid.SetCells(3, 4, grid.Cells(3, 4).substr(1));  // a big text from itself
  EXPECT_EQ(grid.Cells(3, 4), big.substr(1));
  grid.SetCells(4, 4, grid.Cells(3, 4));  // a big text from another cell
  grid.SetCells(3, 4, "");
  EXPECT_EQ(grid.Cells(4, 4), big.substr(1));
  EXPECT_EQ(grid.Cells(0, 2), "r3c1xxxxxxxxx");
}

// Loading and sorting hold views of cells while rows are added and reordered.
TEST(GridCells, ViewsSurviveGrowthAndReordering) {
  ui::TStringGrid grid;
  Fill(grid, 3);
  const std::string_view view = grid.Cells(4, 3);
  const std::string copy(view);
  for (int i = 0; i < 50000; ++i) {  // far more than one chunk of the store
    grid.SetRowCount(grid.RowCount() + 1);
    grid.SetCells(4, grid.RowCount() - 1, std::string(40, 'n'));
  }
  std::vector<int> order;
  for (int r = grid.RowCount() - 1; r >= 2; --r) order.push_back(r);
  grid.PermuteRows(2, order);
  EXPECT_EQ(view, copy);
  EXPECT_EQ(grid.Cells(4, grid.RowCount() - 2), copy);  // row 3 is now second to last
}

// A table the size of a big register, filled row by row as the load does: more rows than one
// block of the store's slots and more text than one chunk of its arena, every length from 0 to
// past 64 bytes at every offset of a chunk. Every text reads back, also after rows were
// dropped and the freed rows given new texts.
TEST(GridStore, ABigTableKeepsEveryText) {
  ui::TStringGrid grid;
  // A text of its own for every cell (no allocation: this runs some 4 million times).
  char bytes[80];
  const auto text = [&bytes](int r, int c) {
    const auto n = static_cast<std::size_t>(r % 17 == 0 ? 0 : (r * 5 + c) % 71);
    for (std::size_t k = 0; k < n; ++k)
      bytes[k] = static_cast<char>('!' + (static_cast<std::size_t>(r) * 7 + c * 3 + k) % 90);
    return std::string_view(bytes, n);
  };
  constexpr int kRows = 270000;  // past 2^18 slots
  constexpr int kKept = kRows - 30000;
  for (int r = 2; r < kRows; ++r) {
    grid.SetRowCount(r + 1);
    for (int c = 0; c < 5; ++c) grid.SetCells(c, r, text(r, c));
  }
  ASSERT_EQ(grid.RowCount(), kRows);
  int wrong = 0;
  for (int r = 2; r < kRows; ++r)
    for (int c = 0; c < 5; ++c) wrong += grid.Cells(c, r) != text(r, c);
  EXPECT_EQ(wrong, 0);
  std::size_t live = 0;
  for (int r = 2; r < kRows; ++r)
    for (int c = 0; c < 5; ++c) live += text(r, c).size();
  EXPECT_EQ(grid.Store().LiveBytes(), live);

  grid.SetRowCount(kKept);
  int notEmpty = 0;
  for (int r = kKept; r < kRows; ++r) {
    grid.SetRowCount(r + 1);
    for (int c = 0; c < 5; ++c) {
      notEmpty += !grid.Cells(c, r).empty();  // the freed rows come back empty
      grid.SetCells(c, r, text(r + 1, c));
    }
  }
  EXPECT_EQ(notEmpty, 0);
  wrong = 0;
  for (int r = 2; r < kRows; ++r)
    for (int c = 0; c < 5; ++c) wrong += grid.Cells(c, r) != text(r < kKept ? r : r + 1, c);
  EXPECT_EQ(wrong, 0);
}

// Random overwrites, deletions, growth and reordering checked against a plain table: the
// texts stay intact through every reclaiming of garbage, and the arena stays bounded.
TEST(GridStore, ManyChangesKeepTextsAndReclaimGarbage) {
  ui::TStringGrid grid;
  Table model(2, std::vector<std::string>(5));
  std::mt19937 random(12345);  // 32-bit results
  auto text = [&](std::size_t n) {
    std::string s(n, ' ');
    for (char& ch : s) ch = static_cast<char>(0x20 + random() % 0xDF);
    return s;
  };
  std::size_t maxArena = 0;
  for (int step = 0; step < 200000; ++step) {
    const auto what = static_cast<unsigned>(random() % 100);
    const int rows = static_cast<int>(model.size());
    if (what < 3 && rows < 400) {
      grid.SetRowCount(rows + 1);
      model.emplace_back(5);
    } else if (what < 5 && rows > 2) {
      const int r = 2 + static_cast<int>(random() % static_cast<unsigned>(rows - 2));
      grid.DeleteRow(r);
      model.erase(model.begin() + r);
    } else if (what < 6 && rows > 3) {
      std::vector<int> order(static_cast<std::size_t>(rows - 2));
      for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k) + 2;
      std::shuffle(order.begin(), order.end(), random);
      grid.PermuteRows(2, order);
      Table moved = model;
      for (std::size_t k = 0; k < order.size(); ++k) moved[k + 2] = model[order[k]];
      model = moved;
    } else {
      const int r = static_cast<int>(random() % static_cast<unsigned>(rows));
      const int c = static_cast<int>(random() % 5);
      const std::string t = text(random() % 600);
      grid.SetCells(c, r, t);
      model[r][c] = t;
    }
    maxArena = std::max(maxArena, grid.Store().ArenaBytes());
  }
  ASSERT_EQ(grid.RowCount(), static_cast<int>(model.size()));
  EXPECT_EQ(Contents(grid), model);
  std::size_t live = 0;
  for (const auto& row : model)
    for (const auto& cell : row) live += cell.size();
  EXPECT_EQ(grid.Store().LiveBytes(), live);
  // About 100 MB were written in all; garbage is reclaimed once it outgrows the live bytes.
  EXPECT_LE(maxArena, 2 * live + 8u * 1024 * 1024);
}

// What a reader gets of a cell: its text, converted from the code page.
TEST(GridTable, ShowsCyrillicBytesAsCyrillic) {
  core::TFormatSettings russian;
  russian.CodePage = 1251;
  core::SetFormatSettings(russian);
  ui::TStringGrid grid;
  grid.SetCells(0, 0, "\xC4\xE0\xF2\xE0, \xE2\xF0\xE5\xEC\xFF");  // "Дата, время"
  grid.SetRowCount(3);
  grid.SetCells(4, 2, "\xC8\xE2\xE0\xED\xEE\xE2 \xA8\xF0\xEC\xE0\xEA");  // "Иванов Ёрмак"
  QAccessibleTableInterface* table = TableOf(grid);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->columnDescription(0), QString::fromUtf8("Дата, время"));
  ASSERT_EQ(table->rowCount(), 2);  // rows 1 and 2; the header row gives the titles
  ASSERT_EQ(table->columnCount(), 5);
  EXPECT_EQ(table->cellAt(1, 4)->text(QAccessible::Name), QString::fromUtf8("Иванов Ёрмак"));
  // An empty data cell says so: a reader reading the row would pass over it otherwise.
  EXPECT_EQ(table->cellAt(0, 4)->text(QAccessible::Name), QString::fromUtf8("пусто"));
}

// Loading appends row after row; a reader must hear of it in one batch, not per row.
TEST(GridTable, HearsOfManyChangesInOneBatch) {
  ui::TStringGrid grid;
  QAccessibleTableInterface* table = TableOf(grid);
  ASSERT_NE(table, nullptr);
  std::vector<QAccessibleTableModelChangeEvent::ModelChangeType> heard;
  ui::testing::ListenToAccessibility([&heard](QAccessibleEvent* event) {
    if (event->type() == QAccessible::TableModelChanged)
      heard.push_back(static_cast<QAccessibleTableModelChangeEvent*>(event)->modelChangeType());
  });
  for (int i = 0; i < 1000; ++i) {
    grid.SetRowCount(grid.RowCount() + 1);
    grid.SetCells(0, grid.RowCount() - 1, std::to_string(i));
  }
  EXPECT_TRUE(heard.empty());  // not yet: the event loop has not turned
  QCoreApplication::processEvents();
  using Change = QAccessibleTableModelChangeEvent;
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Change::RowsInserted), 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Change::ModelReset), 0);
  EXPECT_EQ(table->rowCount(), 1001);
  EXPECT_EQ(table->cellAt(1000, 0)->text(QAccessible::Name), QString("999"));
  // Removing rows in the middle reaches it as one reset.
  heard.clear();
  grid.DeleteRow(2);
  grid.DeleteRow(2);
  QCoreApplication::processEvents();
  EXPECT_EQ(heard, std::vector<Change::ModelChangeType>{Change::ModelReset});
  EXPECT_EQ(table->rowCount(), 999);
  EXPECT_EQ(table->cellAt(1, 0)->text(QAccessible::Name), QString("2"));
  ui::testing::ListenToAccessibility(nullptr);
}

}  // namespace
