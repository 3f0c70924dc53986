// The date and time picker: its 12-hour display, values kept to the millisecond, editing each
// field from the keyboard and the mouse, the drop-down calendar, and its range.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <string>

#include "core/Errors.h"
#include "ui/Controls.h"
#include "ui/DateTimePicker.h"
#include "ui/Forms.h"

namespace {

using core::EncodeDateTime;
using core::TDateTime;

// A shown window with a picker and an edit box to move the focus to.
class PickerForm : public ui::TForm {
 public:
  // The font properties and both controls are in place before Loaded() is called. The picker gets
  // the focus last, because Qt gives a widget the keyboard focus only once its window is active;
  // without the wait, a test's first keys could reach a picker that has no focus.
  PickerForm() : ui::TForm(nullptr) {
    setProperty("fontName", "MS Sans Serif");
    setProperty("fontHeight", 16);
    resize(320, 120);
    Picker = new ui::TDateTimePicker(this);
    Picker->setGeometry(10, 10, 186, 28);
    Other = new ui::TEdit(this);
    Other->setGeometry(10, 60, 120, 28);
    Loaded();
    Show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(this));
    Picker->setFocus(Qt::TabFocusReason);
  }
  // A test that leaves early through an ASSERT may still have the calendar open. It is closed here
  // while the picker still exists, since the base class destroys the form's children only after
  // this body has run.
  ~PickerForm() override { Picker->CloseUp(); }

  // Clicks into the picker's field k (0 year ... 5 second), on its second character.
  void ClickField(int k) {
    // Index of each field's first character in a text such as "2015.06.19 03:44:26": the year
    // starts at 0, the month at 5, the hour at 11. The search looks for the position after that
    // character, which lies inside the field, while the start itself borders on a separator.
    static const int kStart[6] = {0, 5, 8, 11, 14, 17};
    const int y = Picker->height() / 2;
    // Asking the picker about each pixel in turn keeps the tests independent of the font's
    // character widths. For the hour, the scan stops at the first x whose cursor position is 12.
    for (int x = 0; x < Picker->width(); ++x)
      if (Picker->cursorPositionAt(QPoint(x, y)) == kStart[k] + 1) {
        // One pixel further right keeps the click off the very edge where the cursor position
        // changes.
        QTest::mouseClick(Picker, Qt::LeftButton, {}, QPoint(x + 1, y));
        return;
      }
    // This failure does not stop the test: the caller goes on without a click, so later
    // expectations may fail as a consequence.
    ADD_FAILURE() << "no place for field " << k;
  }

  ui::TDateTimePicker* Picker;
  ui::TEdit* Other;
};

// The text carries neither the half of the day nor the milliseconds, so tests that care about the
// value compare DateTime() as well.
std::string Shown(const ui::TDateTimePicker* p) { return p->text().toStdString(); }

// Hour 15 shows as 03, and both hour 0 and hour 12 show as 12. A picker that read its value back
// from its own text would therefore confuse midnight with noon and drop the milliseconds, which
// the comparison of DateTime() after the visit would reveal.
TEST(PickerDisplay, ShowsTheHourOnTheTwelveHourClockWithoutAmPmAndKeepsTheValue) {
  struct Case {
    TDateTime value;
    const char* shown;
  } cases[] = {
      {EncodeDateTime(2015, 6, 19, 15, 44, 26, 554), "2015.06.19 03:44:26"},
      {EncodeDateTime(2015, 6, 19, 0, 0, 0, 0), "2015.06.19 12:00:00"},
      {EncodeDateTime(2015, 6, 19, 12, 30, 0, 1), "2015.06.19 12:30:00"},
      {EncodeDateTime(2015, 6, 19, 9, 5, 3, 0), "2015.06.19 09:05:03"},
      {EncodeDateTime(1601, 1, 1, 0, 0, 0, 0), "1601.01.01 12:00:00"},
      {EncodeDateTime(9999, 12, 31, 23, 59, 59, 999), "9999.12.31 11:59:59"},
  };
  PickerForm form;
  for (const Case& c : cases) {
    form.Picker->SetDateTime(c.value);
    EXPECT_EQ(Shown(form.Picker), c.shown);
    // Visiting every field with the mouse and the keyboard, then leaving, changes nothing.
    for (int k = 0; k < 6; ++k) form.ClickField(k);
    QTest::keyClick(form.Picker, Qt::Key_Home);
    // Five steps join six fields, so the sixth press also covers Right with no further field to go
    // to.
    for (int k = 0; k < 6; ++k) QTest::keyClick(form.Picker, Qt::Key_Right);
    // Leaving the picker is also the moment when unfinished typing is completed, so with nothing
    // typed it must not rewrite the value.
    form.Other->setFocus(Qt::TabFocusReason);
    form.Picker->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form.Picker->DateTime(), c.value) << c.shown;
    EXPECT_EQ(Shown(form.Picker), c.shown);
  }
}

