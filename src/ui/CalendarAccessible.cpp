/*
 * Presents the grid of days in a QCalendarWidget to assistive technologies as a table of cells.
 * CalendarTable makes a CalendarCell when a position is first asked for, registers it with
 * QAccessible and keeps its id, so that later requests for the position reach the same cell. A
 * cell stores no date: it works it out from the model and the calendar at each question, so
 * turning the page needs no new cells. The functions at the end create the table and turn view
 * positions into child indexes, using the same row * columns + column numbering as child() and
 * indexOfChild().
 */
#include "ui/CalendarAccessible.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCalendarWidget>
#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QTableView>
#include <map>

#include "ui/Accessibility.h"
#include "ui/TableCellAccessible.h"

namespace ui {

namespace {

class CalendarTable;

// A cell of the table of days: a day, or (row 0) the name of a day of the week.
class CalendarCell : public TableCellAccessible {
 public:
  CalendarCell(QTableView* view, int row, int column)
      : TableCellAccessible(row, column), view_(view) {}

  // A cell can outlast its view, or the row or column it stands for; either makes it invalid.
  bool isValid() const override { return view_ && Index().isValid(); }
  QString text(QAccessible::Text t) const override;
  void AddState(QAccessible::State& s) const override {
    if (Header()) return;
    s.focusable = s.selectable = true;
    s.selected = isSelected();
    s.focused = view_->hasFocus() && view_->currentIndex() == Index();
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableCellInterface
               ? static_cast<QAccessibleTableCellInterface*>(this)
               : nullptr;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override {
    // Compares dates rather than asking the view's selection, so a greyed day counts as selected
    // when its own full date is the selected one.
    const QCalendarWidget* calendar = Calendar();
    return calendar != nullptr && !Header() && Date() == calendar->selectedDate();
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  int rowIndex() const override { return row_; }

 private:
  QAbstractScrollArea* Table() const override { return view_.data(); }
  QRect Place() const override { return view_->visualRect(Index()); }
  // Looked up anew at each use, because a stored QModelIndex would not survive a reset of the
  // model.
  QModelIndex Index() const {
    return view_ && view_->model() ? view_->model()->index(row_, column_) : QModelIndex();
  }
  const QCalendarWidget* Calendar() const {
    return view_ ? qobject_cast<const QCalendarWidget*>(view_->parentWidget()) : nullptr;
  }
  // Row 0 is a header only while the calendar shows one; with NoHorizontalHeader it is the first
  // week of days.
  bool Header() const override {
    const QCalendarWidget* calendar = Calendar();
    return calendar != nullptr && row_ == 0 &&
           calendar->horizontalHeaderFormat() != QCalendarWidget::NoHorizontalHeader;
  }
  // The day a cell shows: of the month shown, or (greyed) of the one before or after it.
  QDate Date() const;

  // Becomes null when the view is destroyed, which isValid() and Calendar() test for.
  QPointer<QTableView> view_;
};

class CalendarTable : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  // The connection has the view as its context and captures only the view, not this, so it stays
  // valid if this interface is deleted first and ends when the view goes.
  explicit CalendarTable(QTableView* view) : QAccessibleWidget(view, QAccessible::Table) {
    // A new month or year renames the table; the days that take the focus say it too.
    if (auto* calendar = qobject_cast<QCalendarWidget*>(view->parentWidget()))
      QObject::connect(calendar, &QCalendarWidget::currentPageChanged, view, [view] {
        if (!AssistiveTechnologyListens()) return;
        QAccessibleEvent renamed(view, QAccessible::NameChanged);
        TellAssistiveTechnology(&renamed);
      });
  }
  ~CalendarTable() override { DropCells(); }

  QTableView* View() const { return static_cast<QTableView*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    const auto* calendar = qobject_cast<const QCalendarWidget*>(View()->parentWidget());
    if (t != QAccessible::Name || calendar == nullptr) return QAccessibleWidget::text(t);
    return calendar->locale().standaloneMonthName(calendar->monthShown()) + ' ' +
           QString::number(calendar->yearShown());
  }
  int childCount() const override { return rowCount() * columnCount(); }
  // With 7 columns, index 16 is row 2, column 2. The test of columns keeps an empty model from
  // dividing by zero; an index past the end is refused by cellAt() for its row.
  QAccessibleInterface* child(int index) const override {
    const int columns = columnCount();
    return columns > 0 && index >= 0 ? cellAt(index / columns, index % columns) : nullptr;
  }
  // The inverse of child(): row 2, column 2 of 7 columns gives 16. A cell of another table is
  // refused by its parent, since its row and column would otherwise pass for a position here.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const QAccessibleTableCellInterface* cell =
        child != nullptr ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
    if (cell == nullptr || child->parent() != this) return -1;
    return cell->rowIndex() * columnCount() + cell->columnIndex();
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // Assistive technologies ask in screen coordinates, while indexAt() expects those of the
    // viewport.
    const QModelIndex at = View()->indexAt(View()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? cellAt(at.row(), at.column()) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = View()->currentIndex();
    return View()->hasFocus() && current.isValid() ? cellAt(current.row(), current.column())
                                                   : nullptr;
  }

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    const std::pair<int, int> at{row, column};
    // QAccessible may have dropped the interface since it was registered, so the id is resolved
    // each time; if nothing answers, a new cell is made and its id replaces the old one.
    if (const auto it = cells_.find(at); it != cells_.end())
      if (QAccessibleInterface* cell = QAccessible::accessibleInterface(it->second)) return cell;
    auto* cell = new CalendarCell(View(), row, column);
    cells_[at] = QAccessible::registerAccessibleInterface(cell);
    return cell;
  }
  QString columnDescription(int column) const override {
    QAccessibleInterface* header = cellAt(0, column);
    return header != nullptr && header->role() == QAccessible::ColumnHeader
               ? header->text(QAccessible::Name)
               : QString();
  }
  QString rowDescription(int) const override { return {}; }
  int columnCount() const override { return View()->model() ? View()->model()->columnCount() : 0; }
  int rowCount() const override { return View()->model() ? View()->model()->rowCount() : 0; }
  int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> selected;
    // Visits the whole grid, making cells not yet asked for. The list is empty when the selected
    // date is not on the page shown.
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface* cell = child(i); cell->tableCellInterface()->isSelected())
        selected.append(cell);
    return selected;
  }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  // A cell reads its day anew each time; a row or column more or less (the week numbers, the
  // header row, while the calendar is set up) leaves cells that stand for nothing.
  void modelChange(QAccessibleTableModelChangeEvent* event) override {
    // DataChanged keeps the cells, because their positions still hold.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) DropCells();
  }

