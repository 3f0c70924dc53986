// What the string grid tells assistive technologies: the current row, the highlight, and
// what changed in the rows.
#include <QAccessible>
#include <algorithm>

#include "ui/Accessibility.h"
#include "ui/GridAccessible.h"
#include "ui/Grids.h"

namespace ui {

// Events are made only while an assistive technology listens: making one makes the grid's
// accessible interface, and a change of the rows drops the cells handed out.

namespace {

// The grid's accessible table; Qt makes it on the first request and keeps it.
GridAccessible* AccessibleTable(TStringGrid* grid) {
  return dynamic_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(grid));
}

}  // namespace

void TStringGrid::TellCurrent() {
  if (!AssistiveTechnologyListens() || !hasFocus()) return;
  GridAccessible* table = AccessibleTable(this);
  if (table == nullptr) return;
  QAccessibleEvent focus(this, QAccessible::Focus);
  focus.setChild(table->ChildIndex(row_, 0));
  TellAssistiveTechnology(&focus);
}

void TStringGrid::TellSelection(int row) {
  if (!AssistiveTechnologyListens()) return;
  GridAccessible* table = AccessibleTable(this);
  if (table == nullptr) return;
  QAccessibleEvent within(this, QAccessible::SelectionWithin);
  TellAssistiveTechnology(&within);
  // The row that joined or left the highlight; AT-SPI hears this one as its cell's "selected".
  QAccessibleEvent selection(this, QAccessible::Selection);
  selection.setChild(table->ChildIndex(row, 0));
  TellAssistiveTechnology(&selection);
}

void TStringGrid::TellChanges(bool structural, bool cells) {
  const int told = toldRows_;
  toldRows_ = RowCount();
  if (!AssistiveTechnologyListens() || (!structural && !cells && told == RowCount())) return;
  using Change = QAccessibleTableModelChangeEvent;
  const int rows = std::max(RowCount() - FirstDataRow(), 0);
  const int toldRows = std::max(told - FirstDataRow(), 0);
  GridAccessible* table = AccessibleTable(this);
  if (table == nullptr) return;
  auto tell = [this, table](Change::ModelChangeType type, int first, int last) {
    Change change(this, type);
    change.setFirstRow(first);
    change.setLastRow(last);
    change.setFirstColumn(0);
    change.setLastColumn(ColCount() - 1);
    // The table lets go of its cells here; Qt hands it the change too, but only while its
    // bridge is up.
    table->modelChange(&change);
    TellAssistiveTechnology(&change);
  };
  if (structural) {
    tell(Change::ModelReset, 0, rows - 1);
  } else {
    if (rows > toldRows) tell(Change::RowsInserted, toldRows, rows - 1);
    if (rows < toldRows) tell(Change::RowsRemoved, rows, toldRows - 1);
    if (cells) tell(Change::DataChanged, 0, rows - 1);
  }
  // The current row may show another rental now, or be another row: announce it afresh.
  if (structural || cells || rows < toldRows) {
    TellCurrent();
    TellSelection(row_);
  }
}

}  // namespace ui
