// The summaries dialog, opened by the main window's "Показать сводки": its layout, the type list
// read at creation, the period start, the average shown and the failures of the scan.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QPointer>
#include <QTest>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Unit1.h"
#include "Unit4.h"
#include "common/TestMain.h"
#include "core/DateTimeText.h"
#include "core/DateUtils.h"
#include "core/FormatSettings.h"
#include "core/Parallel.h"
#include "ui/Accessibility.h"
#include "ui/Application.h"
#include "ui/Controls.h"

namespace {

using ui::Ansi;

struct Day {
  int y, m, d;
};

core::TDateTime At(Day day, int h = 0, int mi = 0, int s = 0) {
  return core::EncodeDateTime(day.y, day.m, day.d, h, mi, s, 0);
}

// A date-time cell as the record editor writes it, under the settings in force.
std::string Stamp(core::TDateTime t) { return core::DateTimeToStr(t); }
std::string Stamp(Day day, int h = 0, int mi = 0, int s = 0) { return Stamp(At(day, h, mi, s)); }

struct Rental {
  std::string when;
  std::string duration;
  std::string type;
};

// A main window with an empty register and the given type list, the texts the error box
// would have shown, and "today" fixed at kToday unless a test sets another.
class Summaries : public ::testing::Test {
 protected:
  static constexpr Day kToday{2015, 6, 17};  // a Wednesday