 private:
  void DropCells() {
    // An id whose interface is already gone is skipped; the others are deleted through
    // QAccessible, where they were registered.
    for (const auto& [at, id] : cells_)
      if (QAccessible::accessibleInterface(id) != nullptr)
        QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
  }

  // Keyed by row and column; mutable because the const cellAt() fills it on demand.
  mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
};

// For a day the name is the full date in the calendar's locale, such as "Saturday, 20 June 2015"
// in English. A valid date also means that Calendar() is not null, as Date() gives a null date
// without one.
QString CalendarCell::text(QAccessible::Text t) const {
  if (t != QAccessible::Name || !isValid()) return {};
  if (Header()) return Index().data(Qt::DisplayRole).toString();
  const QDate date = Date();
  return date.isValid() ? Calendar()->locale().toString(date, QStringLiteral("dddd, d MMMM yyyy"))
                        : QString();
}

QList<QAccessibleInterface*> CalendarCell::columnHeaderCells() const {
  // Goes through the table's cellAt() so that the header returned is the same registered cell a
  // reader meets as a child. A header cell has no header of its own.
  QAccessibleInterface* table = parent();
  QAccessibleInterface* header = table != nullptr && table->tableInterface()
                                     ? table->tableInterface()->cellAt(0, column_)
                                     : nullptr;
  if (header == nullptr || header->role() != QAccessible::ColumnHeader || Header()) return {};
  return {header};
}

QDate CalendarCell::Date() const {
  const QCalendarWidget* calendar = Calendar();
  if (calendar == nullptr || Header()) return {};
  bool isDay = false;
  const int day = Index().data(Qt::DisplayRole).toInt(&isDay);
  if (!isDay) return {};
  // Counts weeks from 0: the comparison subtracts 1 when a header row stands above them.
  const int week =
      row_ - (calendar->horizontalHeaderFormat() != QCalendarWidget::NoHorizontalHeader);
  // Starting from the 1st lets addMonths() change month, and year if need be, without shortening
  // the day.
  QDate month(calendar->yearShown(), calendar->monthShown(), 1);
  // The six weeks shown start in the month before and end in the month after.
  if (week <= 1 && day > 20) month = month.addMonths(-1);
  // With June 2015 shown, a 3 in week 5 becomes 3 July, while a 30 there stays in June. The limits
  // cannot catch the shown month's own days: those reach at most 13 in weeks 0 and 1, and are at
  // least 22 from week 4 on.
  if (week >= 4 && day < 15) month = month.addMonths(1);
  return QDate(month.year(), month.month(), day);
}

// The casts to QTableView* in the functions below rely on this test having passed.
bool IsCalendarTable(QObject* object) {
  auto* table = qobject_cast<QTableView*>(object);
  return table != nullptr && qobject_cast<QCalendarWidget*>(table->parentWidget()) != nullptr;
}

}  // namespace

int CalendarChild(QObject* object, int viewIndex) {
  if (viewIndex < 0 || !IsCalendarTable(object)) return viewIndex;
  const QAbstractItemModel* model = static_cast<QTableView*>(object)->model();
  if (model == nullptr) return -1;
  const int columns = model->columnCount();
  // The view's rows are one cell longer, for the hidden row header. With 7 columns, 18 is 18 / 8 -
  // 1 = row 1 and 18 % 8 - 1 = column 1, hence child 8; 16 gives column -1, a hidden header. With
  // no columns the divisor is 1 and the result is -1.
  const int row = viewIndex / (columns + 1) - 1;
  const int column = viewIndex % (columns + 1) - 1;
  return row < 0 || column < 0 ? -1 : row * columns + column;
}

int CalendarCurrentChild(QObject* object) {
  if (!IsCalendarTable(object)) return -1;
  auto* view = static_cast<QTableView*>(object);
  // The model's rows already count the row of day names, so no shift is needed here, unlike in
  // CalendarChild.
  const QModelIndex current = view->currentIndex();
  return current.isValid() && view->model() != nullptr
             ? current.row() * view->model()->columnCount() + current.column()
             : -1;
}

QAccessibleInterface* CalendarTableAccessible(QObject* view) {
  return IsCalendarTable(view) ? new CalendarTable(static_cast<QTableView*>(view)) : nullptr;
}

}  // namespace ui
