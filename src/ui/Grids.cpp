#include "ui/Grids.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <stdexcept>

#include "core/SortRows.h"
#include "ui/Accessibility.h"
#include "ui/GridAccessible.h"
#include "ui/QtText.h"

namespace ui {

TStringGrid::TStringGrid(QWidget* parent)
    : QAbstractScrollArea(parent), store_(5), colWidths_(5, kDefaultColWidth) {
  InstallAccessibility();
  store_.SetRowCount(2);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  verticalScrollBar()->setSingleStep(1);
  UpdateScrollBars();
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::IndexOutOfRange() { throw std::out_of_range("Grid index out of range"); }

void TStringGrid::Resize(int n) {
  n = std::max(n, FixedRows() + 1);
  const int old = RowCount();
  if (n == old) return;
  store_.SetRowCount(n);
  if (n < old) {
    rowHeights_.erase(rowHeights_.lower_bound(n), rowHeights_.end());
    ClampState();
  }
  Changed();
}

bool TStringGrid::AppendRows(const core::LineSplit& split) {
  if (!store_.AppendRows(split)) return false;
  cellsChanged_ = true;
  Changed();
  return true;
}

void TStringGrid::SetColCount(int n) {
  n = std::max(n, 1);
  if (n == ColCount()) return;
  store_.SetColCount(n);
  colWidths_.resize(static_cast<std::size_t>(n), kDefaultColWidth);
  structural_ = true;
  Changed();
}

void TStringGrid::SetRow(int row) {
  if (row < FixedRows() || row >= RowCount()) IndexOutOfRange();
  MoveCurrent(row);
}

void TStringGrid::SetSpacerRows(int n) {
  if (n == spacerRows_) return;
  spacerRows_ = std::max(n, 0);
  structural_ = true;  // a reader's rows are others now
  Changed();
}

TGridRect TStringGrid::Selection() const { return {0, selTop_, ColCount() - 1, selBottom_}; }

std::vector<std::string> TStringGrid::Rows(int row) const {
  std::vector<std::string> cells;
  cells.reserve(static_cast<std::size_t>(ColCount()));
  for (int c = 0; c < ColCount(); ++c) cells.emplace_back(Cells(c, row));
  return cells;
}

void TStringGrid::SetRows(int row, const std::vector<std::string>& cells) {
  if (row < 0 || row >= RowCount()) IndexOutOfRange();
  for (int c = 0; c < ColCount(); ++c)
    store_.Set(c, row,
               static_cast<std::size_t>(c) < cells.size() ? std::string_view(cells[c]) : "");
  cellsChanged_ = true;
  Changed();
}

void TStringGrid::DeleteRow(int row) {
  if (row < 0 || row >= RowCount()) IndexOutOfRange();
  if (RowCount() <= FixedRows() + 1) {
    // The grid keeps one row below the fixed ones: deleting it only empties it.
    SetRows(row, {});
    return;
  }
  store_.EraseRow(row);
  rowHeights_.erase(rowHeights_.lower_bound(RowCount()), rowHeights_.end());
  structural_ = true;
  ClampState();
  Changed();
}

void TStringGrid::PermuteRows(int first, const std::vector<int>& order) {
  store_.Permute(first, order);
  structural_ = true;
  Changed();
}

void TStringGrid::SortRows(int first, int col, bool numeric, bool descending) {
  core::SortRows(store_, first, col, numeric, descending);
  structural_ = true;
  Changed();
}

int TStringGrid::ColWidths(int col) const {
  return col >= 0 && col < ColCount() ? colWidths_[col] : kDefaultColWidth;
}

void TStringGrid::SetColWidths(int col, int px) {
  if (col < 0 || col >= ColCount()) IndexOutOfRange();
  colWidths_[col] = std::max(px, 0);
  Changed();
}

int TStringGrid::RowHeights(int row) const {
  const auto it = rowHeights_.find(row);
  return it == rowHeights_.end() ? kDefaultRowHeight : it->second;
}

void TStringGrid::SetRowHeights(int row, int px) {
  if (row < 0 || row >= RowCount()) IndexOutOfRange();
  px = std::max(px, 0);
  if (px == kDefaultRowHeight)
    rowHeights_.erase(row);
  else
    rowHeights_[row] = px;
  Changed();
}

void TStringGrid::Changed() {
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(this, &TStringGrid::Flush, Qt::QueuedConnection);
}

void TStringGrid::Flush() {
  if (!pending_) return;
  FlushRows();
  viewport()->update();
}

void TStringGrid::FlushRows() {
  pending_ = false;
  const bool structural = structural_;
  const bool cells = cellsChanged_;
  structural_ = cellsChanged_ = false;
  UpdateScrollBars();
  TellChanges(structural, cells);
}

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

// Painting: the fixed rows at the top, then the rows from TopRow down to the viewport's end.

void TStringGrid::paintEvent(QPaintEvent*) {
  if (pending_) FlushRows();  // being painted anyway
  QPainter painter(viewport());
  const QPalette& pal = palette();
  const int width = viewport()->width();
  const int height = viewport()->height();
  const int scrollX = horizontalScrollBar()->value();
  const int right = ColX(ColCount()) - scrollX;  // just past the last column's line
  const QColor fixedLine = pal.color(QPalette::Dark);
  const QColor line = pal.color(QPalette::Midlight).darker(115);

  auto paintRow = [&](int row, int y) {
    const int h = RowHeights(row);
    const bool fixed = row < FixedRows();
    const bool selected = !fixed && Highlighted(row);
    const QColor back = fixed      ? pal.color(QPalette::Button)
                        : selected ? pal.color(QPalette::Highlight)
                                   : pal.color(QPalette::Base);
    painter.fillRect(QRect(-scrollX, y, right + scrollX, h), back);
    painter.setPen(fixed      ? pal.color(QPalette::ButtonText)
                   : selected ? pal.color(QPalette::HighlightedText)
                              : pal.color(QPalette::Text));
    int x = -scrollX;
    for (int c = 0; c < ColCount(); ++c) {
      const int w = colWidths_[c];
      if (x + w >= 0 && x < width && h > 0) {
        const std::string_view text = Cells(c, row);
        if (!text.empty())
          painter.drawText(QRect(x + 2, y, std::max(w - 4, 0), h),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ToQt(text));
      }
      x += w + GridLineWidth();
    }
    // Grid lines on the right of every cell and below the row.
    painter.setPen(fixed ? fixedLine : line);
    x = -scrollX;
    for (int c = 0; c < ColCount(); ++c) {
      x += colWidths_[c];
      painter.drawLine(x, y, x, y + h);
      x += GridLineWidth();
    }
    painter.drawLine(-scrollX, y + h, right - 1, y + h);
    if (row == row_ && hasFocus()) {
      QPen focus(pal.color(QPalette::HighlightedText));
      focus.setStyle(Qt::DotLine);
      painter.setPen(focus);
      painter.drawRect(QRect(-scrollX, y, right + scrollX - 2, h - 1));
    }
    return y + h + GridLineWidth();
  };

  int y = 0;
  for (int r = 0; r < FixedRows() && r < RowCount(); ++r) y = paintRow(r, y);
  for (int r = topRow_; r < RowCount() && y < height; ++r) y = paintRow(r, y);
}

}  // namespace ui
