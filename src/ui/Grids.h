#pragma once
// The string grid: a table of byte-string cells (the ANSI code page) with one fixed header row,
// whole-row selection and no editing in place. The cells live in a compact store of their own
// (core/CellStore.h); an accessible table (GridAccessible.h) exposes them to screen readers, and
// the widget paints only the rows in view, so a table of a million rows scrolls and paints as
// fast as one of ten.
#include <QAbstractScrollArea>
#include <QString>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/CellStore.h"

class QPainter;

namespace core {
class LineSplit;
}

namespace ui {

class TGridLoad;

// A range of cells, inclusive on all four sides.
struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

class TStringGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TStringGrid(QWidget* parent = nullptr);
  ~TStringGrid() override;

  // A cell's text, bytes in the ANSI code page. Cells outside the grid read as empty. The view
  // shows the cell's text until that cell is written, and its bytes stay where they are until
  // the next SetCells, SetRows, DeleteRow, SetColCount, lowering of RowCount or end of a load
  // anywhere in the grid: these may reclaim garbage by moving the texts. Raising RowCount,
  // PermuteRows and the other members never move them. The text handed to SetCells may itself view
  // a cell here.
  std::string_view Cells(int col, int row) const { return store_.Get(col, row); }
  // Throws std::out_of_range ("Grid index out of range") outside the grid.
  void SetCells(int col, int row, std::string_view text) {
    if (static_cast<unsigned>(col) >= static_cast<unsigned>(ColCount()) ||
        static_cast<unsigned>(row) >= static_cast<unsigned>(RowCount()))
      IndexOutOfRange();
    if (load_) FinishLoading();
    store_.Set(col, row, text);
    cellsChanged_ = true;
    if (!pending_) Changed();
  }

  int RowCount() const { return store_.RowCount(); }
  // New rows are empty; lowering drops the last rows and moves the current row and the
  // highlight up into the grid. The grid keeps its fixed rows and at least one more.
  void SetRowCount(int n) {
    if (load_) FinishLoading();
    if (n == RowCount() + 1) {  // one more row, as the load and the add command do
      store_.SetRowCount(n);
      if (!pending_) Changed();
      return;
    }
    Resize(n);
  }
  int ColCount() const { return store_.ColCount(); }
  void SetColCount(int n);
  int FixedRows() const { return 1; }
  // Rows just below the fixed one that hold no data (a spacer): an assistive technology counts
  // neither them nor the fixed row among the table's rows, and hears NoRowText when one of them
  // is current (GridAccessible.h). None unless set; they stay rows of the grid in every other way.
  int SpacerRows() const { return spacerRows_; }
  void SetSpacerRows(int n);
  const QString& NoRowText() const { return noRowText_; }
  void SetNoRowText(const QString& text) { noRowText_ = text; }
  // The first row an assistive technology counts as a row of the table.
  int FirstDataRow() const { return FixedRows() + spacerRows_; }

  // The current row: the one a click or the cursor keys make current; never a fixed row.
  int Row() const { return row_; }
  void SetRow(int row);         // also makes it the whole highlight and scrolls it into view
  TGridRect Selection() const;  // the highlighted rows, all columns
  bool Highlighted(int row) const { return row >= selTop_ && row <= selBottom_; }

  std::vector<std::string> Rows(int row) const;
  // Assigns a whole row: cells[k] into column k; columns past cells.size() become empty.
  void SetRows(int row, const std::vector<std::string>& cells);
  // Appends one row per started group of ColCount lines of a split file (core::LineSplit), as
  // reading the lines one by one into new rows would; the parts are read at once on several
  // cores. False, with the grid unchanged, when that could not be done: the caller then reads
  // the lines one by one.
  bool AppendRows(const core::LineSplit& split);
  // Loads rows on a thread of its own while the grid is shown (from its first paint on, or
  // from the first wait for the load), or here and now (background false): job is given a store
  // holding as many rows as the grid has, empty, and appends the loaded rows to it. When it has
  // returned (or thrown) the grid takes them all at once, its present rows kept as they are; then
  // done gets what the job threw (nullptr when nothing), and what done throws goes on to the
  // caller: from a background load, on the next turn of the message loop, inside the application's
  // guard, or to the caller of FinishLoading. Until then Loading() is true, the grid shows the rows
  // it had (and LoadingText below them once the load has taken a second), and every change of its
  // rows first waits for the load.
  using LoadJob = std::function<void(core::CellStore& rows)>;
  using LoadDone = std::function<void(std::exception_ptr failure)>;
  void LoadRows(LoadJob job, LoadDone done, bool background);
  bool Loading() const { return load_ != nullptr; }
  // Waits for the load, if any, and takes its rows now.
  void FinishLoading();
  const QString& LoadingText() const { return loadingText_; }
  void SetLoadingText(const QString& text) { loadingText_ = text; }
  // Removes one row: the rows below move up one and RowCount drops by one. Row heights stay
  // with the row numbers, as they would if each row were copied into the one above it.
  void DeleteRow(int row);
  // New row first + k holds old row order[k]; order must be a permutation of first.. first+n-1.
  void PermuteRows(int first, const std::vector<int>& order);
  // Orders the rows from first on by one column's cells (core::SortRows); a failure leaves them
  // where they were.
  void SortRows(int first, int col, bool numeric, bool descending);

