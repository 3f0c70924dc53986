#pragma once
// The string grid: a table of byte-string cells (the ANSI code page) with one fixed header row,
// whole-row selection and no editing in place. The cells live in a compact store of their own;
// a Qt model exposes them to Qt (accessibility, item views), and the widget paints only the
// rows in view, so a table of a million rows scrolls and paints as fast as one of ten.
#include <QAbstractScrollArea>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAbstractItemModel;

namespace ui {

class GridModel;

// A range of cells, inclusive on all four sides.
struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// The cells of a grid: per row a slot of ColCount 64-bit cell references into a byte arena of
// fixed-size chunks that never move, plus the row index (row number -> slot), so that deleting
// and reordering rows moves indices, not bytes. Overwritten and dropped texts are garbage in the
// arena until it outgrows the live bytes; then the live texts are copied into fresh chunks.
class CellStore {
 public:
  explicit CellStore(int colCount);

  int RowCount() const { return static_cast<int>(index_.size()); }
  int ColCount() const { return colCount_; }
  void SetRowCount(int n);
  void SetColCount(int n);

  std::string_view Get(int col, int row) const;
  void Set(int col, int row, std::string_view text);
  void EraseRow(int row);
  void Permute(int first, const std::vector<int>& order);

  // Bookkeeping, for tests and the benchmarks.
  std::size_t LiveBytes() const { return live_; }
  std::size_t GarbageBytes() const { return used_ - live_; }
  std::size_t ArenaBytes() const { return chunks_.size() * kChunkSize; }

 private:
  static constexpr std::size_t kChunkBits = 20;
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;  // 1 MiB
  static constexpr std::size_t kBigText = 64 * 1024;   // longer texts get a block of their own
  static constexpr std::uint64_t kBigMark = 0xFFFFFF;  // length field of a big text
  static constexpr int kSlotsPerChunk = 4096;

  // A cell reference: the text's length in the top 24 bits, its arena offset (chunk, position)
  // in the low 40; or kBigMark with the index of its block in bigs_. 0 is the empty text.
  static std::uint64_t Length(std::uint64_t ref) { return ref >> 40; }
  std::uint64_t* Slot(std::uint32_t slot) const {
    return slots_[slot / kSlotsPerChunk].get() +
           static_cast<std::size_t>(slot % kSlotsPerChunk) * static_cast<std::size_t>(colCount_);
  }
  std::string_view View(std::uint64_t ref) const;
  std::uint64_t Store(std::string_view text);  // copies text; moves no existing byte
  void Release(std::uint64_t ref);             // the text becomes garbage
  void ClearSlot(std::uint32_t slot);
  std::uint32_t NewSlot();
  void MaybeCompact();

  int colCount_;
  std::vector<std::uint32_t> index_;  // row number -> slot
  std::vector<std::uint32_t> freeSlots_;
  std::vector<std::unique_ptr<std::uint64_t[]>> slots_;
  std::uint32_t slotCount_ = 0;
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t tail_ = kChunkSize;  // free position in the last chunk
  std::vector<std::string> bigs_;
  std::vector<std::uint32_t> freeBigs_;
  std::size_t live_ = 0;  // bytes of the texts that rows hold
  std::size_t used_ = 0;  // bytes taken in the arena, live or not
};

class TStringGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TStringGrid(QWidget* parent = nullptr);
  ~TStringGrid() override;

  // A cell's text, bytes in the ANSI code page. Cells outside the grid read as empty. The view
  // shows the cell's text until that cell is written, and its bytes stay where they are until
  // the next SetCells, SetRows, DeleteRow, SetColCount or lowering of RowCount anywhere in the
  // grid: these may reclaim garbage by moving the texts. Raising RowCount, PermuteRows and the
  // other members never move them. The text handed to SetCells may itself view a cell here.
  std::string_view Cells(int col, int row) const;
  // Throws std::out_of_range ("Grid index out of range") outside the grid.
  void SetCells(int col, int row, std::string_view text);

  int RowCount() const { return store_.RowCount(); }
  // New rows are empty; lowering drops the last rows and moves the current row and the
  // highlight up into the grid. The grid keeps its fixed rows and at least one more.
  void SetRowCount(int n);
  int ColCount() const { return store_.ColCount(); }
  void SetColCount(int n);
  int FixedRows() const { return 1; }

  // The current row: the one a click or the cursor keys make current; never a fixed row.
  int Row() const { return row_; }
  void SetRow(int row);         // also makes it the whole highlight and scrolls it into view
  TGridRect Selection() const;  // the highlighted rows, all columns

  std::vector<std::string> Rows(int row) const;
  // Assigns a whole row: cells[k] into column k; columns past cells.size() become empty.
  void SetRows(int row, const std::vector<std::string>& cells);
  // Removes one row: the rows below move up one and RowCount drops by one. Row heights stay
  // with the row numbers, as they would if each row were copied into the one above it.
  void DeleteRow(int row);
  // New row first + k holds old row order[k]; order must be a permutation of first.. first+n-1.
  void PermuteRows(int first, const std::vector<int>& order);

  int ColWidths(int col) const;
  void SetColWidths(int col, int px);
  int RowHeights(int row) const;
  void SetRowHeights(int row, int px);
  int DefaultRowHeight() const { return kDefaultRowHeight; }
  int DefaultColWidth() const { return kDefaultColWidth; }
  int GridLineWidth() const { return 1; }

  // The first scrollable row in view, and how many rows fit wholly below the header.
  int TopRow() const { return topRow_; }
  void SetTopRow(int row);
  int VisibleRowCount() const;

  // Where a cell is painted, in viewport coordinates (empty when out of view); for tests.
  QRect CellRect(int col, int row) const;
  // The row under a viewport point, or -1.
  int RowAt(int y) const;

  // The Qt model over the cells: model row m is grid row m + FixedRows(), the fixed row gives
  // the column titles. Changes reach it in one batch on the next event-loop turn, or before
  // this call returns when it has not heard of them yet.
  QAbstractItemModel* Model();
  const CellStore& Store() const { return store_; }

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
  friend class GridModel;
  static constexpr int kDefaultRowHeight = 24;
  static constexpr int kDefaultColWidth = 64;

  void Changed();     // the store changed: tell the model and the view on the next turn
  void Flush();       // tell them now
  void FlushModel();  // the model and the scroll bars only
  void UpdateScrollBars();
  void ClampState();
  void ScrollIntoView(int row);
  int MaxTopRow() const;
  int RowsHeight(int from, int to) const;  // rows from..to-1, each with its line
  int ColX(int col) const;                 // left of a column, before horizontal scrolling
  int ColAt(int x) const;
  void Highlight(int a, int b);
  void MoveCurrent(int row);  // makes it current and the whole highlight
  void Stretch(int row);      // stretches the highlight from the current row to row

  CellStore store_;
  std::vector<int> colWidths_;
  std::map<int, int> rowHeights_;  // only the rows whose height is not the default
  int row_ = 1;
  int anchor_ = 1;  // the end of the highlight away from the current row
  int selTop_ = 1;
  int selBottom_ = 1;
  int topRow_ = 1;
  bool dragging_ = false;
  bool pending_ = false;
  bool structural_ = false;  // rows were removed or reordered since the model last heard
  bool cellsChanged_ = false;
  GridModel* model_;
};

}  // namespace ui
