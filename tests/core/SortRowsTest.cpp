// The sort command's reordering of a store's rows, without a window: against a plain row-by-row
// insertion sort on random tables, on a few long texts tied far into them, on rows loaded from
// a file and scattered by an earlier sort, and the failure of a number cell that does not read.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/TestMain.h"
#include "core/CellStore.h"
#include "core/Convert.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "core/SortRows.h"
#include "core/TextFile.h"

namespace core {
namespace {

using Row = std::vector<std::string>;  // five cells
using Rows = std::vector<Row>;
constexpr int kFirst = 2;  // the rows before stay where they are, as the window's header does

// A store of a header row, a spacer row and the rentals.
CellStore StoreOf(const Rows& rows) {
  CellStore store(5);
  store.SetRowCount(kFirst + static_cast<int>(rows.size()));
  for (int k = 0; k < 5; ++k) store.Set(k, 0, "title");
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (int k = 0; k < 5; ++k) store.Set(k, kFirst + static_cast<int>(i), rows[i][k]);
  return store;
}

Rows Rentals(const CellStore& store) {
  Rows rows;
  for (int r = kFirst; r < store.RowCount(); ++r) {
    Row row;
    for (int k = 0; k < 5; ++k) row.emplace_back(store.Get(k, r));
    rows.push_back(row);
  }
  return rows;
}

// The reference's result, or the message of the failure it ends with.
struct Expected {
  Rows rows;
  std::string error;
};
// The row-by-row insertion sort the command is specified as: each rental from the second on
// moved up past the rentals above it that compare greater, the row under test read first.
Expected InsertionSort(Rows rows, int column, bool numeric, bool descending) {
  const auto compare = [&](const Row& a, const Row& b) {
    int result;
    if (numeric) {
      const int x = StrToInt(a[column]);
      const int y = StrToInt(b[column]);
      result = x < y ? -1 : x > y ? 1 : 0;
    } else {
      result = CompareStr(a[column], b[column]);
    }
    return descending ? -result : result;
  };
  try {
    for (std::size_t i = 1; i < rows.size(); ++i) {
      Row pending = rows[i];
      std::size_t j = i;
      for (; j >= 1 && compare(rows[j - 1], pending) > 0; --j) rows[j] = rows[j - 1];
      rows[j] = pending;
    }
  } catch (const std::exception& failure) {
    return {{}, failure.what()};
  }
  return {rows, ""};
}

bool Numeric(int column) { return column == 1 || column == 2; }

// Sorts and checks the result against the insertion sort; the rows before kFirst stay.
void ExpectInsertionSortsResult(CellStore& store, int column, bool descending) {
  const Rows before = Rentals(store);
  const Expected expected = InsertionSort(before, column, Numeric(column), descending);
  try {
    SortRows(store, kFirst, column, Numeric(column), descending);
    EXPECT_EQ(expected.error, "");
    EXPECT_TRUE(Rentals(store) == expected.rows);
  } catch (const EConvertError& failure) {
    EXPECT_EQ(failure.what(), expected.error);
    EXPECT_TRUE(Rentals(store) == before);  // nothing moved
  }
  EXPECT_EQ(store.Get(0, 0), "title");
}

// Windows-1251 bytes: Ё 168, ё 184, А 192.
const std::string kYoCap = "\xA8", kYoSmall = "\xB8", kA = "\xC0";

// Random tables with many equal keys, numbers written several ways, texts alike for long
// stretches (so that they tie past their first bytes), Cyrillic bytes, zero bytes and empty
// texts: the rows come out exactly as from the insertion sort, for every column and direction.
TEST(SortRows, GivesTheInsertionSortsResultOnRandomTables) {
  std::mt19937 random(20150619);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto number = [&] {
    static const char* const kForms[] = {"%d", " %d", "+%d", "  +%d", "%03d"};
    const int value = below(12) - 3;
    char text[32];
    const char* form = value < 0 ? "%d" : kForms[below(5)];
    std::snprintf(text, sizeof text, form, value);
    return std::string(text);
  };
  const auto text = [&] {
    // Stems of lengths around the 7-byte pieces the sort compares at a time and between, and
    // tails over a few bytes, so that many texts tie up to every byte position.
    static const std::string kStems[] = {"",
                                         "A",
                                         "a",
                                         kA,
                                         kYoCap,
                                         kYoSmall,
                                         "Ivanov",
                                         "Ivanova A",
                                         "Ivanova Anna",
                                         "Konstantinopols",
                                         "Konstantinopolsk",
                                         "Konstantinopolskaya Anna Serge",
                                         "Konstantinopolskaya Anna Sergeevna"};
    std::string t = kStems[below(13)];
    const int extra = below(2) ? below(4) : below(24);
    for (int i = 0; i < extra; ++i) {
      static const char kBytes[] = {'\0', 'a', '\xC0', '\xFF'};
      t += kBytes[below(4)];
    }
    return t;
  };
  for (int column = 0; column < 5; ++column) {
    for (const bool descending : {false, true}) {
      SCOPED_TRACE("column " + std::to_string(column) + (descending ? " descending" : ""));
      Rows rows(2000);
      for (Row& row : rows)
        row = {text(), number(), number(), text(), text() + std::to_string(below(1000))};
      CellStore store = StoreOf(rows);
      ExpectInsertionSortsResult(store, column, descending);
    }
  }
}

// A few long texts that tie far into them among many short ones: the tied rows are then read
// where they stand rather than in table order. They differ at bytes on both sides of 7, 14, 21.
TEST(SortRows, AFewLongTiedTextsAmongManyShortOnes) {
  std::mt19937 random(31);
  const auto tagged = [](const std::string& name, const std::string& tag) {
    return Row{"01.01.2020", "1", "1", "t" + tag, name};
  };
  Rows rows;
  for (int i = 0; i < 1000; ++i) rows.push_back(tagged(std::to_string(random() % 500), "s"));
  const std::string stem(45, 'x');
  for (const int at : {6, 7, 8, 13, 14, 15, 29, 30, 31, 44}) {
    for (const char c : {'b', 'a', 'b'}) {
      std::string text = stem;
      text[static_cast<std::size_t>(at)] = c;
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(random() % rows.size()),
                  tagged(text, std::to_string(at) + c));
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(random() % rows.size()),
                  tagged(text.substr(0, static_cast<std::size_t>(at) + 1), "short"));
    }
  }
  for (const bool descending : {false, true}) {
    SCOPED_TRACE(descending ? "descending" : "ascending");
    CellStore store = StoreOf(rows);
    ExpectInsertionSortsResult(store, 4, descending);
  }
}

