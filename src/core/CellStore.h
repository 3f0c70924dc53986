#pragma once
// The cells of a string grid held in memory: a table of byte-string texts, RowCount rows of
// ColCount columns, compact enough for a million rows of a register.
//
// Per row a slot of ColCount 64-bit cell references into a byte arena of chunks that never
// move, plus the row index (row number -> slot), so that deleting and reordering rows moves
// indices, not bytes. Overwritten and dropped texts are garbage in the arena until it outgrows
// the live bytes; then the live texts are copied into fresh chunks.
//
// What a caller may rely on:
// - Texts are bytes of any length, kept exactly; new rows and new cells are empty. ColCount is
//   at least 1; SetColCount keeps the texts of the columns that remain.
// - Get reads an empty text outside the table. Set, EraseRow and the rows Permute names must lie
//   inside it: only Permute checks (std::invalid_argument, nothing moved).
// - A view from Get shows the cell's text until that cell is written, and its bytes stay where
//   they are until the next Set, EraseRow, SetColCount or lowering of the row count anywhere in
//   the store: these may reclaim garbage by moving the texts. Raising the row count, Permute and
//   AppendRows never move them. The text handed to Set may itself view a cell of this store.
// - EraseRow costs the row's cells plus min(row, RowCount() - row) moves of the row index (and
//   at times a reclaiming pass, below); Permute costs the permutation's length.
// - The arena stays within twice the live bytes and a few MiB: garbage is reclaimed once it
//   exceeds both the live bytes and 4 MiB, so the cost of reclaiming is paid for by the writes
//   that made the garbage.
// - One thread at a time; AppendRows runs its own threads and returns when they are done.
//
// The load's calls (a row appended, then each of its empty cells given its text) take inline
// paths: the slot is the next one of the slot table, the text is copied to the end of the last
// chunk; nothing to release, nothing to reclaim.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/BigArray.h"
#include "core/CopyBytes.h"

namespace core {

class LineSplit;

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

}  // namespace core
