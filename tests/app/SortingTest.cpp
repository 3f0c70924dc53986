// The sort command from its controls: the order of each column in both directions, stability,
// the current row and the spacer row, its result against a literal row-by-row insertion sort
// through the window's CompareRows, and the failures of number cells that do not read. The
// reordering itself on random and long-tied tables is tested without a window (SortRowsTest).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Unit1.h"
#include "common/TestMain.h"
#include "core/Errors.h"
#include "ui/UiTestForm.h"

namespace {

using Row = std::vector<std::string>;  // five cells
using Rows = std::vector<Row>;

// The main window over an empty "data.txt", filled with the given rentals.
class Sorting : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("data.txt", "");
    window_ = std::make_unique<TForm1>(nullptr);
    Form1 = window_.get();
    w = window_.get();
    w->Show();  // for the clicks
  }
  void TearDown() override { Form1 = nullptr; }

  void Fill(const Rows& rows) {
    w->Table->SetRowCount(2 + static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (int k = 0; k < 5; ++k) w->Table->SetCells(k, 2 + static_cast<int>(i), rows[i][k]);
  }
  Rows Rentals() const {
    Rows rows;
    for (int r = 2; r < w->Table->RowCount(); ++r) rows.push_back(w->Table->Rows(r));
    return rows;
  }
  bool SpacerEmpty() const {
    for (int k = 0; k < 5; ++k)
      if (!w->Table->Cells(k, 1).empty()) return false;
    return true;
  }

  // Chooses the column in the drop-down list with the keyboard, sets the check box with the
  // mouse, and clicks "Сортировать".
  void SortByControls(int column, bool descending) {
    QTest::keyClick(w->CmbSort, Qt::Key_Home);
    for (int i = 0; i < column; ++i) QTest::keyClick(w->CmbSort, Qt::Key_Down);
    ASSERT_EQ(w->CmbSort->ItemIndex(), column);
    if (w->ChkSort->Checked() != descending) QTest::mouseClick(w->ChkSort, Qt::LeftButton);
    ASSERT_EQ(w->ChkSort->Checked(), descending);
    QTest::mouseClick(w->BtnSort, Qt::LeftButton);
  }
  // The same through the controls' setters, for the many-table tests.
  void Sort(int column, bool descending) {
    w->CmbSort->SetItemIndex(column);
    w->ChkSort->SetChecked(descending);
    w->BtnSort->Click();
  }

  // The reference's result for rentals, or the error box text it would end with.
  struct Expected {
    Rows rows;
    std::string error;
  };
  // The order the program is specified to produce, with the table filled with rentals: the
  // row-by-row insertion sort, rows 3, 4, ... each moved up past the rows above it that
  // CompareRows (the window's own, reading CmbSort and ChkSort) finds greater than the pending
  // rental. The cells stay where they are and the sort moves row numbers instead: comparing the
  // row at each place with the pending rental's row, the row under test first, is what
  // comparing with the spacer row would be. A failure stops it mid-way, as the program would.
  Expected ReferenceSort(const Rows& rentals, int column, bool descending) {
    Fill(rentals);
    w->CmbSort->SetItemIndex(column);
    w->ChkSort->SetChecked(descending);
    std::vector<int> at;  // at[p]: the row of the rental at place p, from row 2 on
    for (int r = 2; r < w->Table->RowCount(); ++r) at.push_back(r);
    try {
      for (std::size_t i = 1; i < at.size(); ++i) {
        const int pending = at[i];
        std::size_t j = i;
        for (; j >= 1 && w->CompareRows(at[j - 1], pending) > 0; --j) at[j] = at[j - 1];
        at[j] = pending;
      }
    } catch (const std::exception& failure) {
      return {{}, ui::ErrorBoxText(failure.what())};
    }
    Rows sorted;
    for (const int r : at) sorted.push_back(w->Table->Rows(r));
    return {sorted, ""};
  }

  TForm1* w = nullptr;

 private:
  std::unique_ptr<TForm1> window_;
};

// A rental whose cell in column holds key; the other cells tell the rows apart.
Row RowWith(int column, const std::string& key, const std::string& tag) {
  Row row = {"01.01.2020 " + tag, "1", "1", "t" + tag, "n" + tag};
  row[static_cast<std::size_t>(column)] = key;
  return row;
}

std::vector<std::string> Tags(const Rows& rows, int column) {
  std::vector<std::string> tags;
  for (const Row& row : rows) tags.push_back(row[column == 4 ? 3 : 4]);
  return tags;
}

// Windows-1251 bytes: Ё 168, ё 184, А 192, Б 193, Л 203, а 224, ж 230, и 232, л 235, ы 251.
const std::string kYoCap = "\xA8", kYoSmall = "\xB8", kA = "\xC0", kB = "\xC1";
const std::string kSkisCap = "\xCB\xFB\xE6\xE8", kSkisSmall = "\xEB\xFB\xE6\xE8";

