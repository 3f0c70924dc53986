#pragma once
// The string grid: a table of byte-string cells (the ANSI code page) with one fixed header row,
// whole-row selection and no editing in place. The cells live in a compact store of their own;
// a Qt model exposes them to Qt's item views, an accessible table (GridAccessible.h) to screen
// readers, and the widget paints only the rows in view, so a table of a million rows scrolls
// and paints as fast as one of ten.
#include <QAbstractScrollArea>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/CopyBytes.h"

class QAbstractItemModel;

namespace core {
class LineSplit;
}

namespace ui {

class GridModel;

// A range of cells, inclusive on all four sides.
struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// A growable array of plain values for the store's big tables: small ones on the heap, big ones
// in zero-filled blocks that the system can back with huge pages (core/BigBlocks.h), touched
// only as they are used. Growth doubles the capacity, so appending is amortised O(1). Erasing
// moves the shorter side: the elements before the erased one move up one place when they are
// fewer, and the array then starts one place further into its block, so taking out the first
// rows of a million costs nothing.
template <typename T>
class BigArray {
 public:
  BigArray() = default;
  BigArray(BigArray&& other) noexcept { Swap(other); }
  BigArray& operator=(BigArray&& other) noexcept {
    BigArray(std::move(other)).Swap(*this);
    return *this;
  }
  ~BigArray() { Free(data_ - front_, capacity_); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  // The elements that fit from data() on without a new block.
  std::size_t capacity() const { return capacity_ - front_; }
  void push_back(T value) {
    if (size_ == capacity()) Reserve(size_ + 1);
    data_[size_++] = value;
  }
  // New elements are zero: the elements past the end are kept zero.
  void resize(std::size_t n) {
    if (n > capacity()) Reserve(n);
    if (n < size_) std::memset(static_cast<void*>(data_ + n), 0, (size_ - n) * sizeof(T));
    size_ = n;
  }
  void erase(std::size_t i) {
    if (i < size_ / 2) {
      std::memmove(static_cast<void*>(data_ + 1), data_, i * sizeof(T));
      data_[0] = T{};
      ++data_;
      ++front_;
      --size_;
      return;
    }
    std::memmove(static_cast<void*>(data_ + i), data_ + i + 1, (size_ - i - 1) * sizeof(T));
    data_[--size_] = T{};
  }
  void Reserve(std::size_t n);

 private:
  static constexpr std::size_t kBigBytes = std::size_t{1} << 20;
  static T* Allocate(std::size_t capacity);
  static void Free(T* data, std::size_t capacity) noexcept;
  void Swap(BigArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(front_, other.front_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  T* data_ = nullptr;      // the first element
  std::size_t front_ = 0;  // the unused places before it in its block
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // of the whole block
};

// The cells of a grid: per row a slot of ColCount 64-bit cell references into a byte arena of
// chunks that never move, plus the row index (row number -> slot), so that deleting and
// reordering rows moves indices, not bytes. Overwritten and dropped texts are garbage in the
// arena until it outgrows the live bytes; then the live texts are copied into fresh chunks.
//
// The load's calls (a row appended, then each of its empty cells given its text) take inline
// paths: the slot is the next one of the slot table, the text is copied to the end of the last
// chunk; nothing to release, nothing to reclaim.
class CellStore {
 public:
  explicit CellStore(int colCount);
  CellStore(CellStore&&) noexcept;
  CellStore& operator=(CellStore&&) noexcept;
  ~CellStore();

  int RowCount() const { return static_cast<int>(index_.size()); }
  int ColCount() const { return colCount_; }
  void SetRowCount(int n) {
    if (n == RowCount() + 1 && freeSlots_.empty() && slotCount_ < slotCapacity_) {
      index_.push_back(slotCount_++);  // the slot table's unused slots are empty
      return;
    }
    Resize(n);
  }
  void SetColCount(int n);

  std::string_view Get(int col, int row) const {
    if (static_cast<unsigned>(row) >= index_.size() ||
        static_cast<unsigned>(col) >= static_cast<unsigned>(colCount_))
      return {};
    return View(Slot(index_[static_cast<std::size_t>(row)])[col]);
  }
  void Set(int col, int row, std::string_view text) {
    std::uint64_t& cell = Slot(index_[static_cast<std::size_t>(row)])[col];
    const std::size_t n = text.size();
    if (cell == 0 && n - 1 < kBigText && n <= headSize_ - tail_) {  // n - 1: 0 goes the long way
      core::CopyBytes(head_ + tail_, text.data(), n);
      cell = (std::uint64_t{n} << 40) | (headOffset_ + tail_);
      tail_ += n;
      live_ += n;
      used_ += n;
      return;
    }
    SetSlowly(cell, text);
  }
  void EraseRow(int row);
  void Permute(int first, const std::vector<int>& order);
  // Appends the split's rows, line k of a row in column k (the split's group must be the column
  // count), each part of the split read and stored on a thread of its own. False, with the
  // store as it was, when a part could not be read or memory ran out.
  bool AppendRows(const core::LineSplit& split);

  // Bookkeeping, for tests and the benchmarks.
  std::size_t LiveBytes() const { return live_; }
  std::size_t GarbageBytes() const { return used_ - live_; }
  std::size_t ArenaBytes() const { return arenaBytes_; }

 private:
  static constexpr std::size_t kChunkBits = 21;
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;  // 2 MiB
  static constexpr std::size_t kFirstChunkSize = 64 * 1024;  // a small grid stays small
  static constexpr std::size_t kBigText = 64 * 1024;  // longer texts get a block of their own
  static constexpr std::size_t kCompactFloor = std::size_t{4} << 20;  // garbage worth a pass
  static constexpr std::uint64_t kBigMark = 0xFFFFFF;                 // length field of a big text
  static constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << 40) - 1;
  static constexpr unsigned kSlotBits = 18;
  static constexpr std::uint32_t kSlotsPerBlock = std::uint32_t{1} << kSlotBits;

  // A cell reference: the text's length in the top 24 bits, its arena offset (chunk, position)
  // in the low 40; or kBigMark with the index of its block in bigs_. 0 is the empty text.
  static std::uint64_t Length(std::uint64_t ref) { return ref >> 40; }
  std::size_t Cols() const { return static_cast<std::size_t>(colCount_); }
  std::uint64_t* Slot(std::uint32_t slot) const {
    return slots_[slot >> kSlotBits] + (slot & (kSlotsPerBlock - 1)) * Cols();
  }
  std::string_view View(std::uint64_t ref) const {
    const std::uint64_t length = Length(ref);
    if (length - 1 >= kBigMark - 1) return length == 0 ? std::string_view() : BigView(ref);
    const std::uint64_t offset = ref & kOffsetMask;
    return {chunks_[offset >> kChunkBits].data + (offset & (kChunkSize - 1)),
            static_cast<std::size_t>(length)};
  }
  std::string_view BigView(std::uint64_t ref) const;
  void SetSlowly(std::uint64_t& cell, std::string_view text);
  void Resize(int n);
  std::uint64_t Store(std::string_view text);  // copies text; moves no existing byte
  void Release(std::uint64_t ref);             // the text becomes garbage
  void NewChunk(std::size_t size);
  void ResetHead();
  void ClearSlot(std::uint32_t slot);
  std::uint32_t NewSlot();
  void MaybeCompact();

  struct Chunk {
    char* data;
    std::size_t size;
  };
  static void FreeChunkList(std::vector<Chunk>& chunks) noexcept;
  void FreeSlotBlocks() noexcept;

  int colCount_;
  BigArray<std::uint32_t> index_;  // row number -> slot
  std::vector<std::uint32_t> freeSlots_;
  // Slots in blocks of kSlotsPerBlock that never move (a whole number of huge pages for any
  // column count); slot s has its cells at (s % kSlotsPerBlock) * colCount_ in block s / that.
  std::vector<std::uint64_t*> slots_;
  std::uint32_t slotCount_ = 0;     // slots handed out; those past it are empty
  std::uint32_t slotCapacity_ = 0;  // slots in the blocks
  std::vector<Chunk> chunks_;
  char* head_ = nullptr;          // the last chunk, where texts are appended
  std::uint64_t headOffset_ = 0;  // its first byte as an arena offset
  std::size_t headSize_ = 0;
  std::size_t tail_ = 0;  // free position in it
  std::size_t arenaBytes_ = 0;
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
  std::string_view Cells(int col, int row) const { return store_.Get(col, row); }
  // Throws std::out_of_range ("Grid index out of range") outside the grid.
  void SetCells(int col, int row, std::string_view text) {
    if (static_cast<unsigned>(col) >= static_cast<unsigned>(ColCount()) ||
        static_cast<unsigned>(row) >= static_cast<unsigned>(RowCount()))
      IndexOutOfRange();
    store_.Set(col, row, text);
    cellsChanged_ = true;
    if (!pending_) Changed();
  }

  int RowCount() const { return store_.RowCount(); }
  // New rows are empty; lowering drops the last rows and moves the current row and the
  // highlight up into the grid. The grid keeps its fixed rows and at least one more.
  void SetRowCount(int n) {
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

  // The current row: the one a click or the cursor keys make current; never a fixed row.
  int Row() const { return row_; }
  void SetRow(int row);         // also makes it the whole highlight and scrolls it into view
  TGridRect Selection() const;  // the highlighted rows, all columns

  std::vector<std::string> Rows(int row) const;
  // Assigns a whole row: cells[k] into column k; columns past cells.size() become empty.
  void SetRows(int row, const std::vector<std::string>& cells);
  // Appends one row per started group of ColCount lines of a split file (core::LineSplit), as
  // reading the lines one by one into new rows would; the parts are read at once on several
  // cores. False, with the grid unchanged, when that could not be done: the caller then reads
  // the lines one by one.
  bool AppendRows(const core::LineSplit& split);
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
  // Where a cell stands, in view or not, in viewport coordinates: a row above TopRow lies
  // behind the header, one below the last row in view past the viewport's end.
  QRect CellPlace(int col, int row) const;
  bool CellInView(int col, int row) const;
  // The row and the column under a viewport point, or -1.
  int RowAt(int y) const;
  int ColAt(int x) const;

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
  friend class GridAccessible;
  static constexpr int kDefaultRowHeight = 24;
  static constexpr int kDefaultColWidth = 64;

  [[noreturn]] static void IndexOutOfRange();
  void Resize(int n);
  void Changed();     // the store changed: tell the model and the view on the next turn
  void Flush();       // tell them now
  void FlushModel();  // the model and the scroll bars only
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
  int toldRows_ = 2;  // RowCount when assistive technologies last heard of the rows
  GridModel* model_;
};

}  // namespace ui