  void SetUp() override {
    core::testing::SetToday(kToday.y, kToday.m, kToday.d);
    core::SetFormatSettings(core::TFormatSettings{});
    ui::testing::ClearModalHooks();
    ui::Application->OnException = [this](ui::TObject*, const std::string& message) {
      errors.push_back(ui::ErrorBoxText(message));
    };
    WriteFileBytes("data.txt", "");
    WriteTypes({Ansi(u"Лыжи"), Ansi(u"Коньки")});
    form = std::make_unique<TForm1>(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override {
    form.reset();
    AverageDialog = nullptr;
    ui::Application->OnException = nullptr;
    EXPECT_EQ(ui::testing::PendingModalHooks(), 0);
    ui::testing::ClearModalHooks();
    core::SetFormatSettings(core::TFormatSettings{});
  }

  static void WriteTypes(const std::vector<std::string>& types) {
    std::string bytes;
    for (const std::string& t : types) bytes += t + "\r\n";
    WriteFileBytes("types.txt", bytes);
  }

  void SetRentals(const std::vector<Rental>& rentals) {
    ui::TStringGrid* table = form->Table;
    table->SetRowCount(2 + static_cast<int>(rentals.size()));
    for (std::size_t i = 0; i < rentals.size(); ++i) {
      const int r = 2 + static_cast<int>(i);
      table->SetCells(0, r, rentals[i].when);
      table->SetCells(1, r, rentals[i].duration);
      table->SetCells(2, r, "100");
      table->SetCells(3, r, rentals[i].type);
      table->SetCells(4, r, Ansi(u"Иванов Иван Иванович"));
    }
  }

  // Today 17 June 2015, a Wednesday, and two rentals of skates this month, none this week:
  // 10 and 20 hours, an average of 15.
  void TwoSkateRentalsEarlyInJune() {
    core::testing::SetToday(2015, 6, 17);
    SetRentals({{Stamp(Day{2015, 6, 2}, 10), "10", Ansi(u"Коньки")},
                {Stamp(Day{2015, 6, 3}), "20", Ansi(u"Коньки")}});
  }

  // Presses the main window's button; act runs once the dialog is up, then the dialog is closed
  // with its close box.
  void Open(const std::function<void(TAverageDialog*)>& act) {
    ui::testing::OnNextModal([&](ui::TForm* f) {
      auto* dialog = dynamic_cast<TAverageDialog*>(f);
      EXPECT_NE(dialog, nullptr);
      if (dialog != nullptr) act(dialog);
      f->close();
    });
    QTest::mouseClick(form->BtnAverage, Qt::LeftButton);
  }

  // Chooses an item of a drop-down list with the cursor keys, as a user would.
  static void Choose(ui::TComboBox* box, int index) {
    for (int guard = 0; box->ItemIndex() < index && guard < 100; ++guard)
      QTest::keyClick(box, Qt::Key_Down);
    for (int guard = 0; box->ItemIndex() > index && guard < 100; ++guard)
      QTest::keyClick(box, Qt::Key_Up);
    ASSERT_EQ(box->ItemIndex(), index);
  }
  static void ChooseType(TAverageDialog* d, const std::string& type) {
    Choose(d->CmbType, d->CmbType->Items().IndexOf(type));
  }

  // Opens the dialog, chooses the period (0 week, 1 month, 2 year) and the type (none when
  // empty), presses the dialog's button and gives the result caption.
  std::string Summary(int period, const std::string& type) {
    std::string result = "(not read)";
    Open([&](TAverageDialog* d) {
      Choose(d->CmbTime, period);
      if (!type.empty()) ChooseType(d, type);
      QTest::mouseClick(d->BtnShow, Qt::LeftButton);
      result = d->LbResult->Caption();
    });
    return result;
  }

  std::unique_ptr<TForm1> form;
  std::vector<std::string> errors;
};

// --- layout, type list, opening ---

TEST_F(Summaries, TheDialogHasItsDesignedLayout) {
  Open([](TAverageDialog* d) {
    EXPECT_EQ(d->Caption(), Ansi(u"Сводки"));
    EXPECT_EQ(d->pos(), QPoint(340, 156));
    EXPECT_EQ(d->ClientWidth(), 297);
    EXPECT_EQ(d->ClientHeight(), 148);
    EXPECT_EQ(d->minimumSize(), d->maximumSize());  // not sizeable
    const Qt::WindowFlags flags = d->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    EXPECT_EQ(d->BtnShow->Caption(), Ansi(u"Показать сводки"));
    EXPECT_EQ(d->BtnShow->geometry(), QRect(16, 16, 121, 25));
    EXPECT_EQ(d->CmbTime->geometry(), QRect(160, 16, 121, 21));
    EXPECT_EQ(d->CmbType->geometry(), QRect(160, 48, 121, 21));
    EXPECT_FALSE(d->CmbTime->isEditable());
    EXPECT_FALSE(d->CmbType->isEditable());
    ASSERT_EQ(d->CmbTime->Items().Count(), 3);
    EXPECT_EQ(d->CmbTime->Items().Strings(0), Ansi(u"За неделю"));
    EXPECT_EQ(d->CmbTime->Items().Strings(1), Ansi(u"За месяц"));
    EXPECT_EQ(d->CmbTime->Items().Strings(2), Ansi(u"За год"));
    EXPECT_EQ(d->CmbTime->ItemIndex(), 0);

    EXPECT_EQ(d->Label1->Caption(), Ansi(u"Тип инвентаря"));
    EXPECT_EQ(d->Label1->pos(), QPoint(24, 48));
    EXPECT_EQ(d->Label2->Caption(), Ansi(u"Среднее время аренды"));
    EXPECT_EQ(d->Label2->pos(), QPoint(24, 72));
    EXPECT_EQ(d->LbResult->Caption(), "0");
    EXPECT_EQ(d->LbResult->pos(), QPoint(24, 96));

    EXPECT_EQ(QFontInfo(d->font()).pixelSize(), 11);
    EXPECT_EQ(QFontInfo(d->BtnShow->font()).pixelSize(), 11);
    EXPECT_EQ(QFontInfo(d->CmbType->font()).pixelSize(), 11);
    for (ui::TLabel* label : {d->Label1, d->Label2, d->LbResult})
      EXPECT_EQ(QFontInfo(label->font()).pixelSize(), 16) << label->objectName().toStdString();

    // Tab order over the controls that take the focus.
    std::vector<QWidget*> order;
    QWidget* w = d->BtnShow;
    do {
      if (w->focusPolicy() & Qt::TabFocus) order.push_back(w);
      w = w->nextInFocusChain();
    } while (w != d->BtnShow && order.size() < 10);
    EXPECT_EQ(order, (std::vector<QWidget*>{d->BtnShow, d->CmbTime, d->CmbType}));

    // No button closes the dialog, so Esc does not either; only the close box does.
    QTest::keyClick(d->CmbTime, Qt::Key_Escape);
    QTest::keyClick(d->BtnShow, Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
  });
}

TEST_F(Summaries, CreationReadsEveryNonEmptyLineOfTheTypeListAndChoosesNone) {
  // Windows-1251 bytes, LF and CR LF line ends, a duplicate, a trailing blank, a last line
  // without a line end.
  WriteFileBytes("types.txt", Ansi(u"Лыжи\r\n\r\nКоньки \nлыжи\r\nЛыжи\r\n\r\n\nСноуборд"));
  Open([](TAverageDialog* d) {
    const std::vector<std::string> expected = {Ansi(u"Лыжи"), Ansi(u"Коньки "), Ansi(u"лыжи"),
                                               Ansi(u"Лыжи"), Ansi(u"Сноуборд")};
    std::vector<std::string> items;
    for (int i = 0; i < d->CmbType->Items().Count(); ++i)
      items.push_back(d->CmbType->Items().Strings(i));
    EXPECT_EQ(items, expected);
    EXPECT_EQ(d->CmbType->ItemIndex(), -1);
    EXPECT_EQ(d->CmbType->Text(), "");
  });
  EXPECT_TRUE(errors.empty());
}

TEST_F(Summaries, AMissingTypeListIsReportedAndTheDialogStillOpensWithNoTypes) {
  std::remove("types.txt");
  bool opened = false;
  Open([&](TAverageDialog* d) {
    opened = d->isVisible();
    EXPECT_EQ(d->CmbType->Items().Count(), 0);
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(errors, std::vector<std::string>{"File not found."});
}

TEST_F(Summaries, TheInstanceMadeAtStartUpReadsTheTypeListToo) {
  // At a first start neither file exists: the main window reports the data file, the summaries
  // dialog the type list.
  std::remove("data.txt");
  std::remove("types.txt");
  errors.clear();
  auto mainWindow = std::make_unique<TForm1>(nullptr);
  auto atStart = std::make_unique<TAverageDialog>(nullptr);
  EXPECT_EQ(errors, (std::vector<std::string>{"File not found.", "File not found."}));
  EXPECT_EQ(atStart->Grid, nullptr);
  EXPECT_FALSE(atStart->isVisible());

  WriteTypes({Ansi(u"Лыжи")});
  TAverageDialog withTypes(nullptr);
  EXPECT_EQ(withTypes.CmbType->Items().Count(), 1);
  EXPECT_EQ(withTypes.CmbType->ItemIndex(), -1);
}

// Enter and the keypad's Enter press "Показать сводки" in the main window (the dialog opens)
// and in the dialog (the summary is shown), as Space does.
TEST_F(Summaries, EnterOnEitherButtonPressesIt) {
  TwoSkateRentalsEarlyInJune();
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
  for (const Key& k : keys) {
    std::string result = "(no dialog)";
    ui::testing::OnNextModal([&](ui::TForm* f) {
      auto* d = dynamic_cast<TAverageDialog*>(f);
      ASSERT_NE(d, nullptr);
      Choose(d->CmbTime, 1);
      ChooseType(d, Ansi(u"Коньки"));
      d->BtnShow->setFocus(Qt::TabFocusReason);
      QTest::keyClick(d->BtnShow, k.key, k.modifiers);
      result = d->LbResult->Caption();
      f->close();
    });
    form->BtnAverage->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->BtnAverage, k.key, k.modifiers);
    EXPECT_EQ(result, "15") << k.key;
  }
}

// Each result shown while the user works in the dialog is told to a screen reader at once, as
// a notice (a reader passes over a label that changes away from the focus): one of the
// application, so that a reader says no dialog's name before it.
TEST_F(Summaries, EachResultIsToldToAScreenReader) {
  TwoSkateRentalsEarlyInJune();
  struct Notice {
    QAccessible::Role role;
    std::string text;
    bool ofTheApplication;
    bool operator==(const Notice&) const = default;
  };
  std::vector<Notice> told;
  TAverageDialog* dialog = nullptr;
  ui::testing::ListenToAccessibility([&](QAccessibleEvent* event) {
    if (event->type() != QAccessible::ObjectShow) return;
    QAccessibleInterface* notice = event->accessibleInterface();
    ASSERT_NE(notice, nullptr);
    told.push_back({notice->role(), notice->text(QAccessible::Name).toStdString(),
                    notice->parent() == QAccessible::queryAccessibleInterface(qApp)});
  });
  Open([&](TAverageDialog* d) {
    dialog = d;
    ASSERT_TRUE(QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }));
    ChooseType(d, Ansi(u"Коньки"));
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);  // the week: nothing of it yet
    Choose(d->CmbTime, 1);
    d->BtnShow->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d->BtnShow, Qt::Key_Space);
  });
  ui::testing::ListenToAccessibility(nullptr);
  EXPECT_EQ(told, (std::vector<Notice>{{QAccessible::Notification, "0", true},
                                       {QAccessible::Notification, "15", true}}));
}

TEST_F(Summaries, EveryOpeningIsAFreshDialogOnTheTableWithTheTypesOfThatMoment) {
  SetRentals({{Stamp(Day{2015, 6, 2}, 10), "10", Ansi(u"Коньки")},
              {Stamp(Day{2015, 6, 3}), "20", Ansi(u"Коньки")}});
  QPointer<TAverageDialog> first;
  Open([&](TAverageDialog* d) {
    first = d;
    EXPECT_EQ(AverageDialog, d);
    EXPECT_EQ(d->Grid, form->Table);
    EXPECT_EQ(d->parentWidget(), form.get());  // owned by the main window
    EXPECT_TRUE(d->Modal());
    Choose(d->CmbTime, 1);
    ChooseType(d, Ansi(u"Коньки"));
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    EXPECT_EQ(d->LbResult->Caption(), "15");
  });
  ASSERT_FALSE(first.isNull());
  EXPECT_FALSE(first->isVisible());  // closed, hidden, still there until the next opening

  WriteTypes({Ansi(u"Сноуборд"), Ansi(u"Коньки"), Ansi(u"Лыжи")});
  Open([&](TAverageDialog* d) {
    EXPECT_TRUE(first.isNull());  // the earlier one went when this one was made
    EXPECT_EQ(AverageDialog, d);
    EXPECT_EQ(d->CmbTime->ItemIndex(), 0);
    EXPECT_EQ(d->CmbType->ItemIndex(), -1);
    EXPECT_EQ(d->CmbType->Items().Count(), 3);
    EXPECT_EQ(d->CmbType->Items().Strings(0), Ansi(u"Сноуборд"));
    EXPECT_EQ(d->LbResult->Caption(), "0");
  });
  EXPECT_TRUE(errors.empty());
}

// --- the period ---

// One rental at each edge of the period: the second before its start, its start, the start of
// today (the upper end), the second after that and tomorrow. Only the two inside count, with
// durations 1 and 3, so a right period gives "2" and a start one day off gives "3" or more.
TEST_F(Summaries, ThePeriodRunsFromTheLatestMondayOrFirstOfMonthOrYearToTheStartOfToday) {
  struct Case {
    Day today;
    int period;  // 0 week, 1 month, 2 year
    Day start;
    const char* what;
  } cases[] = {
      {{2015, 6, 17}, 0, {2015, 6, 15}, "a Wednesday: the Monday before (Sunday 23:59:59 out)"},
      {{2015, 6, 15}, 0, {2015, 6, 15}, "a Monday: today"},
      {{2015, 6, 21}, 0, {2015, 6, 15}, "a Sunday: six days back"},
      {{2015, 7, 1}, 0, {2015, 6, 29}, "a week across a month"},
      {{2016, 1, 1}, 0, {2015, 12, 28}, "a week across a year"},
      {{2016, 3, 1}, 0, {2016, 2, 29}, "a week back to 29 February"},
      {{2015, 6, 17}, 1, {2015, 6, 1}, "the 17th: the 1st of the month"},
      {{2015, 6, 1}, 1, {2015, 6, 1}, "the 1st of a month: today"},
      {{2016, 2, 29}, 1, {2016, 2, 1}, "29 February"},
      {{2016, 12, 31}, 1, {2016, 12, 1}, "31 December, month"},
      {{2015, 6, 17}, 2, {2015, 1, 1}, "mid-year: 1 January"},
      {{2015, 1, 1}, 2, {2015, 1, 1}, "1 January: today"},
      {{2016, 3, 1}, 2, {2016, 1, 1}, "1 March of a leap year"},
      {{2016, 12, 31}, 2, {2016, 1, 1}, "31 December of a leap year: 366 days"},
  };
  const std::string skis = Ansi(u"Лыжи");
  for (const Case& c : cases) {
    core::testing::SetToday(c.today.y, c.today.m, c.today.d);
    const core::TDateTime start = At(c.start), today = At(c.today);
    SetRentals({
        {Stamp(core::TDateTime{start.Ms - 1000}), "1000", skis},  // 23:59:59 the day before
        {Stamp(start), "1", skis},
        {Stamp(today), "3", skis},
        {Stamp(c.today, 0, 0, 1), "1000", skis},
        {Stamp(c.today, 23, 59, 59), "1000", skis},
        {Stamp(core::IncDay(today, 1)), "1000", skis},
    });
    EXPECT_EQ(Summary(c.period, skis), "2") << c.what;
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(Summaries, EachPressTakesTodayAfresh) {
  const std::string skis = Ansi(u"Лыжи");
  SetRentals({{Stamp(Day{2015, 6, 15}, 9), "10", skis}, {Stamp(Day{2015, 6, 22}, 9), "20", skis}});
  std::vector<std::string> shown;
  Open([&](TAverageDialog* d) {
    ChooseType(d, skis);
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    shown.push_back(d->LbResult->Caption());
    core::testing::SetToday(2015, 6, 24);  // the next week
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    shown.push_back(d->LbResult->Caption());
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"10", "20"}));
}

// --- the result ---

TEST_F(Summaries, TheAverageOfTheCountedDurationsInTheGeneralFormat) {
  struct Case {
    std::vector<const char*> durations;
    const char* shown;
  } cases[] = {
      {{"10", "20"}, "15"},                   // a whole average: no separator
      {{"2", "3"}, "2,5"},                    // the regional decimal separator
      {{"3", "3", "4"}, "3,33333333333333"},  // 15 significant digits
      {{"7"}, "7"},                           // a single rental
      {{"2,5", "3,5"}, "3"},                  // durations read as floating point
      {{" 1e1 ", "+2"}, "6"},                 // exponent, sign, blanks around
      {{"1E15", "1E15"}, "1E15"},             // large: exponent form
      {{"0,00001", "0,00002"}, "1,5E-5"},     // small: exponent form
  };
  const std::string skis = Ansi(u"Лыжи");
  for (const Case& c : cases) {
    std::vector<Rental> rentals;
    for (const char* d : c.durations) rentals.push_back({Stamp(Day{2015, 3, 8}, 12, 30), d, skis});
    SetRentals(rentals);
    EXPECT_EQ(Summary(2, skis), c.shown) << c.shown;
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(Summaries, TheResultLabelSizesItselfToTheResult) {
  const std::string skis = Ansi(u"Лыжи");
  SetRentals({{Stamp(Day{2015, 6, 16}), "3", skis},
              {Stamp(Day{2015, 6, 16}), "3", skis},
              {Stamp(Day{2015, 6, 16}), "4", skis}});
  Open([&](TAverageDialog* d) {
    const int before = d->LbResult->width();
    ChooseType(d, skis);
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    EXPECT_EQ(d->LbResult->Caption(), "3,33333333333333");
    EXPECT_GT(d->LbResult->width(), before);
    EXPECT_EQ(d->LbResult->size(), d->LbResult->sizeHint());
  });
}

TEST_F(Summaries, TheResultFollowsTheRegionalSettings) {
  core::SetFormatSettings(core::LocaleFormatSettings("en_US"));  // code page 1252 too
  const std::string skis = "Skis";
  WriteTypes({skis});
  SetRentals({{Stamp(Day{2015, 6, 16}, 15, 44, 26), "2", skis},
              {Stamp(Day{2015, 6, 15}, 23, 5), "3", skis}});
  EXPECT_EQ(Summary(0, skis), "2.5");
  SetRentals({{Stamp(Day{2015, 6, 16}), "2.5", skis}, {Stamp(Day{2015, 6, 15}), "3.5", skis}});
  EXPECT_EQ(Summary(0, skis), "3");
  EXPECT_TRUE(errors.empty());

  SetRentals({{Stamp(Day{2015, 6, 16}), "2,5", skis}});
  EXPECT_EQ(Summary(0, skis), "0");
  EXPECT_EQ(errors, std::vector<std::string>{"'2,5' is not a valid floating point value."});
}

TEST_F(Summaries, OnlyRentalsOfExactlyTheChosenTypeCount) {
  const std::string when = Stamp(Day{2015, 6, 16}, 10);
  const std::string skis = Ansi(u"Лыжи");
  SetRentals({{when, "10", skis},
              {when, "1000", Ansi(u"лыжи")},
              {when, "1000", skis + " "},
              {when, "1000", " " + skis},
              {when, "1000", Ansi(u"Коньки")},
              {when, "1000", ""},
              {when, "20", skis}});
  EXPECT_EQ(Summary(0, skis), "15");
}

TEST_F(Summaries, WithNoTypeChosenOnlyRentalsWithAnEmptyTypeCount) {
  const std::string when = Stamp(Day{2015, 6, 16}, 10);
  SetRentals(
      {{when, "4", ""}, {when, "1000", Ansi(u"Лыжи")}, {when, "1000", " "}, {when, "6", ""}});
  EXPECT_EQ(Summary(0, ""), "5");
  SetRentals({{when, "1000", Ansi(u"Лыжи")}, {when, "1000", Ansi(u"Коньки")}});
  EXPECT_EQ(Summary(0, ""), "0");
  EXPECT_TRUE(errors.empty());
}

TEST_F(Summaries, AnEmptyTableLeavesTheCaptionButRowsCountedNoneOfShowZero) {
  const std::string skis = Ansi(u"Лыжи");
  std::vector<std::string> shown;
  Open([&](TAverageDialog* d) {
    ChooseType(d, skis);
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    shown.push_back(d->LbResult->Caption());
    d->LbResult->SetCaption("15");  // as an earlier press might have left it
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    shown.push_back(d->LbResult->Caption());
    SetRentals({{Stamp(Day{2015, 5, 31}), "10", skis}});  // before the week
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    shown.push_back(d->LbResult->Caption());
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "15", "0"}));
  EXPECT_TRUE(errors.empty());
}

// --- failures ---

TEST_F(Summaries, ABadDateInTheFirstRowFailsEveryPressAndLeavesTheCaption) {
  const std::string skis = Ansi(u"Лыжи");
  SetRentals({{"32.06.2015", "10", skis}, {Stamp(Day{2015, 6, 16}), "20", skis}});
  std::vector<std::string> shown;
  Open([&](TAverageDialog* d) {
    ChooseType(d, skis);
    d->LbResult->SetCaption("7");
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    shown.push_back(d->LbResult->Caption());
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    shown.push_back(d->LbResult->Caption());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->CmbType->Text(), skis);  // the choices stay
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"7", "7"}));
  EXPECT_EQ(errors, (std::vector<std::string>{"'32.06.2015' is not a valid date and time.",
                                              "'32.06.2015' is not a valid date and time."}));
}

TEST_F(Summaries, AFailureInALaterRowLeavesTheResultOverTheRowsBeforeIt) {
  const std::string skis = Ansi(u"Лыжи");
  const std::string when = Stamp(Day{2015, 6, 16}, 8);
  struct Case {
    std::vector<Rental> rentals;
    const char* shown;
    const char* error;
  } cases[] = {
      {{{when, "10", skis}, {when, "20", skis}, {when, "abc", skis}, {when, "1000", skis}},
       "15",
       "'abc' is not a valid floating point value."},
      {{{when, "10", skis}, {when, "", skis}}, "10", "'' is not a valid floating point value."},
      {{{when, "10", skis}, {when, "20", skis}, {"16.06.2015 25:00", "1000", skis}},
       "15",
       "'16.06.2015 25:00' is not a valid date and time."},
      // Rows examined but none counted: "0" replaces the earlier caption.
      {{{Stamp(Day{2015, 6, 1}), "10", skis}, {when, "10", ""}, {"", "10", skis}},
       "0",
       "'' is not a valid date and time."},
  };
  for (const Case& c : cases) {
    SetRentals(c.rentals);
    errors.clear();
    std::string shown;
    Open([&](TAverageDialog* d) {
      ChooseType(d, skis);
      d->LbResult->SetCaption("99");
      QTest::mouseClick(d->BtnShow, Qt::LeftButton);
      shown = d->LbResult->Caption();
    });
    EXPECT_EQ(shown, c.shown) << c.error;
    EXPECT_EQ(errors, std::vector<std::string>{c.error});
  }
}

TEST_F(Summaries, ABadDurationOutsideThePeriodOrOfAnotherTypeIsNoError) {
  const std::string skis = Ansi(u"Лыжи");
  const std::string when = Stamp(Day{2015, 6, 16}, 8);
  SetRentals({{Stamp(Day{2015, 6, 14}, 23, 59, 59), "abc", skis},
              {when, "10", skis},
              {when, "abc", Ansi(u"Коньки")},
              {when, "", ""},
              {Stamp(Day{2015, 6, 17}, 0, 0, 1), "abc", skis},
              {Stamp(Day{2015, 6, 18}), "x", skis},
              {when, "20", skis}});
  EXPECT_EQ(Summary(0, skis), "15");
  EXPECT_EQ(errors, std::vector<std::string>{});
}

// --- the scan in parts ---

// The scan split into a forced number of parts, as a large table is split over the cores: the
// outcome must be that of one pass over the rows, whatever the split.
class SummariesInParts : public Summaries {
 protected:
  struct Press {
    std::string shown;
    std::vector<std::string> errors;
    bool operator==(const Press&) const = default;
  };

