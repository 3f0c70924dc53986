#include "ui/TableCellAccessible.h"

#include <QAbstractScrollArea>

namespace ui {

QWidget* TableCellAccessible::Owner() const { return Table(); }

QRect TableCellAccessible::rect() const {
  if (!isValid()) return {};
  const QRect place = Place();
  return {Table()->viewport()->mapToGlobal(place.topLeft()), place.size()};
}

}  // namespace ui
