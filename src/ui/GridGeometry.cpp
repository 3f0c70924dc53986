// The string grid's geometry: where rows and columns stand, what is in view, the scroll bars,
// and the current row and the highlight as they move.
#include <QScrollBar>
#include <algorithm>

#include "ui/Grids.h"

namespace ui {

// Geometry. Every row and column is followed by its one-pixel grid line. Row positions come from
// the default height plus the few rows whose height differs, so they cost nothing per row.

int TStringGrid::RowsHeight(int from, int to) const {
  if (to <= from) return 0;
  int height = (to - from) * (kDefaultRowHeight + GridLineWidth());
  for (auto it = rowHeights_.lower_bound(from); it != rowHeights_.end() && it->first < to; ++it)
    height += it->second - kDefaultRowHeight;
  return height;
}

int TStringGrid::ColX(int col) const {
  int x = 0;
  for (int c = 0; c < col && c < ColCount(); ++c) x += colWidths_[c] + GridLineWidth();
  return x;
}

int TStringGrid::ColAt(int x) const {
  x += horizontalScrollBar()->value();
  for (int c = 0, left = 0; c < ColCount(); ++c) {
    left += colWidths_[c] + GridLineWidth();
    if (x < left) return c;
  }
  return -1;
}

int TStringGrid::MaxTopRow() const {
  const int avail = viewport()->height() - RowsHeight(0, FixedRows());
  int lo = FixedRows();
  int hi = std::max(RowCount() - 1, lo);
  // The smallest top row from which the rows to the end fit into the viewport.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (RowsHeight(mid, RowCount()) <= avail)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

int TStringGrid::VisibleRowCount() const {
  const int avail = viewport()->height() - RowsHeight(0, FixedRows());
  int count = 0;
  for (int r = topRow_, y = 0; r < RowCount(); ++r, ++count) {
    y += RowsHeight(r, r + 1);
    if (y > avail) break;
  }
  return count;
}

QRect TStringGrid::CellPlace(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
  const int header = RowsHeight(0, FixedRows());
  const int y = row < FixedRows() ? RowsHeight(0, row)
                : row >= topRow_  ? header + RowsHeight(topRow_, row)
                                  : header - RowsHeight(row, topRow_);
  return {ColX(col) - horizontalScrollBar()->value(), y, colWidths_[col], RowHeights(row)};
}

QRect TStringGrid::CellRect(int col, int row) const {
  const QRect place = CellPlace(col, row);             // empty for a cell that is not there
  if (row >= FixedRows() && row < topRow_) return {};  // scrolled up behind the header
  if (place.top() >= viewport()->height()) return {};
  return place;
}

bool TStringGrid::CellInView(int col, int row) const {
  const QRect rect = CellRect(col, row);
  return rect != QRect() && rect.right() >= 0 && rect.left() < viewport()->width();
}

int TStringGrid::RowAt(int y) const {
  if (y < 0) return -1;
  for (int r = 0; r < FixedRows(); ++r) {
    y -= RowsHeight(r, r + 1);
    if (y < 0) return r;
  }
  for (int r = topRow_; r < RowCount() && y < viewport()->height(); ++r) {
    y -= RowsHeight(r, r + 1);
    if (y < 0) return r;
  }
  return -1;
}

void TStringGrid::UpdateScrollBars() {
  // Not with signals blocked: the scroll area shows and hides its bars on their range changes.
  // Setting the range may move the value, and the value moves topRow_; keep the wanted one.
  QScrollBar* vertical = verticalScrollBar();
  const int maxTop = MaxTopRow();
  const int top = std::clamp(topRow_, FixedRows(), maxTop);
  vertical->setRange(FixedRows(), maxTop);
  topRow_ = top;
  vertical->setValue(top);
  vertical->setPageStep(std::max(VisibleRowCount(), 1));
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setRange(0, std::max(ColX(ColCount()) - viewport()->width(), 0));
  horizontal->setPageStep(viewport()->width());
  horizontal->setSingleStep(20);
}

void TStringGrid::SetTopRow(int row) {
  topRow_ = std::clamp(row, FixedRows(), MaxTopRow());
  UpdateScrollBars();
  viewport()->update();
}

void TStringGrid::scrollContentsBy(int, int) {
  topRow_ = verticalScrollBar()->value();
  viewport()->update();
}

void TStringGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TStringGrid::ClampState() {
  const int last = RowCount() - 1;
  row_ = std::min(row_, last);
  anchor_ = std::min(anchor_, last);
  selTop_ = std::min(selTop_, last);
  selBottom_ = std::min(selBottom_, last);
  if (topRow_ > FixedRows()) topRow_ = std::clamp(topRow_, FixedRows(), MaxTopRow());
}

void TStringGrid::ScrollIntoView(int row) {
  if (row < FixedRows()) return;
  if (row < topRow_) {
    SetTopRow(row);
    return;
  }
  const int avail = viewport()->height() - RowsHeight(0, FixedRows());
  if (RowsHeight(topRow_, row + 1) <= avail) return;
  int top = row;
  while (top - 1 > topRow_ && RowsHeight(top - 1, row + 1) <= avail) --top;
  SetTopRow(top);
}

void TStringGrid::Highlight(int a, int b) {
  selTop_ = std::min(a, b);
  selBottom_ = std::max(a, b);
  viewport()->update();
}

void TStringGrid::MoveCurrent(int row) {
  const bool moved = row != row_;
  const bool highlightChanged = selTop_ != row || selBottom_ != row;
  row_ = anchor_ = row;
  Highlight(row, row);
  ScrollIntoView(row);
  if (moved) TellCurrent();
  if (highlightChanged) TellSelection(row);
}

void TStringGrid::Stretch(int row) {
  const bool changed = anchor_ != row;
  anchor_ = row;
  Highlight(row_, row);
  ScrollIntoView(row);
  if (changed) TellSelection(row);
}

}  // namespace ui