TEST(PickerDisplay, AClickChoosesTheFieldUnderTheMouse) {
  PickerForm form;
  form.Picker->SetDateTime(EncodeDateTime(2015, 6, 19, 15, 44, 26, 554));
  // No two fields in this order are neighbours, so a click that merely stepped to the next field
  // would not pass.
  for (int k : {3, 0, 5, 1, 4, 2}) {
    form.ClickField(k);
    EXPECT_EQ(form.Picker->CurrentField(), k);
  }
  form.ClickField(3);
  // The selection covers the two digits as displayed: hour 15 is selected as "03".
  EXPECT_EQ(form.Picker->selectedText().toStdString(), "03");
}

TEST(PickerEditing, TheArrowKeysStepTheHourThroughAllTwentyFourHoursOfTheSameDay) {
  PickerForm form;
  form.Picker->SetDateTime(EncodeDateTime(2015, 6, 19, 0, 44, 26, 554));
  form.ClickField(3);
  std::string shownHours;
  std::vector<int> hours;
  for (int i = 0; i < 24; ++i) {
    QTest::keyClick(form.Picker, Qt::Key_Up);
    int y, mo, d, h, mi, s, ms;
    core::DecodeDate(form.Picker->DateTime(), y, mo, d);
    core::DecodeTime(form.Picker->DateTime(), h, mi, s, ms);
    // The date, minute, second and millisecond are compared at each step, so the step from 23 to 0
    // must not carry into the next day.
    EXPECT_EQ(std::vector<int>({y, mo, d, mi, s, ms}),
              std::vector<int>({2015, 6, 19, 44, 26, 554}));
    hours.push_back(h);
    shownHours += Shown(form.Picker).substr(11, 2) + " ";
  }
  std::vector<int> expected;
  // The start is hour 0, so the presses give 1 to 23, and the 24th gives 24 % 24 = 0.
  for (int i = 1; i <= 24; ++i) expected.push_back(i % 24);
  EXPECT_EQ(hours, expected);
  EXPECT_EQ(shownHours, "01 02 03 04 05 06 07 08 09 10 11 12 01 02 03 04 05 06 07 08 09 10 11 12 ");
  // The loop ended at hour 0, so Down has to wrap back to 23, still on the 19th.
  QTest::keyClick(form.Picker, Qt::Key_Down);
  EXPECT_EQ(form.Picker->DateTime(), EncodeDateTime(2015, 6, 19, 23, 44, 26, 554));
}

// The typed number is taken on the 12-hour clock, with 12 counting as 0, and 12 is added when the
// hour before was 12 or later. So 15 with "09" gives 9 + 12 = 21, 3 with "12" gives 0, and 12 with
// "00" stays 12.
TEST(PickerEditing, TypingTheHourKeepsTheHalfOfTheDay) {
  struct Case {
    int hourBefore;
    const char* typed;
    int hourAfter;
  } cases[] = {
      {15, "09", 21}, {3, "09", 9},  {15, "12", 12}, {3, "12", 0},
      {15, "7", 19},  {0, "11", 11}, {23, "01", 13}, {12, "00", 12},
  };
  PickerForm form;
  for (const Case& c : cases) {
    form.Picker->SetDateTime(EncodeDateTime(2015, 6, 19, c.hourBefore, 44, 26, 554));
    form.ClickField(3);
    QTest::keyClicks(form.Picker, c.typed);
    EXPECT_EQ(form.Picker->DateTime(), EncodeDateTime(2015, 6, 19, c.hourAfter, 44, 26, 554))
        << c.hourBefore << " + " << c.typed;
    // This holds for the single digit "7" too: no hour on this clock begins with 7 and has a
    // second digit, so the field is complete at once.
    EXPECT_EQ(form.Picker->CurrentField(), 4) << "the minute is next";
  }
}

