// Bad texts in every column of a rental, then every command on that table: each either gives
// its specified error box or its specified result, nothing crashes, and where a command fails
// the table and the files stay as they were.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <optional>

#include "Support.h"
#include "Unit2.h"
#include "Unit4.h"
#include "common/TestMain.h"
#include "core/Convert.h"
#include "core/DateUtils.h"
#include "ui/Forms.h"
#include "ui/UiTestForm.h"

namespace robust {
namespace {

using Strings = std::vector<std::string>;

// A bad text and what the readers make of it, written out here rather than asked of them: its
// value as a number text (column 1 and 2 as the sort and the editor read them) and as a
// floating-point number (the duration as the summaries read it), and whether it is a date-time
// text (only one is: a date before the years the editor's picker holds).
struct Bad {
  const char* what;
  std::string text;
  std::optional<int> asInt;
  std::optional<double> asFloat;
  bool date = false;
};

const std::vector<Bad>& BadTexts() {
  static const std::vector<Bad> bad = {
      {"a word", ui::Ansi(u"слово"), {}, {}},
      {"an empty text", "", {}, {}},
      {"blanks", "   ", {}, {}},
      {"2147483648", "2147483648", {}, 2147483648.0},
      {"-5", "-5", -5, -5.0},
      {"1e5", "1e5", {}, 100000.0},
      {"31.02.2015", "31.02.2015", {}, {}},
      {"25:00:00", "25:00:00", {}, {}},
      {"19.06.2015 25:00:00", "19.06.2015 25:00:00", {}, {}},
      {"a date in the year 10000", "01.01.10000", {}, {}},
      {"a NUL byte",
       std::string("7\0"
                   "7",
                   3),
       {},
       {}},
      {"a 1 MB text", std::string(std::size_t{1} << 20, '7'), {}, {}},
      {"a byte the code page leaves undefined", "\x98", {}, {}},
      {"a date before the picker's years", "01.01.1500", {}, {}, true},
  };
  return bad;
}

// The register: four rentals of one type, three of them in the week of "today" (Wednesday
// 24.06.2015), one more in its month, one more in its year. The bad text goes into row 3.
std::vector<Strings> GoodRows() {
  const std::string ski = ui::Ansi(u"Лыжи");
  return {
      {"22.06.2015 10:00:00", "10", "100", ski, ui::Ansi(u"Иванов")},
      {"23.06.2015 9:00:00", "20", "150", ski, ui::Ansi(u"Петров")},
      {"05.06.2015 12:00:00", "30", "200", ski, ui::Ansi(u"Сидоров")},
      {"01.03.2015", "40", "50", ski, ui::Ansi(u"Кузнецов")},
  };
}
constexpr int kBadRow = 3;  // the second rental

std::string FileOf(const std::vector<Strings>& rows) {
  std::string out;
  for (const Strings& row : rows)
    for (const std::string& cell : row) out += cell + "\r\n";
  return out;
}

std::string Quoted(const std::string& text, const char* what) {
  return ui::ErrorBoxText("'" + text + "' is not a valid " + what);
}

// What a failure message looks like in a test's output: a 1 MB text is cut short.
std::string Shown(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += (t.size() > 80 ? t.substr(0, 80) + "..." : t) + "\n";
  return all;
}

class BadInput : public testing::Test {
 protected:
  void SetUp() override {
    core::testing::SetToday(2015, 6, 24);
    types = ui::Ansi(u"Лыжи\r\nКоньки\r\n");
  }
  void TearDown() override { ui::testing::ClearModalHooks(); }

