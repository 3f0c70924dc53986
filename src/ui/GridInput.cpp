// The string grid's input: the mouse, the keys and the focus.
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <algorithm>

#include "ui/Accessibility.h"
#include "ui/Grids.h"

namespace ui {

// Input. A click makes a row current and the whole highlight; shift-click, dragging and the
// cursor keys with Shift stretch the highlight from the current row to another without moving
// the current row. The fixed rows take no part.

void TStringGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  const int row = RowAt(event->position().toPoint().y());
  if (row < FixedRows() || ColAt(event->position().toPoint().x()) < 0) return;
  if (event->modifiers() & Qt::ShiftModifier)
    Stretch(row);
  else
    MoveCurrent(row);
  dragging_ = true;
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  const int y = event->position().toPoint().y();
  int row = RowAt(y);
  if (y < RowsHeight(0, FixedRows())) {
    // Above the rows in view: scroll up one row and stretch to it.
    SetTopRow(topRow_ - 1);
    row = topRow_;
  } else if (row < 0) {
    const int visible = std::max(VisibleRowCount(), 1);
    if (y >= viewport()->height()) SetTopRow(topRow_ + 1);
    row = std::min(topRow_ + visible - 1, RowCount() - 1);
  }
  Stretch(row);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  const int page = std::max(VisibleRowCount(), 1);
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const int from = shift ? anchor_ : row_;  // the end of the highlight that moves
  int row;
  switch (event->key()) {
    case Qt::Key_Up:
      row = from - 1;
      break;
    case Qt::Key_Down:
      row = from + 1;
      break;
    case Qt::Key_PageUp:
      row = from - page;
      break;
    case Qt::Key_PageDown:
      row = from + page;
      break;
    case Qt::Key_Home:
      row = FixedRows();
      break;
    case Qt::Key_End:
      row = RowCount() - 1;
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  row = std::clamp(row, FixedRows(), RowCount() - 1);
  if (shift)
    Stretch(row);
  else
    MoveCurrent(row);
  event->accept();
}

// Focus: the current row shows a focus frame while the grid has the focus.

void TStringGrid::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();  // the focus frame of the current row
  // Qt announces the grid itself once this returns; the current row's cell comes after it.
  if (AssistiveTechnologyListens())
    QMetaObject::invokeMethod(this, &TStringGrid::TellCurrent, Qt::QueuedConnection);
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

}  // namespace ui
