#pragma once
// Date and time picker: one date and time, to the millisecond, shown in the fixed display
// format "yyyy.MM.dd hh:mm:ss" with a drop-down calendar.
//
// Layout setting (dynamic property of the .ui file): dateTime, "yyyy-MM-dd hh:mm:ss.zzz" on
// the 24-hour clock ("2015-06-19 15:44:26.554").
//
// Display. The hour field counts on the 12-hour clock, 01 to 12, and there is no AM/PM field:
// 15:44:26 shows as "03:44:26". The milliseconds have no field.
//
// Range. MinDate() 1601-01-01 00:00:00.000 to MaxDate() 9999-12-31 23:59:59.999, the years of
// the Gregorian calendar that the Windows picker handles. SetDateTime outside them raises
// "Failed to set calendar date or time" and keeps the value.
//
// Editing. One field at a time is current (highlighted); a click picks the field under the
// mouse, Left and Right move to the neighbouring field, Home and End to the first and last, and
// a separator to the next one: '.', ':', '/', '-', ',', ';' or a blank, from the main keyboard
// or the keypad, with or without Shift, and the Russian layout's letters on the keys of '.',
// ',' and ';' (ю, б, ж, capital or not). A separator right after digits that already moved on
// is taken as done, so it never skips the field they moved to; a modifier pressed alone
// (Shift for ':') changes nothing in between. Only the field the user changes
// changes: the other fields and the milliseconds keep their values, so a value that is placed
// into the picker and left alone comes back unchanged.
// - Up and Down step the current field by one, round within its range and without carrying
//   into the next field: the month 12 goes to 01 in the same year, the minute 59 to 00 in the
//   same hour. The year stops at 1601 and 9999. A day that the new month or year lacks becomes
//   the month's last day (31 January, month up: 28 or 29 February).
// - The hour field steps through all 24 hours of the day: 11 AM (shown 11) up is 12 noon (shown
//   12), 12 noon up is 1 PM (shown 01), 11 PM up is midnight (shown 12) of the same day. So
//   the arrow keys cross from one half of the day into the other.
// - Digits typed into the hour field: where the regional settings use the 24-hour clock, the
//   hour of the day, 00 to 23 (typed 14, the field shows 02 and the value is 14:00); where they
//   use the 12-hour clock, the hour within the half of the day the value is in: 1 to 11 as
//   typed, 12 (or 0) the first hour of that half (at 15:44, typing 09 gives 21:44).
// - Digits typed into the other fields take effect at once: the month 1 to 12, the day 1 to
//   the month's last, the minute and second 0 to 59. A digit that would make a number the
//   field cannot hold (day 29 of a February of 28 days, minute 60, month 00, hour 24) is
//   refused with a beep, and the field keeps what it shows. After two digits the next field
//   becomes current; a separator moves on after one.
// - Backspace and Delete take back the digits typed into the current field: it shows again
//   what it showed before them. With none typed, and for Page Up and Page Down, which step
//   nothing here, the key is refused with a beep; so is any character that is neither a digit
//   nor a separator.
// - The year takes four digits; the typed digits show as they come and the year changes when
//   the fourth is typed or the field is left. One or two digits then stand for 1930 to 2029
//   (00 to 29 as 2000 to 2029, 30 to 99 as 1930 to 1999); a year before 1601 becomes 1601.
// - F4, Alt+Down and Alt+Up open the calendar, and so does the button at the right. A date
//   picked there (a click, or Enter on the date chosen with the cursor keys) replaces the date
//   and keeps the time of day, milliseconds included; Esc or a click elsewhere closes it with
//   the value unchanged.
// Enter and Esc otherwise go on to the window (Esc presses its cancel button).
//
// For a screen reader the picker is a date and time editor (a spin button) whose text is the
// whole text shown, and every change of its value is told (Accessibility.h). Its description,
// read after the text, names the current field with its value and gives the whole value as
// the regional settings write it, the hour that of the day: "час 14, 19.06.2015 14:05:09"
// where the field shows 02. Its fields are its children (PickerFieldAccessible.h): from the
// first move or change on, the current field is the focused one, so that a move is heard as
// the field's name and value ("час 14") and a change as the field's new value; the field under
// the highlight is not told as a selection of the text.
#include <QLineEdit>
#include <QString>

#include "core/DateUtils.h"
#include "ui/Classes.h"

class QAction;
class QCalendarWidget;

namespace ui {

class TDateTimePicker : public QLineEdit, public TObject {
  Q_OBJECT

 public:
  explicit TDateTimePicker(QWidget* parent = nullptr);
  ~TDateTimePicker() override;

  static core::TDateTime MinDate();
  static core::TDateTime MaxDate();

  core::TDateTime DateTime() const { return value_; }
  // Raises core::Exception("Failed to set calendar date or time") outside MinDate..MaxDate.
  void SetDateTime(core::TDateTime value);

  // The drop-down calendar, a popup window (made on first use); for tests to drive as a user
  // would.
  QCalendarWidget* Calendar();
  bool DroppedDown() const;
  void DropDown();
  void CloseUp();

  // The current field: 0 year, 1 month, 2 day, 3 hour, 4 minute, 5 second.
  int CurrentField() const { return field_; }

  // For a screen reader: a field's name ("час"), its value as a clerk says it (the hour that
  // of the day) and its range.
  static QString FieldName(int field);
  int FieldValue(int field) const;
  static int FieldMinimum(int field);
  int FieldMaximum(int field) const;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct Fields {
    int year, month, day, hour, minute, second, ms;
  };
  Fields Decoded() const;
  // Stores the fields, the day brought into the month and the year into the range.
  void Store(Fields f);
  void Redisplay();
  // The current field's name and value, then the whole value in the regional settings' form.
  QString ReaderDescription() const;
  // Tells a listening reader the current field, as the picker's focused child, when it or the
  // value changed since it was last told.
  void TellField();
  void SelectField();
  void GoToField(int field);
  void Step(int delta);
  void TypeDigit(int digit);
  void TakeBackTyping();
  void FinishTyping();
  void PickDate(int year, int month, int day);

  core::TDateTime value_;
  core::TDateTime told_;  // the value an assistive technology was last told of
  int toldField_ = -1;    // the field it was last told of as the focused child, -1 none
  core::TDateTime toldFieldValue_;
  int field_ = 0;
  QString typed_;                 // digits typed into the current field and not yet finished
  core::TDateTime beforeTyping_;  // the value before typed_'s first digit
  bool advanced_ = false;         // the last key's digits moved on to the next field
  QCalendarWidget* calendar_ = nullptr;
  QAction* dropButton_;
};

namespace testing {

// How many keys the pickers have refused with a beep since the process started.
int PickerBeeps();

}  // namespace testing

}  // namespace ui