  // Runs check for every bad text in every column, on a main window loaded from a file that
  // holds it; afterwards no file has changed unless the check says it may.
  template <class Check>
  void EveryBadCell(Check&& check) {
    for (const Bad& bad : BadTexts())
      for (int col = 0; col < 5; ++col) {
        SCOPED_TRACE(std::string(bad.what) + " in column " + std::to_string(col));
        rows = GoodRows();
        rows[kBadRow - 2][col] = bad.text;
        file = FileOf(rows);
        WriteFileBytes("data.txt", file);
        WriteFileBytes("types.txt", types);
        errors.Texts.clear();
        TForm1 w(nullptr);
        ASSERT_TRUE(errors.Texts.empty()) << Shown(errors.Texts);
        ASSERT_EQ(Rentals(w), rows);
        check(w, bad, col);
        EXPECT_EQ(ReadFileBytes("data.txt"), file);
        EXPECT_EQ(ReadFileBytes("types.txt"), types);
        EXPECT_EQ(w.Table->Rows(1), Strings(5, ""));  // the spacer row stays empty
        if (HasFailure()) return;
      }
  }

  void Select(TForm1& w, int row) { w.Table->SetRow(row); }

  CapturedErrors errors;
  std::vector<Strings> rows;
  std::string file, types;
};

TEST_F(BadInput, SavingWritesEveryCellBackUnchanged) {
  EveryBadCell([&](TForm1& w, const Bad&, int) {
    std::filesystem::remove("data.txt");
    w.BtnSave->Click();
    EXPECT_TRUE(errors.Texts.empty()) << Shown(errors.Texts);
    EXPECT_EQ(Rentals(w), rows);
  });
}

TEST_F(BadInput, DeletingTheBadRentalOrAnotherOneJustDeletesIt) {
  EveryBadCell([&](TForm1& w, const Bad&, int) {
    for (const int row : {kBadRow, 2}) {
      Select(w, row);
      w.BtnDel->Click();
      rows.erase(rows.begin() + (row - 2));
      EXPECT_TRUE(errors.Texts.empty()) << Shown(errors.Texts);
      EXPECT_EQ(Rentals(w), rows);
    }
  });
}

// By a text column the rows come in byte order, stably; by a number column a bad number text
// stops the sort with its error and leaves the table as it was.
TEST_F(BadInput, SortingByEachColumnOrdersTheRowsOrNamesTheBadNumber) {
  EveryBadCell([&](TForm1& w, const Bad& bad, int col) {
    for (int by = 0; by < 5; ++by)
      for (const bool descending : {false, true}) {
        SCOPED_TRACE("sorting by column " + std::to_string(by) +
                     (descending ? ", descending" : ""));
        // Each sort starts from the table as loaded.
        for (int r = 2; r < w.Table->RowCount(); ++r) w.Table->SetRows(r, rows[r - 2]);
        Select(w, 4);
        errors.Texts.clear();
        w.CmbSort->SetItemIndex(by);
        w.ChkSort->SetChecked(descending);
        w.BtnSort->Click();
        const bool number = by == 1 || by == 2;
        if (number && by == col && !bad.asInt) {
          EXPECT_EQ(errors.Texts, Strings{Quoted(bad.text, "integer value")});
          EXPECT_EQ(Rentals(w), rows);
        } else {
          EXPECT_TRUE(errors.Texts.empty()) << Shown(errors.Texts);
          std::vector<Strings> sorted = rows;
          const auto key = [&](const Strings& row) {
            return number ? std::to_string(std::stoll(row[by]) + (1LL << 40)) : row[by];
          };
          std::stable_sort(sorted.begin(), sorted.end(), [&](const Strings& a, const Strings& b) {
            // Numbers as offset decimal texts of one length compare like the numbers.
            const std::string x = key(a), y = key(b);
            return descending ? x > y : x < y;
          });
          EXPECT_EQ(Rentals(w), sorted);
        }
        EXPECT_EQ(w.Table->Row(), 4);
      }
  });
}

// The editor on the bad rental, confirmed at once: the cells read before the bad one keep
// their values, the bad one and those after it take the editor's initial values, with the
// error box naming the cell; a type not in the list is left unchosen and a name is kept
// whatever its bytes.
TEST_F(BadInput, EditingTheBadRentalReportsItsCellAndWritesWhatTheEditorHeld) {
  EveryBadCell([&](TForm1& w, const Bad& bad, int col) {
    Select(w, kBadRow);
    bool shown = false;
    ui::testing::OnNextModal([&](ui::TForm* f) {
      auto* editor = dynamic_cast<TAddRowDialog*>(f);
      ASSERT_NE(editor, nullptr);
      shown = true;
      QTest::mouseClick(editor->BtnOK, Qt::LeftButton);
    });
    w.BtnEdit->Click();
    EXPECT_TRUE(shown);

    const Strings initial = {"19.06.2015 15:44:26", "10", "10", "", ""};
    const Strings good = GoodRows()[kBadRow - 2];
    Strings expected = good;
    Strings messages;
    if (col == 0) {
      messages = {bad.date ? "Failed to set calendar date or time."
                           : Quoted(bad.text, "date and time")};
      expected = initial;
    } else if (col == 1 || col == 2) {
      if (bad.asInt) {
        expected[col] = std::to_string(std::clamp(*bad.asInt, 1, 1000000));
      } else {
        messages = {Quoted(bad.text, "integer value")};
        for (int k = col; k < 5; ++k) expected[k] = initial[k];
      }
    } else if (col == 3) {
      expected[3] = "";  // no entry of the list matches
    } else {
      expected[4] = bad.text;
    }
    EXPECT_EQ(errors.Texts, messages);
    std::vector<Strings> after = rows;
    after[kBadRow - 2] = expected;
    EXPECT_EQ(Rentals(w), after);
  });
}

// The summaries over the week, the month and the year of "today": a bad date-time stops the
// scan at its row with the error box, leaving the result of the row before it; a bad
// duration likewise where the row counts; any other bad cell is never read.
TEST_F(BadInput, SummariesOverEachPeriodNameABadCellTheyReadAndIgnoreTheRest) {
  EveryBadCell([&](TForm1& w, const Bad& bad, int col) {
    const char* const periods[] = {"week", "month", "year"};
    // The durations counted in each period besides the bad row's: rows 2; 2 and 4; 2, 4 and 5.
    const std::vector<double> others[] = {{10}, {10, 30}, {10, 30, 40}};
    for (int period = 0; period < 3; ++period) {
      SCOPED_TRACE(periods[period]);
      errors.Texts.clear();
      std::string result;
      ui::testing::OnNextModal([&](ui::TForm* f) {
        auto* d = dynamic_cast<TAverageDialog*>(f);
        ASSERT_NE(d, nullptr);
        d->CmbTime->SetItemIndex(period);
        d->CmbType->SetItemIndex(0);  // "Лыжи"
        QTest::mouseClick(d->BtnShow, Qt::LeftButton);
        result = d->LbResult->Caption();
        d->Close();
      });
      w.BtnAverage->Click();

      // The bad row's duration, where it counts (a plain pair: GCC 12 misreads an optional here).
      bool badCounts = true;
      double badDuration = 20;
      Strings messages;
      if (col == 0 && bad.date) {
        badCounts = false;  // long before the period: not counted
      } else if (col == 0) {
        messages = {Quoted(bad.text, "date and time")};
      } else if (col == 1) {
        badCounts = bad.asFloat.has_value();
        badDuration = bad.asFloat.value_or(0);
        if (!bad.asFloat) messages = {Quoted(bad.text, "floating point value")};
      } else if (col == 3) {
        badCounts = false;  // another type: not counted, not read
        messages = {};
      }
      EXPECT_EQ(errors.Texts, messages) << Shown(errors.Texts);
      if (!messages.empty()) {
        EXPECT_EQ(result, "10");  // the result over row 2 alone
      } else {
        double sum = 0;
        for (double d : others[period]) sum += d;
        int count = static_cast<int>(others[period].size());
        if (badCounts) sum += badDuration, ++count;
        EXPECT_EQ(result, core::FloatToStr(sum / count));
      }
      EXPECT_EQ(Rentals(w), rows);
    }
  });
}

}  // namespace
}  // namespace robust