TEST_F(Sorting, OrdersEachColumnBothWaysKeepingEqualRowsInOrder) {
  struct Case {
    const char* what;
    int column;
    std::vector<std::string> keys;  // column's cells of rows 2, 3, ... tagged 0, 1, ...
    std::vector<int> ascending;     // tags in order after the sort
    std::vector<int> descending;
  } cases[] = {
      {"durations", 1, {"30", "10", "20"}, {1, 2, 0}, {0, 2, 1}},
      {"equal prices keep their order", 2, {"5", "3", "5", "3"}, {1, 3, 0, 2}, {0, 2, 1, 3}},
      {"blanks and plus sign read as the number",
       1,
       {" +5", "5", "4", "  5"},
       {2, 0, 1, 3},
       {0, 1, 3, 2}},
      {"negative numbers and the 32-bit range",
       2,
       {"0", "-2147483648", "2147483647", "-1"},
       {1, 3, 0, 2},
       {2, 0, 3, 1}},
      {"numbers, not texts", 1, {"9", "10", "100"}, {0, 1, 2}, {2, 1, 0}},
      {"empty type first, capital before small",
       3,
       {kSkisSmall, kSkisCap, ""},
       {2, 1, 0},
       {0, 1, 2}},
      {"Yo and yo before A", 3, {kA, kYoSmall, kB, kYoCap}, {3, 1, 0, 2}, {2, 0, 1, 3}},
      {"digits, blanks and Latin before Cyrillic",
       4,
       {kA, "Z", " ", "7"},
       {2, 3, 1, 0},
       {0, 1, 3, 2}},
      {"day before month", 0, {"19.06.2015 15:44:26", "01.07.2015 15:44:26"}, {1, 0}, {0, 1}},
      {"midnight first on its day",
       0,
       {"19.06.2015 15:44:26", "19.06.2015", "20.06.2015"},
       {1, 0, 2},
       {2, 0, 1}},
      {"9:05:03 after 15:44:26", 0, {"19.06.2015 9:05:03", "19.06.2015 15:44:26"}, {1, 0}, {0, 1}},
      {"a text before the texts it begins",
       4,
       {kSkisCap + "a", kSkisCap, std::string("ab\0", 3), "ab", std::string("ab\x01", 3)},
       {3, 2, 4, 1, 0},
       {0, 1, 4, 2, 3}},
      {"long texts alike for 20 bytes and more",
       4,
       {"Konstantinopolskaya Anna", "Konstantinopolskaya Ann", "Konstantinopolskaya Anna",
        "Konstantinopolskaya Al"},
       {3, 1, 0, 2},
       {0, 2, 1, 3}},
      {"texts of a thousand bytes that differ only at the end",
       3,
       {std::string(1000, 'x') + "b", std::string(1000, 'x') + "a", std::string(1000, 'x') + "b",
        std::string(1000, 'x')},
       {3, 1, 0, 2},
       {0, 2, 1, 3}},
      {"equal names keep their order",
       4,
       {"B", "A", "B", "A", "B"},
       {1, 3, 0, 2, 4},
       {0, 2, 4, 1, 3}},
  };
  for (const Case& c : cases) {
    for (const bool descending : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (descending ? ", descending" : ", ascending"));
      Rows rows;
      for (std::size_t i = 0; i < c.keys.size(); ++i)
        rows.push_back(RowWith(c.column, c.keys[i], std::to_string(i)));
      Fill(rows);
      w->Table->SetRow(3);
      SortByControls(c.column, descending);
      std::vector<std::string> want;
      for (const int tag : descending ? c.descending : c.ascending)
        want.push_back((c.column == 4 ? "t" : "n") + std::to_string(tag));
      EXPECT_EQ(Tags(Rentals(), c.column), want);
      EXPECT_EQ(w->Table->Row(), 3);  // the same row position, whichever rental it now shows
      EXPECT_TRUE(SpacerEmpty());
      const Rows sorted = Rentals();
      EXPECT_EQ(sorted, ReferenceSort(rows, c.column, descending).rows);
    }
  }
}

// The sort empties the spacer row even when it has nothing to order; text is put there by hand
// to see it go.
TEST_F(Sorting, FewerThanTwoRentalsStayAsTheyAre) {
  CapturedErrors errors;
  const auto dirtySpacer = [&] {
    for (int k = 0; k < 5; ++k) w->Table->SetCells(k, 1, "left over");
  };
  for (const bool descending : {false, true}) {
    Fill({});
    dirtySpacer();
    Sort(1, descending);
    EXPECT_EQ(w->Table->RowCount(), 2);
    EXPECT_TRUE(SpacerEmpty());
    // A single rental is not compared with anything, so a word as its duration is no error.
    const Rows one = {RowWith(1, "word", "0")};
    Fill(one);
    dirtySpacer();
    Sort(1, descending);
    EXPECT_EQ(Rentals(), one);
    EXPECT_TRUE(SpacerEmpty());
  }
  EXPECT_TRUE(errors.Texts.empty());
}