  // Opens the dialog on the rentals, chooses the month and skis, and presses the button once
  // for each part count, the caption set to "99" before each press.
  std::vector<Press> PressWithParts(const std::vector<Rental>& rentals,
                                    const std::vector<int>& partCounts) {
    SetRentals(rentals);
    std::vector<Press> presses;
    Open([&](TAverageDialog* d) {
      Choose(d->CmbTime, 1);
      ChooseType(d, Ansi(u"Лыжи"));
      for (const int parts : partCounts) {
        core::testing::SetParts(parts);
        errors.clear();
        d->LbResult->SetCaption("99");
        QTest::mouseClick(d->BtnShow, Qt::LeftButton);
        presses.push_back({d->LbResult->Caption(), errors});
      }
      core::testing::SetParts(0);
    });
    return presses;
  }

  // One part, several, one part a row, more parts than rows.
  static std::vector<int> PartCounts(std::size_t rows) {
    const int n = static_cast<int>(rows);
    return {1, 2, 3, 4, 5, 7, 16, n, n + 5};
  }

  const std::string skis = Ansi(u"Лыжи");
  const std::string when = Stamp(Day{2015, 6, 16}, 8);  // inside this month, today the 17th
};

TEST_F(SummariesInParts, TheAverageIsThatOfAddingTheCountedRowsInRowOrder) {
  // Durations whose sum depends on the order of adding (1 is lost beside 1E16): added in row
  // order they give 8 over 15 rentals; summed part by part and then together, 4, 6 or 10 for
  // some splits. Rows that do not count, with texts that would not convert, lie among them,
  // so that part boundaries fall on both kinds.
  const std::string other = Ansi(u"Коньки");
  const std::vector<Rental> rentals = {
      {when, "1E16", skis},
      {when, "1", skis},
      {when, "abc", other},
      {Stamp(Day{2015, 6, 1}), "1", skis},  // the period's first instant
      {when, "-1E16", skis},
      {Stamp(Day{2015, 5, 31}, 23, 59, 59), "x", skis},  // just before the period
      {when, "1", skis},
      {when, "2,5", skis},
      {Stamp(Day{2015, 6, 17}, 0, 0, 1), "abc", skis},  // just after it
      {when, "1E16", skis},
      {when, "", ""},
      {when, "-1", skis},
      {when, "-1E16", skis},
      {when, "3", skis},
      {Stamp(Day{2015, 6, 18}), "1000", skis},  // tomorrow
      {when, "1", skis},
      {when, "1E16", skis},
      {when, "1", skis},
      {Stamp(Day{2015, 6, 17}), "1", skis},  // the upper end, today 00:00:00
      {when, "-1E16", skis},
  };
  const std::vector<int> partCounts = PartCounts(rentals.size());
  const std::vector<Press> presses = PressWithParts(rentals, partCounts);
  ASSERT_EQ(presses.size(), partCounts.size());
  for (std::size_t i = 0; i < presses.size(); ++i)
    EXPECT_EQ(presses[i], (Press{"0,533333333333333", {}})) << partCounts[i] << " parts";
}

TEST_F(SummariesInParts, AnEmptyTableInManyPartsLeavesTheCaption) {
  for (const Press& press : PressWithParts({}, {1, 2, 16})) EXPECT_EQ(press, (Press{"99", {}}));
}

// Several parts fail: the failure shown is that of the lowest bad row, a bad date in any row or
// a bad duration in a counted row, with the caption of the rows before it ("99", the caption
// before the press, when it is the first row).
TEST_F(SummariesInParts, TheLowestBadRowFailsWithTheResultOfTheRowsBeforeIt) {
  const std::string other = Ansi(u"Коньки");
  const std::string before = Stamp(Day{2015, 5, 31}, 12);
  struct Case {
    std::vector<Rental> rentals;
    const char* shown;
    const char* error;
  } cases[] = {
      // A bad duration, then a bad date and another bad duration further on. Before it, 1E16,
      // 1 and -1E16 in row order give 0, then 2: 0,5.
      {{{when, "1E16", skis},
        {when, "1", skis},
        {when, "-1E16", skis},
        {when, "2", skis},
        {when, "abc", skis},
        {when, "5", skis},
        {"32.06.2015", "7", skis},
        {when, "7", skis},
        {when, "x", skis}},
       "0,5",
       "'abc' is not a valid floating point value."},
      // A bad date, then bad durations of counted rows and another bad date.
      {{{when, "3", skis},
        {when, "1", skis},
        {"17.06.2015 24:00", "1", skis},
        {when, "abc", skis},
        {when, "4", skis},
        {"", "1", skis},
        {when, "x", skis}},
       "2",
       "'17.06.2015 24:00' is not a valid date and time."},
      // Bad durations that are never read (another type, outside the period) before the bad
      // date; a bad duration of a counted row after it.
      {{{when, "4", skis},
        {when, "abc", other},
        {before, "abc", skis},
        {when, "6", skis},
        {when, "x", ""},
        {"", "1", skis},
        {when, "zzz", skis},
        {"1.1.1", "1", skis}},
       "5",
       "'' is not a valid date and time."},
      // The first row fails, and later ones too: the caption stays.
      {{{when, "1,5,", skis}, {when, "2", skis}, {"x", "2", skis}, {when, "y", skis}},
       "99",
       "'1,5,' is not a valid floating point value."},
      {{{"16.06.15", "1", skis}, {when, "2", skis}, {when, "bad", skis}, {"x", "2", skis}},
       "99",
       "'16.06.15' is not a valid date and time."},
      // Rows examined but none counted before the bad row: "0".
      {{{before, "1", skis},
        {when, "1", other},
        {when, "2", ""},
        {"00.06.2015", "1", skis},
        {when, "x", skis}},
       "0",
       "'00.06.2015' is not a valid date and time."},
      // The last row is the bad one.
      {{{when, "1", skis},
        {when, "2", skis},
        {when, "3", skis},
        {when, "4", skis},
        {when, "5", skis},
        {when, "6", skis},
        {when, "-", skis}},
       "3,5",
       "'-' is not a valid floating point value."},
  };
  for (const Case& c : cases) {
    const std::vector<int> partCounts = PartCounts(c.rentals.size());
    const std::vector<Press> presses = PressWithParts(c.rentals, partCounts);
    ASSERT_EQ(presses.size(), partCounts.size());
    for (std::size_t i = 0; i < presses.size(); ++i)
      EXPECT_EQ(presses[i], (Press{c.shown, {c.error}}))
          << c.error << ", " << partCounts[i] << " parts";
  }
}

}  // namespace
