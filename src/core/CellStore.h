#pragma once
// The cells of a string grid held in memory: a table of byte-string texts, RowCount rows of
// ColCount columns, compact enough for ten million rows of a register.
//
// One 64-bit reference per row, in the row table: either to the row's lines in a file read
// whole (LineSplit::Text: a loaded row's texts are the file's own bytes, each ended by its line
// break, so a cell costs no byte of its own), or to a slot of ColCount 64-bit cell references
// into a byte arena of chunks that never move, where the texts set later go (edits, added rows,
// the spacer row). A loaded row takes a slot the first time one of its cells is written.
// Deleting and reordering rows moves references, not bytes. Overwritten and dropped texts are
// garbage until it outgrows the live bytes; then the live texts are copied afresh: the slots'
// into fresh chunks, the loaded rows' into a fresh block in table order.
//
// What a caller may rely on:
// - Texts are bytes of any length, kept exactly; new rows and new cells are empty. ColCount is
//   at least 1; SetColCount keeps the texts of the columns that remain.
// - Get reads an empty text outside the table. Set, EraseRow and the rows Permute names must lie
//   inside it: only Permute checks (std::invalid_argument, nothing moved).
// - A view from Get shows the cell's text until that cell is written, and its bytes stay where
//   they are until the next Set, EraseRow, SetColCount or lowering of the row count anywhere in
//   the store: these may reclaim garbage by moving the texts. Raising the row count, Permute,
//   AppendRows and WriteRows never move them. The text handed to Set may itself view a cell of
//   this store.
// - EraseRow costs the row's cells plus min(row, RowCount() - row) moves of the row table (and
//   at times a reclaiming pass, below); Permute costs the permutation's length.
// - The arena (ArenaBytes: chunks and loaded files) stays within twice the live bytes and a few
//   MiB: garbage is reclaimed once it exceeds both the live bytes and 4 MiB, so the cost of
//   reclaiming is paid for by the writes that made the garbage. Reclaiming is best-effort: a
//   pass that cannot have its memory leaves every text where it was (and the arena bigger) and
//   is tried again once as much garbage again has come; it never fails the call that ran it.
// - When memory runs out (std::bad_alloc): Set, SetRowCount, SetColCount, EraseRow and Permute
//   leave the store exactly as it was (the strong guarantee); AppendRows answers false with
//   the store as it was; WriteRows changes nothing in the store. No row ever refers to memory
//   that was given back.
// - Get may be called from several threads at once while nothing changes the store (the sort
//   reads its keys so); everything else one thread at a time. AppendRows fills the row table
//   on the shared threads (core::RunParts) and returns when they are done.
// - A moved-from store may only be assigned to or destroyed.
//
// The load's calls (a row appended, then each of its empty cells given its text) take inline
// paths: the slot is the next one of the slot table, the text is copied to the end of the last
// chunk; nothing to release, nothing to reclaim.
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/BigArray.h"
#include "core/BigBlocks.h"
#include "core/ByteMask.h"
#include "core/CopyBytes.h"
#include "core/LineSplit.h"
#include "core/MemoryMarks.h"

namespace core {

class TextFile;

class CellStore {
 public:
  explicit CellStore(int colCount);
  CellStore(CellStore&&) noexcept = default;
  CellStore& operator=(CellStore&&) noexcept = default;
  ~CellStore() = default;

  int RowCount() const { return static_cast<int>(rows_.size()); }
  int ColCount() const { return colCount_; }
  void SetRowCount(int n) {
    if (n == RowCount() + 1 && freeSlots_.empty() && slotCount_ < slotCapacity_) {
      rows_.push_back(slotCount_++);  // the slot table's unused slots are empty
      return;
    }
    Resize(n);
  }
  void SetColCount(int n);