// CompareRows itself: the chosen column and direction, read at each call.
TEST_F(Sorting, CompareRowsGivesMinusOneZeroOrOne) {
  Fill({{"b", " +7", "3", "x", "Ab"}, {"a", "7", "12", "x", "Abc"}});
  struct Case {
    int column;
    int ascending;
  } cases[] = {{0, 1}, {1, 0}, {2, -1}, {3, 0}, {4, -1}};
  for (const Case& c : cases) {
    w->CmbSort->SetItemIndex(c.column);
    w->ChkSort->SetChecked(false);
    EXPECT_EQ(w->CompareRows(2, 3), c.ascending) << c.column;
    EXPECT_EQ(w->CompareRows(3, 2), -c.ascending) << c.column;
    w->ChkSort->SetChecked(true);
    EXPECT_EQ(w->CompareRows(2, 3), -c.ascending) << c.column;
  }
}

TEST_F(Sorting, CompareRowsNamesTheRowUnderTestFirst) {
  Fill({RowWith(1, "one", "0"), RowWith(1, "two", "1")});
  w->CmbSort->SetItemIndex(1);
  try {
    w->CompareRows(3, 2);
    FAIL() << "no failure";
  } catch (const core::EConvertError& failure) {
    EXPECT_STREQ(failure.what(), "'two' is not a valid integer value");
  }
}

TEST_F(Sorting, AWordInADurationIsNamedAndLeavesTheTableAsItWas) {
  const std::string word = "\xF2\xF0\xE8";  // "три" in Windows-1251
  const Rows rows = {RowWith(1, "3", "0"), RowWith(1, word, "1"), RowWith(1, "1", "2")};
  for (const bool descending : {false, true}) {
    Fill(rows);
    CapturedErrors errors;
    SortByControls(1, descending);
    EXPECT_EQ(errors.Texts,
              std::vector<std::string>{"'" + word + "' is not a valid integer value."});
    EXPECT_EQ(Rentals(), rows);
    EXPECT_TRUE(SpacerEmpty());
  }
}

// A cell that reads as markup is named as it is: the real box shows its text as plain text, so
// that "<b>5</b>" is not a bold digit, "<i>" not nothing and "5<br>6" not two lines.
TEST_F(Sorting, TheBoxNamesACellThatLooksLikeMarkupAsPlainText) {
  RealErrorBox real;
  for (const std::string cell : {"<b>5</b>", "<i>", "5<br>6", "&amp;"}) {
    SCOPED_TRACE(cell);
    Fill({RowWith(1, "3", "0"), RowWith(1, cell, "1")});
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen = true;
      EXPECT_EQ(box->text().toStdString(), "'" + cell + "' is not a valid integer value.");
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      // The label shows every character on one line: as markup, "<i>" would take no room and
      // "5<br>6" two lines.
      int labels = 0;
      for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() != box->text()) continue;
        ++labels;
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        const QFontMetrics metrics = label->fontMetrics();
        EXPECT_GE(label->sizeHint().width(), metrics.horizontalAdvance(label->text()));
        EXPECT_LT(label->sizeHint().height(), 2 * metrics.lineSpacing());
      }
      EXPECT_EQ(labels, 1);
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    SortByControls(1, false);
    EXPECT_TRUE(seen);
  }
}

// With several bad cells the one named is the one the insertion sort meets first, whatever the
// order of the good ones around them; the table is left exactly as it was.
TEST_F(Sorting, NamesTheBadCellTheInsertionSortMeetsFirst) {
  struct Case {
    std::vector<std::string> prices;
    const char* named;
  } fixed[] = {
      {{"x", "y", "1"}, "x"},  // both cells of the first comparison bad: row 2 is read first
      {{"1", "y", "x"}, "y"},
      {{"5", "3", "1", "", "q"}, ""},  // an empty cell is no number either
      {{"1", "2", "3", "4", "z"}, "z"},
  };
  CapturedErrors errors;
  for (const Case& c : fixed) {
    Rows rows;
    for (std::size_t i = 0; i < c.prices.size(); ++i)
      rows.push_back(RowWith(2, c.prices[i], std::to_string(i)));
    Fill(rows);
    errors.Texts.clear();
    Sort(2, false);
    EXPECT_EQ(errors.Texts, std::vector<std::string>{"'" + std::string(c.named) +
                                                     "' is not a valid integer value."});
    EXPECT_EQ(Rentals(), rows);
    EXPECT_TRUE(SpacerEmpty());
  }
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const int column = 1 + round % 2;
    const bool descending = round % 4 >= 2;
    Rows rows;
    const int n = 2 + static_cast<int>(random() % 30);
    for (int i = 0; i < n; ++i)
      rows.push_back(RowWith(column, std::to_string(random() % 5), std::to_string(i)));
    const int bad = 1 + static_cast<int>(random() % 3);
    for (int b = 0; b < bad; ++b)
      rows[random() % rows.size()][static_cast<std::size_t>(column)] = "bad" + std::to_string(b);
    const Expected expected = ReferenceSort(rows, column, descending);
    ASSERT_NE(expected.error, "");
    Fill(rows);
    errors.Texts.clear();
    Sort(column, descending);
    EXPECT_EQ(errors.Texts, std::vector<std::string>{expected.error}) << "round " << round;
    EXPECT_EQ(Rentals(), rows) << "round " << round;
    EXPECT_TRUE(SpacerEmpty());
  }
}

}  // namespace