  int ColWidths(int col) const;
  void SetColWidths(int col, int px);
  int RowHeights(int row) const;
  void SetRowHeights(int row, int px);
  int DefaultRowHeight() const { return kDefaultRowHeight; }
  int GridLineWidth() const { return 1; }

  // The first scrollable row in view, and how many rows fit wholly below the header.
  int TopRow() const { return topRow_; }
  void SetTopRow(int row);
  int VisibleRowCount() const;

  // Where a cell is painted, in viewport coordinates (empty when out of view); for tests.
  QRect CellRect(int col, int row) const;
  // Where a cell stands, in view or not, in viewport coordinates: a row above TopRow lies
  // behind the header, one below the last row in view past the viewport's end.
  QRect CellPlace(int col, int row) const;
  bool CellInView(int col, int row) const;
  // The row and the column under a viewport point, or -1.
  int RowAt(int y) const;
  int ColAt(int x) const;

  const core::CellStore& Store() const { return store_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  static constexpr int kDefaultRowHeight = 24;
  static constexpr int kDefaultColWidth = 64;

  [[noreturn]] static void IndexOutOfRange();
  void StartLoadingLater();  // at the latest after LoadStartFallback
  void StartLoading();       // a background load's job may start now
  void LoadEnded();          // and it has ended
  void TakeRows(core::CellStore rows, std::exception_ptr failure);
  void PaintLoading(QPainter& painter, int y);
  void Resize(int n);
  void Changed();    // the store changed: tell the view and the readers on the next turn
  void Flush();      // tell them now
  void FlushRows();  // the scroll bars and the readers only
  void UpdateScrollBars();
  void ClampState();
  void ScrollIntoView(int row);
  int MaxTopRow() const;
  int RowsHeight(int from, int to) const;  // rows from..to-1, each with its line
  int ColX(int col) const;                 // left of a column, before horizontal scrolling
  void Highlight(int a, int b);
  void MoveCurrent(int row);  // makes it current and the whole highlight
  void Stretch(int row);      // stretches the highlight from the current row to row
  // What assistive technologies hear (GridAccessible.h), and only while one listens: the
  // current row's first cell as the focus, a change of the highlight, and what changed in the
  // rows since they last heard.
  void TellCurrent();
  void TellSelection(int row);
  void TellChanges(bool structural, bool cells);

  core::CellStore store_;
  std::vector<int> colWidths_;
  std::map<int, int> rowHeights_;  // only the rows whose height is not the default
  int row_ = 1;
  int anchor_ = 1;  // the end of the highlight away from the current row
  int selTop_ = 1;
  int selBottom_ = 1;
  int topRow_ = 1;
  bool dragging_ = false;
  bool pending_ = false;
  // Rows were removed or reordered, or the spacer rows changed, since the readers last heard.
  bool structural_ = false;
  bool cellsChanged_ = false;
  int toldRows_ = 2;  // RowCount when assistive technologies last heard of the rows
  int spacerRows_ = 0;
  QString noRowText_;
  std::unique_ptr<TGridLoad> load_;
  bool loadStarted_ = false;  // StartLoading was asked for
  unsigned loadNumber_ = 0;   // the loads set up so far, so that a late timer knows its own
  LoadDone loadDone_;
  QString loadingText_;
};

}  // namespace ui