  std::string_view Get(int col, int row) const {
    if (static_cast<unsigned>(row) >= rows_.size() ||
        static_cast<unsigned>(col) >= static_cast<unsigned>(colCount_))
      return {};
    const std::uint64_t ref = rows_[static_cast<std::size_t>(row)];
    if (ref & kLoaded) return LineAt(LoadedRow(ref), col);
    return View(Slot(static_cast<std::uint32_t>(ref))[col]);
  }
  // Asks the processor to fetch a loaded row's lines, for a caller that reads many rows in
  // order, whose lines lie scattered once a sort has moved them (nothing for other rows): as
  // many cache lines as the loaded rows take on average, and one more.
  // Asks for the row's reference, which Prefetch reads: for a caller that reads rows in an
  // order of its own (a sort's tied rows), some rows before it asks Prefetch.
  void PrefetchRef(int row) const {
    if (static_cast<unsigned>(row) < rows_.size())
      __builtin_prefetch(rows_.data() + static_cast<std::size_t>(row));
  }
  void Prefetch(int row) const {
    if (static_cast<unsigned>(row) >= rows_.size()) return;
    const std::uint64_t ref = rows_[static_cast<std::size_t>(row)];
    if (!(ref & kLoaded)) return;
    const char* const p = LoadedRow(ref);
    for (int k = 0; k < prefetchLines_; ++k) __builtin_prefetch(p + 64 * k);
  }
  void Set(int col, int row, std::string_view text) {
    assert(static_cast<unsigned>(row) < rows_.size() &&
           static_cast<unsigned>(col) < static_cast<unsigned>(colCount_));
    const std::uint64_t ref = rows_[static_cast<std::size_t>(row)];
    if (ref & kLoaded) return SetInLoaded(col, row, text);
    std::uint64_t& cell = Slot(static_cast<std::uint32_t>(ref))[col];
    const std::size_t n = text.size();
    if (cell == 0 && n - 1 < kBigText && n <= headSize_ - tail_) {  // n - 1: 0 goes the long way
      MarkUsed(head_ + tail_, n);
      core::CopyBytes(head_ + tail_, text.data(), n);
      cell = MakeCellRef(n, headOffset_ + tail_);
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
  // count): the rows refer to the split's bytes, which the store keeps. False, with the store
  // as it was, when the split is refused (Failed) or memory ran out.
  bool AppendRows(const core::LineSplit& split);
  // Writes the rows from first on, each cell as a line (TextFile::WriteLn). Rows loaded from a
  // file in the normal form (CR LF after every line) that still follow one another as they did
  // there go out as the file's own bytes, many rows at a time (TextFile::WriteBytes), each
  // piece handed over as soon as it is found, so that the file is written while the rest is.
  void WriteRows(int first, TextFile& file) const;

  // Bookkeeping, for tests and the benchmarks.
  std::size_t LiveBytes() const { return live_; }
  std::size_t ArenaBytes() const { return arenaBytes_ + loadedBytes_; }

 private:
  static constexpr std::size_t kChunkBits = 21;
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;  // 2 MiB
  static constexpr std::size_t kFirstChunkSize = 64 * 1024;  // a small grid stays small
  static constexpr std::size_t kBigText = 64 * 1024;  // longer texts get a block of their own
  static constexpr std::size_t kCompactFloor = std::size_t{4} << 20;  // garbage worth a pass
  static constexpr unsigned kSlotBits = 18;
  static constexpr std::uint32_t kSlotsPerBlock = std::uint32_t{1} << kSlotBits;

  // A cell reference: the text's length in the top kLengthBits and its arena offset (chunk,
  // position) in the low kOffsetBits; or the length kBigMark with the index of its block in
  // bigs_. 0 is the empty text.
  static constexpr unsigned kOffsetBits = 40;
  static constexpr unsigned kLengthBits = 64 - kOffsetBits;
  static constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
  static constexpr std::uint64_t kBigMark = (std::uint64_t{1} << kLengthBits) - 1;
  static constexpr std::size_t kMaxChunks = std::size_t{1} << (kOffsetBits - kChunkBits);
  static_assert(kBigText < kBigMark, "an arena text's length is never the big mark");
  static_assert(kFirstChunkSize <= kChunkSize && kChunkBits < kOffsetBits);
  static std::uint64_t MakeCellRef(std::size_t length, std::uint64_t offset) {
    assert(length > 0 && length <= kBigText && offset <= kOffsetMask);
    return std::uint64_t{length} << kOffsetBits | offset;
  }
  static std::uint64_t MakeBigRef(std::uint32_t big) { return kBigMark << kOffsetBits | big; }
  static std::uint64_t Length(std::uint64_t ref) { return ref >> kOffsetBits; }
  static std::uint64_t Offset(std::uint64_t ref) { return ref & kOffsetMask; }

  // A row reference: a slot number (32 bits), or kLoaded with the index of a loaded file
  // (texts_) in the kTextBits from bit kTextShift and the place of the row's first line in it
  // in the bits below.
  static constexpr std::uint64_t kLoaded = std::uint64_t{1} << 63;
  static constexpr unsigned kTextShift = 48;
  static constexpr unsigned kTextBits = 63 - kTextShift;
  static constexpr std::uint64_t kPlaceMask = (std::uint64_t{1} << kTextShift) - 1;
  static constexpr std::size_t kMaxTexts = std::size_t{1} << kTextBits;
  static_assert(kTextShift >= 32, "a slot number never reaches the loaded file's index");
  static std::uint64_t MakeLoadedRef(std::size_t text, std::uint64_t place) {
    assert(text < kMaxTexts && place <= kPlaceMask);
    return kLoaded | std::uint64_t{text} << kTextShift | place;
  }
  static std::size_t TextIndex(std::uint64_t ref) {
    return static_cast<std::size_t>((ref & ~kLoaded) >> kTextShift);
  }
  static std::uint64_t Place(std::uint64_t ref) { return ref & kPlaceMask; }

  std::size_t Cols() const { return static_cast<std::size_t>(colCount_); }
  std::uint64_t* Slot(std::uint32_t slot) const {
    return reinterpret_cast<std::uint64_t*>(slots_[slot >> kSlotBits].data()) +
           (slot & (kSlotsPerBlock - 1)) * Cols();
  }
  std::string_view View(std::uint64_t ref) const {
    const std::uint64_t length = Length(ref);
    if (length - 1 >= kBigMark - 1) return length == 0 ? std::string_view() : BigView(ref);
    const std::uint64_t offset = Offset(ref);
    return {chunks_[offset >> kChunkBits].data() + (offset & (kChunkSize - 1)),
            static_cast<std::size_t>(length)};
  }
  const char* LoadedRow(std::uint64_t ref) const { return textData_[TextIndex(ref)] + Place(ref); }
  // Line skip of the lines from p, without its line break: the loaded files' padding ends the
  // search (LineSplit::Text), and their CR bytes are all the first halves of CR LF.
  static std::string_view LineAt(const char* p, int skip) {
    const char* q = p;
    const char* start = p;
    std::uint64_t bits = ByteMask<'\n'>(q);
    for (; skip > 0; --skip) {
      while (bits == 0) bits = ByteMask<'\n'>(q += 64);
      start = q + std::countr_zero(bits) + 1;
      bits &= bits - 1;
    }
    while (bits == 0) bits = ByteMask<'\n'>(q += 64);
    const char* const end = q + std::countr_zero(bits);
    const auto n = static_cast<std::size_t>(end - start);
    return {start, n > 0 && end[-1] == '\r' ? n - 1 : n};
  }
  // The end of the file a loaded row refers to (its padding follows).
  const char* FileEnd(std::uint64_t ref) const {
    const LineSplit::Text& text = *texts_[TextIndex(ref)];
    return text.data() + text.size;
  }
  // The byte after a loaded row's last line break.
  const char* LoadedEnd(const char* row) const {
    const std::string_view last = LineAt(row, colCount_ - 1);
    const char* end = last.data() + last.size();
    return end + (*end == '\r' ? 2 : 1);
  }
  std::size_t LoadedBytes(std::uint64_t ref) const;  // the texts of a loaded row
  std::string_view BigView(std::uint64_t ref) const;
  void SetSlowly(std::uint64_t& cell, std::string_view text);
  void SetInLoaded(int col, int row, std::string_view text);
  void Detach(std::uint64_t& row);  // a loaded row into a slot of its own
  void Resize(int n);
  void DropRow(std::uint64_t ref);             // its slot free, its texts garbage
  std::uint64_t Store(std::string_view text);  // copies text; moves no existing byte
  void Release(std::uint64_t ref);             // the text becomes garbage
  void NewChunk(std::size_t size);
  void ResetHead();
  void ClearSlot(std::uint32_t slot);
  void AddSlotBlock();
  std::uint32_t NewSlot();
  void FillLoadedRows(const LineSplit& split, std::uint64_t* out, std::size_t textIndex);
  void MaybeCompact() noexcept;
  void CompactChunks();
  void CompactLoaded();

  int colCount_;
  BigArray<std::uint64_t> rows_;  // row number -> row reference
  std::vector<std::uint32_t> freeSlots_;
  // Slots in blocks of kSlotsPerBlock that never move (a whole number of huge pages for any
  // column count); slot s has its cells at (s % kSlotsPerBlock) * colCount_ in block s / that.
  std::vector<BigBlock> slots_;
  std::uint32_t slotCount_ = 0;     // slots handed out; those past it are empty
  std::uint32_t slotCapacity_ = 0;  // slots in the blocks
  std::vector<BigBlock> chunks_;    // the arena: a small first chunk, then kChunkSize each
  char* head_ = nullptr;            // the last chunk, where texts are appended
  std::uint64_t headOffset_ = 0;    // its first byte as an arena offset
  std::size_t headSize_ = 0;
  std::size_t tail_ = 0;  // free position in it
  std::size_t arenaBytes_ = 0;
  std::vector<std::string> bigs_;
  std::vector<std::uint32_t> freeBigs_;
  // The files the loaded rows refer to, and their bytes' first places.
  std::vector<std::shared_ptr<const LineSplit::Text>> texts_;
  std::vector<const char*> textData_;
  std::size_t loadedBytes_ = 0;               // their blocks' sizes
  std::size_t loadedUsed_ = 0;                // their files' bytes, live or not (a part of used_)
  std::size_t live_ = 0;                      // bytes of the texts that rows hold
  std::size_t used_ = 0;                      // bytes taken in the arena and the files, live or not
  std::size_t compactFloor_ = kCompactFloor;  // garbage worth a reclaiming pass
  int prefetchLines_ = 2;                     // cache lines Prefetch asks for
};

}  // namespace core