// Rows loaded from a file in parts refer to the file's bytes; one sort after another scatters
// them, and each still gives the insertion sort's result, edited rows among them.
TEST(SortRows, LoadedRowsOneSortAfterAnother) {
  std::string file;
  std::mt19937 random(5);
  for (int i = 0; i < 3000; ++i) {
    const std::string prefix = i % 3 ? "Konstantinopolskaya " : "";
    file += std::to_string(1 + random() % 28) + ".06.2015\r\n" + std::to_string(random() % 12) +
            "\r\n" + std::to_string(50 + random() % 9) + "\r\n" + prefix +
            std::string(1 + random() % 3, 'T') + "\r\n" + prefix + "N" +
            std::to_string(random() % 40) + "\r\n";
  }
  WriteFileBytes("rows.txt", file);
  CellStore store = StoreOf({});
  {
    TextFile f("rows.txt");
    testing::SetParts(3);
    f.Reset();
    const LineSplit split = f.SplitLines(5);
    testing::SetParts(0);
    ASSERT_GT(split.Parts(), 1);
    ASSERT_TRUE(store.AppendRows(split));
    f.Close();
  }
  store.Set(4, kFirst + 7, "edited");
  for (const int column : {4, 0, 3, 1, 4, 2, 3}) {
    for (const bool descending : {false, true}) {
      SCOPED_TRACE("column " + std::to_string(column) + (descending ? " descending" : ""));
      ExpectInsertionSortsResult(store, column, descending);
    }
  }
}

// The first bad cell in row order is the one named, whatever the good ones around it; the
// rows are left exactly as they were. Fewer than two rows are not read at all.
TEST(SortRows, ABadNumberIsNamedAndNothingMoves) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const int column = 1 + round % 2;
    const bool descending = round % 4 >= 2;
    Rows rows;
    const int n = 2 + static_cast<int>(random() % 30);
    for (int i = 0; i < n; ++i)
      rows.push_back({"d", std::to_string(random() % 5), std::to_string(random() % 5), "t",
                      std::to_string(i)});
    const int bad = 1 + static_cast<int>(random() % 3);
    for (int b = 0; b < bad; ++b)
      rows[random() % rows.size()][static_cast<std::size_t>(column)] = "bad" + std::to_string(b);
    ASSERT_NE(InsertionSort(rows, column, true, descending).error, "");
    CellStore store = StoreOf(rows);
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectInsertionSortsResult(store, column, descending);
  }
  for (const int rentals : {0, 1}) {
    CellStore store = StoreOf(Rows(static_cast<std::size_t>(rentals), Row{"", "word", "", "", ""}));
    EXPECT_NO_THROW(SortRows(store, kFirst, 1, true, false));
    EXPECT_EQ(store.RowCount(), kFirst + rentals);
  }
}

}  // namespace
}  // namespace core
