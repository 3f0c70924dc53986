#pragma once
// What the cells of the form layer's accessible tables (the string grid's, the calendar's days)
// have in common: each is a leaf of the widget's interface (LeafAccessible), which is also its
// table; its rectangle is its place in the widget's viewport, on the screen; it is read only. It
// spans one row and one column and has no row header.
#include <QRect>

#include "ui/LeafAccessible.h"

class QAbstractScrollArea;

namespace ui {

class TableCellAccessible : public LeafAccessible, public QAccessibleTableCellInterface {
 public:
  TableCellAccessible(int row, int column) : row_(row), column_(column) {}

  QRect rect() const override;
  // A column header, or a cell of the table's rows.
  QAccessible::Role role() const override;
  // Invalid once the cell is gone; else read only, and what AddState adds.
  QAccessible::State state() const override;

  // QAccessibleTableCellInterface
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return column_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 protected:
  // The widget the cell belongs to; null once it is gone.
  virtual QAbstractScrollArea* Table() const = 0;
  // Where the cell stands in the widget's viewport; asked only while the cell is valid.
  virtual QRect Place() const = 0;
  // Whether the cell is a column's header rather than a cell of a row.
  virtual bool Header() const = 0;
  // The state of a valid cell beyond read only.
  virtual void AddState(QAccessible::State& s) const = 0;

  const int row_;  // in the widget's own numbering
  const int column_;

 private:
  QWidget* Owner() const final;
};

}  // namespace ui
