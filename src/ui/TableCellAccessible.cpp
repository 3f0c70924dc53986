/*
 * Builds a cell's screen rectangle, role and state from the hooks its subclasses supply.
 */
#include "ui/TableCellAccessible.h"

#include <QAbstractScrollArea>

namespace ui {

QWidget* TableCellAccessible::Owner() const { return Table(); }

QRect TableCellAccessible::rect() const {
  // Must come first: Table() may be null and Place() may not be asked once the cell is gone.
  if (!isValid()) return {};
  const QRect place = Place();
  return {Table()->viewport()->mapToGlobal(place.topLeft()), place.size()};
}

QAccessible::Role TableCellAccessible::role() const {
  return Header() ? QAccessible::ColumnHeader : QAccessible::Cell;
}

QAccessible::State TableCellAccessible::state() const {
  QAccessible::State s;
  if (!isValid()) {
    s.invalid = true;
    return s;
  }
  s.readOnly = true;
  // Runs last, so a subclass can also override readOnly.
  AddState(s);
  return s;
}

}  // namespace ui