// Stepping wraps within a field without carrying: month 12 goes to 1 in the same year, minute 59
// to 0 in the same hour. The year does not wrap but stops at 1601 and 9999. When the new month is
// too short, the day is cut to its last one: 31 January stepped up by a month becomes 28 February.
TEST(PickerEditing, TypingAndSteppingEachFieldChangesThatFieldOnly) {
  struct Case {
    TDateTime before;
    int field;
    // A year may be typed short and finished by moving on: "99>" gives 1999 and "07>" gives 2007.
    // A full year below the range, such as "1234", becomes 1601. Typing "31" in June, which has 30
    // days, ends on day 1.
    const char* keys;  // digits and separators typed; '^' Up, 'v' Down, '>' Right
    TDateTime after;
  } cases[] = {
      {EncodeDateTime(2015, 6, 19, 15, 44, 26, 554), 0, "2020",
       EncodeDateTime(2020, 6, 19, 15, 44, 26, 554)},
      {EncodeDateTime(2015, 6, 19, 15, 44, 26, 554), 0, "99>",
       EncodeDateTime(1999, 6, 19, 15, 44, 26, 554)},
      {EncodeDateTime(2015, 6, 19, 15, 44, 26, 554), 0, "07>",
       EncodeDateTime(2007, 6, 19, 15, 44, 26, 554)},
      {EncodeDateTime(2015, 6, 19, 15, 44, 26, 554), 0, "1234",
       EncodeDateTime(1601, 6, 19, 15, 44, 26, 554)},
      {EncodeDateTime(2016, 2, 29, 15, 44, 26, 554), 0, "^",
       EncodeDateTime(2017, 2, 28, 15, 44, 26, 554)},
      {EncodeDateTime(9999, 6, 19, 15, 44, 26, 554), 0, "^",
       EncodeDateTime(9999, 6, 19, 15, 44, 26, 554)},
      {EncodeDateTime(1601, 6, 19, 15, 44, 26, 554), 0, "v",
       EncodeDateTime(1601, 6, 19, 15, 44, 26, 554)},
      {EncodeDateTime(2015, 12, 19, 15, 44, 26, 554), 1, "^",
       EncodeDateTime(2015, 1, 19, 15, 44, 26, 554)},
      {EncodeDateTime(2015, 1, 31, 15, 44, 26, 554), 1, "^",
       EncodeDateTime(2015, 2, 28, 15, 44, 26, 554)},
      {EncodeDateTime(2015, 6, 19, 15, 44, 26, 554), 1, "03",
       EncodeDateTime(2015, 3, 19, 15, 44, 26, 554)},
      {EncodeDateTime(2015, 6, 19, 15, 44, 26, 554), 1, "2",
       EncodeDateTime(2015, 2, 19, 15, 44, 26, 554)},
      {EncodeDateTime(2015, 6, 30, 15, 44, 26, 554), 2, "^",
       EncodeDateTime(2015, 6, 1, 15, 44, 26, 554)},
      {EncodeDateTime(2015, 6, 1, 15, 44, 26, 554), 2, "v",
       EncodeDateTime(2015, 6, 30, 15, 44, 26, 554)},
      {EncodeDateTime(2015, 6, 19, 15, 44, 26, 554), 2, "07",
       EncodeDateTime(2015, 6, 7, 15, 44, 26, 554)},
      {EncodeDateTime(2015, 6, 19, 15, 44, 26, 554), 2, "31",
       EncodeDateTime(2015, 6, 1, 15, 44, 26, 554)},
      {EncodeDateTime(2015, 6, 19, 15, 59, 26, 554), 4, "^",
       EncodeDateTime(2015, 6, 19, 15, 0, 26, 554)},
      {EncodeDateTime(2015, 6, 19, 15, 44, 26, 554), 4, "7",
       EncodeDateTime(2015, 6, 19, 15, 7, 26, 554)},
      {EncodeDateTime(2015, 6, 19, 15, 44, 0, 554), 5, "v",
       EncodeDateTime(2015, 6, 19, 15, 44, 59, 554)},
      {EncodeDateTime(2015, 6, 19, 15, 44, 26, 554), 5, "58",
       EncodeDateTime(2015, 6, 19, 15, 44, 58, 554)},
      // A whole date typed field after field, the separators moving on.
      {EncodeDateTime(2015, 6, 19, 15, 44, 26, 554), 0, "2024.2.29 ",
       EncodeDateTime(2024, 2, 29, 15, 44, 26, 554)},
  };
  PickerForm form;
  for (const Case& c : cases) {
    form.Picker->SetDateTime(c.before);
    form.ClickField(c.field);
    for (const char* k = c.keys; *k; ++k) {
      if (*k == '^')
        QTest::keyClick(form.Picker, Qt::Key_Up);
      else if (*k == 'v')
        QTest::keyClick(form.Picker, Qt::Key_Down);
      else if (*k == '>')
        QTest::keyClick(form.Picker, Qt::Key_Right);
      else
        QTest::keyClick(form.Picker, *k);
    }
    form.Other->setFocus(Qt::TabFocusReason);  // leaving finishes a year still being typed
    EXPECT_EQ(form.Picker->DateTime(), c.after) << "field " << c.field << " keys " << c.keys;
  }
}

