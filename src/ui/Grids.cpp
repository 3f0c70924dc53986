#include "ui/Grids.h"

#include <QMetaObject>
#include <QPalette>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

#include "core/SortRows.h"
#include "ui/Accessibility.h"
#include "ui/Application.h"
#include "ui/GridLoad.h"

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

// A load still running is waited for here, while the grid is whole (its end is told to it).
TStringGrid::~TStringGrid() { load_.reset(); }

void TStringGrid::IndexOutOfRange() { throw std::out_of_range("Grid index out of range"); }

void TStringGrid::Resize(int n) {
  if (load_) FinishLoading();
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
  if (load_) FinishLoading();
  if (!store_.AppendRows(split)) return false;
  cellsChanged_ = true;
  Changed();
  return true;
}

void TStringGrid::LoadRows(LoadJob job, LoadDone done, bool background) {
  FinishLoading();  // one load at a time
  core::CellStore rows(ColCount());
  rows.SetRowCount(RowCount());
  loadDone_ = std::move(done);
  if (!background) {
    std::exception_ptr failure;
    try {
      job(rows);
    } catch (...) {
      failure = std::current_exception();
    }
    TakeRows(std::move(rows), failure);
    return;
  }
  // The job's end is told on this thread, as a queued call (dropped if the grid is gone).
  loadStarted_ = false;
  load_ = std::make_unique<TGridLoad>(std::move(job), std::move(rows), [this] {
    QMetaObject::invokeMethod(this, &TStringGrid::LoadEnded, Qt::QueuedConnection);
  });
  StartLoadingLater();
}

// The load starts at the first paint (paintEvent), at the first wait for it, or after
// LoadStartFallback, whichever comes first: a grid that is never painted still loads.
void TStringGrid::StartLoadingLater() {
  const unsigned load = ++loadNumber_;
  QTimer::singleShot(LoadStartFallback(), this, [this, load] {
    if (!load_ || loadStarted_ || load != loadNumber_) return;
    loadStarted_ = true;
    StartLoading();
  });
}

void TStringGrid::StartLoading() {
  if (!load_) return;
  load_->Go();
  // A load still going after a second says so (PaintLoading).
  QTimer::singleShot(std::chrono::milliseconds(1000), this, [this] {
    if (load_) viewport()->update();
  });
}

void TStringGrid::LoadEnded() {
  if (!load_) return;
  if (Application == nullptr) return FinishLoading();
  Application->Guard(nullptr, [this] { FinishLoading(); });
}

void TStringGrid::FinishLoading() {
  if (!load_) return;
  std::exception_ptr failure;
  core::CellStore rows = load_->Take(failure);
  load_.reset();
  TakeRows(std::move(rows), failure);
}

void TStringGrid::TakeRows(core::CellStore rows, std::exception_ptr failure) {
  try {
    // The rows the grid had keep what they hold now (the titles, set while the load ran).
    for (int r = 0; r < RowCount() && r < rows.RowCount(); ++r)
      for (int c = 0; c < ColCount(); ++c) rows.Set(c, r, store_.Get(c, r));
    store_ = std::move(rows);
    cellsChanged_ = true;
    Changed();
  } catch (...) {
    // No memory left to take them: the grid keeps the rows it had, and the load has failed.
    if (!failure) failure = std::current_exception();
  }
  const LoadDone done = std::move(loadDone_);
  loadDone_ = nullptr;
  if (done)
    done(failure);
  else if (failure)
    std::rethrow_exception(failure);
}

void TStringGrid::SetColCount(int n) {
  if (load_) FinishLoading();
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
  if (load_) FinishLoading();
  if (row < 0 || row >= RowCount()) IndexOutOfRange();
  for (int c = 0; c < ColCount(); ++c)
    store_.Set(c, row,
               static_cast<std::size_t>(c) < cells.size() ? std::string_view(cells[c]) : "");
  cellsChanged_ = true;
  Changed();
}

void TStringGrid::DeleteRow(int row) {
  if (load_) FinishLoading();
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
  if (load_) FinishLoading();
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

}  // namespace ui
