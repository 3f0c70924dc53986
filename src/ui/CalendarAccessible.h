#pragma once
// The drop-down calendar's month as assistive technologies see it: a table named by the month
// and year it shows ("июнь 2015"), whose day cells are named by their dates ("суббота, 20 июня
// 2015") and whose first row, the days of the week, gives the column headers. Qt would name the
// table by nothing and each day by its number alone, so that a reader never hears the month or
// the year; a day of the month before or after, shown greyed, is named by its own date.
// The cells are numbered row by row; Qt's table view numbers them in its events as if its
// hidden headers were a first row and column, and CalendarChild renumbers those.

class QObject;
class QAccessibleInterface;

namespace ui {

// The interface of the table of days inside a QCalendarWidget (the calendar's view), or null
// when view is no such table.
QAccessibleInterface* CalendarTableAccessible(QObject* view);

// For an event of object about its child viewIndex, as Qt's table view numbers its children:
// the index of that cell among the calendar table's children, -1 for one of the hidden
// headers; viewIndex itself when object is not a calendar's table of days.
int CalendarChild(QObject* object, int viewIndex);

// The index among the calendar table's children of the current day, or -1 (no calendar, or no
// day current): the table taking the focus is told as that day taking it, so that a reader
// hears the day when the calendar opens, as it hears it at each move.
int CalendarCurrentChild(QObject* object);

}  // namespace ui