TEST(PickerEditing, LettersAndOtherKeysChangeNothing) {
  PickerForm form;
  const TDateTime value = EncodeDateTime(2015, 6, 19, 15, 44, 26, 554);
  form.Picker->SetDateTime(value);
  form.ClickField(2);
  // The day field is current here. In a plain edit box these keys would insert text or remove the
  // selected digits.
  QTest::keyClicks(form.Picker, "abc+=");
  QTest::keyClick(form.Picker, Qt::Key_Backspace);
  QTest::keyClick(form.Picker, Qt::Key_Delete);
  QTest::keyClick(form.Picker, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(form.Picker, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(form.Picker->DateTime(), value);
  // The text is checked apart from the value, since a key could spoil the display and leave the
  // value alone.
  EXPECT_EQ(Shown(form.Picker), "2015.06.19 03:44:26");
}

TEST(PickerCalendar, ADatePickedFromTheCalendarKeepsTheTimeOfDay) {
  PickerForm form;
  form.Picker->SetDateTime(EncodeDateTime(2015, 6, 19, 15, 44, 26, 554));
  // F4 opens the calendar on the picker's date; the cursor keys move, Enter picks.
  QTest::keyClick(form.Picker, Qt::Key_F4);
  ASSERT_TRUE(form.Picker->DroppedDown());
  QCalendarWidget* calendar = form.Picker->Calendar();
  EXPECT_EQ(calendar->selectedDate(), QDate(2015, 6, 19));
  // The calendar's inner table handles the cursor keys and the clicks, so events go to it and not
  // to the calendar widget. The pointer is used again for the later openings, which relies on the
  // picker keeping the same calendar.
  auto* view = calendar->findChild<QTableView*>();
  ASSERT_NE(view, nullptr);
  QTest::keyClick(view, Qt::Key_Right);
  QTest::keyClick(view, Qt::Key_Down);  // a week on
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_FALSE(form.Picker->DroppedDown());
  // One day right and one week down from the 19th is 19 + 1 + 7 = 27.
  EXPECT_EQ(form.Picker->DateTime(), EncodeDateTime(2015, 6, 27, 15, 44, 26, 554));
  EXPECT_EQ(Shown(form.Picker), "2015.06.27 03:44:26");

  // The button opens it too; a click on a day picks that day.
  auto* button = form.Picker->findChild<QToolButton*>();
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(form.Picker->DroppedDown());
  QAbstractItemModel* days = view->model();
  QModelIndex first;  // the cell of the 1st of the month shown
  // The table may also show days of the neighbouring months, so a second "1" can follow at the
  // end. Going row by row finds the shown month's own first day before it. The inner break leaves
  // only the row; the outer condition ends the search.
  for (int row = 0; row < days->rowCount() && !first.isValid(); ++row)
    for (int col = 0; col < days->columnCount(); ++col)
      if (days->data(days->index(row, col)).toString() == "1") {
        first = days->index(row, col);
        break;
      }
  ASSERT_TRUE(first.isValid());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
  EXPECT_FALSE(form.Picker->DroppedDown());
  EXPECT_EQ(form.Picker->DateTime(), EncodeDateTime(2015, 6, 1, 15, 44, 26, 554));

  // Esc closes it and changes nothing.
  QTest::keyClick(form.Picker, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(form.Picker->DroppedDown());
  // This moves the calendar off the 1st, so that Esc has a different date to discard.
  QTest::keyClick(view, Qt::Key_Left);
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_FALSE(form.Picker->DroppedDown());
  EXPECT_EQ(form.Picker->DateTime(), EncodeDateTime(2015, 6, 1, 15, 44, 26, 554));
}

TEST(PickerRange, HoldsSixteenHundredOneToNineThousandNineHundredNinetyNine) {
  PickerForm form;
  const TDateTime kept = EncodeDateTime(2015, 6, 19, 15, 44, 26, 554);
  // The first value is one millisecond before the earliest one allowed.
  for (TDateTime outside :
       {EncodeDateTime(1600, 12, 31, 23, 59, 59, 999), core::EncodeDate(1, 1, 1)}) {
    form.Picker->SetDateTime(kept);
    try {
      form.Picker->SetDateTime(outside);
      ADD_FAILURE() << "no failure";
    } catch (const core::Exception& e) {
      EXPECT_EQ(e.Message(), "Failed to set calendar date or time");
    }
    // A refused value must leave the previous one in place, which is why it is set again before
    // each attempt.
    EXPECT_EQ(form.Picker->DateTime(), kept);
  }
  form.Picker->SetDateTime(ui::TDateTimePicker::MinDate());
  EXPECT_EQ(ui::TDateTimePicker::MinDate(), EncodeDateTime(1601, 1, 1, 0, 0, 0, 0));
  // Both ends belong to the range, so setting them must not throw, and the last millisecond of
  // 9999 is kept.
  form.Picker->SetDateTime(ui::TDateTimePicker::MaxDate());
  EXPECT_EQ(form.Picker->DateTime(), EncodeDateTime(9999, 12, 31, 23, 59, 59, 999));
}

}  // namespace
