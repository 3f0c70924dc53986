#include "core/CellStore.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/Parallel.h"
#include "core/TextFile.h"

namespace core {

namespace {
// Rows per part worth a thread of their own where the load fills the row table.
constexpr std::size_t kMinRowsPerPart = 1 << 16;
}  // namespace

CellStore::CellStore(int colCount) : colCount_(std::max(colCount, 1)) {}

void CellStore::ResetHead() {
  head_ = nullptr;
  headOffset_ = 0;
  headSize_ = tail_ = 0;
  arenaBytes_ = 0;
}

// The first chunk is small, the others kChunkSize (BigBlock's rule says where each comes from);
// every chunk starts at a multiple of kChunkSize in the arena's offsets.
void CellStore::NewChunk(std::size_t size) {
  if (chunks_.size() == kMaxChunks) throw std::bad_alloc();  // no offset left for it
  chunks_.emplace_back(size, Touch::InOrder);
  head_ = chunks_.back().data();
  MarkUnused(head_, size);
  headOffset_ = static_cast<std::uint64_t>(chunks_.size() - 1) << kChunkBits;
  headSize_ = size;
  tail_ = 0;
  arenaBytes_ += size;
}

std::string_view CellStore::BigView(std::uint64_t ref) const { return bigs_[Offset(ref)]; }

std::uint64_t CellStore::Store(std::string_view text) {
  const std::size_t n = text.size();
  if (n == 0) return 0;
  // What can fail comes first, so that a failure changes nothing.
  if (n > kBigText) {
    std::uint32_t big;
    if (!freeBigs_.empty()) {
      big = freeBigs_.back();
      bigs_[big].assign(text);
      freeBigs_.pop_back();
    } else {
      big = static_cast<std::uint32_t>(bigs_.size());
      bigs_.emplace_back(text);
    }
    live_ += n;
    used_ += n;
    return MakeBigRef(big);
  }
  if (tail_ + n > headSize_) {
    const std::size_t rest = headSize_ - tail_;
    NewChunk(chunks_.empty() ? kFirstChunkSize : kChunkSize);
    used_ += rest;  // the unused end of the last chunk is garbage
  }
  live_ += n;
  used_ += n;
  // The text may view a cell of this store: the chunks never move, so this copy is safe.
  MarkUsed(head_ + tail_, n);
  std::memcpy(head_ + tail_, text.data(), n);
  const std::uint64_t offset = headOffset_ + tail_;
  tail_ += n;
  return MakeCellRef(n, offset);
}

void CellStore::Release(std::uint64_t ref) {
  const std::uint64_t length = Length(ref);
  if (length == 0) return;
  if (length == kBigMark) {
    std::string& big = bigs_[Offset(ref)];
    live_ -= big.size();
    used_ -= big.size();
    std::string().swap(big);
    try {
      freeBigs_.push_back(static_cast<std::uint32_t>(Offset(ref)));
    } catch (const std::bad_alloc&) {
      // Its place is not used again: nothing else is lost.
    }
    return;
  }
  live_ -= length;
  MarkUnused(View(ref).data(), static_cast<std::size_t>(length));
}

std::size_t CellStore::LoadedBytes(std::uint64_t ref) const {
  std::size_t bytes = 0;
  for (int c = 0; c < colCount_; ++c) bytes += LineAt(LoadedRow(ref), c).size();
  return bytes;
}

void CellStore::SetSlowly(std::uint64_t& cell, std::string_view text) {
  const std::uint64_t old = cell;
  const std::uint64_t oldLength = Length(old);
  if (!text.empty() && oldLength != kBigMark && text.size() <= oldLength) {
    // Fits where the old text was: overwrite in place (memmove, as text may be that text).
    char* at = const_cast<char*>(View(old).data());
    std::memmove(at, text.data(), text.size());
    live_ -= oldLength - text.size();
    MarkUnused(at + text.size(), static_cast<std::size_t>(oldLength) - text.size());
    cell = MakeCellRef(text.size(), Offset(old));
  } else {
    const std::uint64_t fresh = Store(text);  // before the release: text may view the old one
    Release(old);
    cell = fresh;
  }
  MaybeCompact();
}

// Whole or not at all: a failure gives the slot and the texts stored so far back.
void CellStore::Detach(std::uint64_t& row) {
  freeSlots_.reserve(freeSlots_.size() + 1);  // room to give the slot back
  const std::uint32_t slot = NewSlot();
  std::uint64_t* const cells = Slot(slot);
  int c = 0;
  try {
    for (; c < colCount_; ++c) cells[c] = Store(LineAt(LoadedRow(row), c));
  } catch (...) {
    for (int k = 0; k < c; ++k) {
      Release(cells[k]);
      cells[k] = 0;
    }
    freeSlots_.push_back(slot);
    throw;
  }
  live_ -= LoadedBytes(row);  // the file's copy becomes garbage
  row = slot;
}

// The loaded file stays while the store does, so text may view this very row.
void CellStore::SetInLoaded(int col, int row, std::string_view text) {
  Detach(rows_[static_cast<std::size_t>(row)]);
  Set(col, row, text);
}

void CellStore::ClearSlot(std::uint32_t slot) {
  std::uint64_t* cells = Slot(slot);
  for (int c = 0; c < colCount_; ++c) {
    Release(cells[c]);
    cells[c] = 0;
  }
}

void CellStore::DropRow(std::uint64_t ref) {
  if (ref & kLoaded) {
    live_ -= LoadedBytes(ref);
    return;
  }
  ClearSlot(static_cast<std::uint32_t>(ref));
  freeSlots_.push_back(static_cast<std::uint32_t>(ref));
}

void CellStore::AddSlotBlock() {
  slots_.emplace_back(std::size_t{kSlotsPerBlock} * Cols() * sizeof(std::uint64_t), Touch::InOrder);
  slotCapacity_ += kSlotsPerBlock;
}

std::uint32_t CellStore::NewSlot() {
  if (!freeSlots_.empty()) {
    const std::uint32_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    return slot;  // released slots are kept empty
  }
  if (slotCount_ == slotCapacity_) AddSlotBlock();
  return slotCount_++;
}

// Whatever can fail (the row table's room, the slots, the free list's room) is had before the
// first row changes.
void CellStore::Resize(int n) {
  n = std::max(n, 0);
  const int old = RowCount();
  if (n > old) {
    const auto added = static_cast<std::size_t>(n - old);
    rows_.Reserve(static_cast<std::size_t>(n));
    while (freeSlots_.size() + (slotCapacity_ - slotCount_) < added) AddSlotBlock();
    for (int r = old; r < n; ++r) rows_.push_back(NewSlot());
    return;
  }
  freeSlots_.reserve(freeSlots_.size() + static_cast<std::size_t>(old - n));
  for (int r = n; r < old; ++r) DropRow(rows_[static_cast<std::size_t>(r)]);
  rows_.resize(static_cast<std::size_t>(n));
  MaybeCompact();
}

void CellStore::SetColCount(int n) {
  n = std::max(n, 1);
  if (n == colCount_) return;
  CellStore wider(n);
  wider.SetRowCount(RowCount());
  const int keep = std::min(n, colCount_);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < keep; ++c) wider.Set(c, r, Get(c, r));
  *this = std::move(wider);
}

void CellStore::EraseRow(int row) {
  assert(static_cast<unsigned>(row) < rows_.size());
  freeSlots_.reserve(freeSlots_.size() + 1);  // the one step that can fail, before any change
  DropRow(rows_[static_cast<std::size_t>(row)]);
  rows_.erase(static_cast<std::size_t>(row));
  MaybeCompact();
}

// On the cores: each part checks its share of the order and gathers those rows' references,
// then, once all are known good, writes them back. A row named twice is caught by whichever
// part names it second (each place is claimed once, atomically).
void CellStore::Permute(int first, const std::vector<int>& order) {
  const auto n = static_cast<int>(order.size());
  if (first < 0 || n > RowCount() - first)
    throw std::invalid_argument("PermuteRows: rows out of range");
  const std::size_t size = order.size();
  // Blocks of their own (mapped when big, so given back whole, leaving the heap as it was).
  const BigBlock seenBlock(size, Touch::Scattered);  // zero-filled
  const BigBlock movedBlock(size * sizeof(std::uint64_t), Touch::Scattered);
  auto* const seen = reinterpret_cast<std::uint8_t*>(seenBlock.data());
  auto* const moved = reinterpret_cast<std::uint64_t*>(movedBlock.data());
  const int parts = PartsFor(size, kMinRowsPerPart);
  std::atomic<bool> valid{true};
  constexpr std::size_t kAhead = 16;  // the order's rows are scattered: ask for them ahead
  RunParts(parts, [&](int k) {
    const std::size_t b = size * static_cast<std::size_t>(k) / static_cast<std::size_t>(parts);
    const std::size_t e = size * static_cast<std::size_t>(k + 1) / static_cast<std::size_t>(parts);
    for (std::size_t i = b; i < e; ++i) {
      if (i + kAhead < e) PrefetchRef(order[i + kAhead]);
      const int from = order[i];
      if (from < first || from >= first + n ||
          std::atomic_ref<std::uint8_t>(seen[static_cast<std::size_t>(from - first)])
              .exchange(1, std::memory_order_relaxed)) {
        valid.store(false, std::memory_order_relaxed);
        return;
      }
      moved[i] = rows_[static_cast<std::size_t>(from)];
    }
  });
  if (!valid) throw std::invalid_argument("PermuteRows: not a permutation");
  RunParts(parts, [&](int k) {
    const std::size_t b = size * static_cast<std::size_t>(k) / static_cast<std::size_t>(parts);
    const std::size_t e = size * static_cast<std::size_t>(k + 1) / static_cast<std::size_t>(parts);
    std::copy(moved + b, moved + e, rows_.begin() + first + static_cast<std::ptrdiff_t>(b));
  });
}

bool CellStore::AppendRows(const core::LineSplit& split) {
  const int parts = split.Parts();
  const std::size_t rows = split.Rows();
  if (parts == 0 || split.Group() != colCount_ || split.Failed()) return false;
  if (rows > static_cast<std::size_t>(std::numeric_limits<int>::max() - RowCount()) ||
      texts_.size() >= kMaxTexts ||
      split.Bytes() + LineSplit::Text::Padding(colCount_) > kPlaceMask)
    return false;
  const std::size_t oldRows = rows_.size();
  const std::shared_ptr<const LineSplit::Text>& text = split.SharedText();
  try {
    texts_.reserve(texts_.size() + 1);
    textData_.reserve(textData_.size() + 1);
    rows_.resize(oldRows + rows);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const std::size_t textIndex = texts_.size();
  texts_.push_back(text);
  textData_.push_back(text->data());
  std::uint64_t* const out = rows_.data() + oldRows;
  try {
    FillLoadedRows(split, out, textIndex);
  } catch (...) {
    rows_.resize(oldRows);
    texts_.pop_back();
    textData_.pop_back();
    return false;
  }
  loadedBytes_ += static_cast<std::size_t>(text->size) + LineSplit::Text::Padding(colCount_);
  used_ += static_cast<std::size_t>(text->size);
  loadedUsed_ += static_cast<std::size_t>(text->size);
  live_ += static_cast<std::size_t>(split.TextBytes());
  if (rows > 0)  // the bytes of a row on average over 64, and one more: 2 to 4 lines
    prefetchLines_ = static_cast<int>(std::clamp<std::uint64_t>(text->size / rows / 64 + 1, 2, 4));
  return true;
}

// Each part of the split fills the references of its rows; rows of a part are split again
// where a part is big, so that all the cores share the work.
void CellStore::FillLoadedRows(const LineSplit& split, std::uint64_t* out, std::size_t textIndex) {
  const std::size_t rows = split.Rows();
  const int pieces = PartsFor(rows, kMinRowsPerPart);
  RunParts(pieces, [&](int piece) {
    const std::size_t from =
        rows * static_cast<std::size_t>(piece) / static_cast<std::size_t>(pieces);
    const std::size_t to =
        rows * (static_cast<std::size_t>(piece) + 1) / static_cast<std::size_t>(pieces);
    int k = 0;
    while (split.FirstRow(k + 1) <= from) ++k;
    for (std::size_t r = from; r < to; ++r) {
      while (split.FirstRow(k + 1) <= r) ++k;
      out[r] = MakeLoadedRef(textIndex, split.RowStart(k, r));
    }
  });
}

void CellStore::WriteRows(int first, TextFile& file) const {
  const std::size_t n = rows_.size();
  for (std::size_t r = static_cast<std::size_t>(std::max(first, 0)); r < n;) {
    const std::uint64_t ref = rows_[r];
    if (ref & kLoaded) {
      const LineSplit::Text& text = *texts_[TextIndex(ref)];
      const char* const from = LoadedRow(ref);
      const char* end = LoadedEnd(from);
      const char* const fileEnd = text.data() + text.size;
      if (text.crlf && end <= fileEnd) {
        // The rows that follow this one in the file, and here too, go out with it: handed over
        // a piece at a time as they are found, so that the file is written while the rest of
        // the run is looked at, and each piece's bytes are still in the cache for the write.
        constexpr std::size_t kPiece = std::size_t{8} << 20;
        const char* start = from;
        std::size_t next = r + 1;
        while (next < n && rows_[next] == MakeLoadedRef(TextIndex(ref), static_cast<std::uint64_t>(
                                                                            end - text.data()))) {
          const char* const after = LoadedEnd(end);
          if (after > fileEnd) break;
          end = after;
          ++next;
          if (static_cast<std::size_t>(end - start) >= kPiece) {
            file.WriteBytes({start, static_cast<std::size_t>(end - start)});
            start = end;
          }
        }
        file.WriteBytes({start, static_cast<std::size_t>(end - start)});
        r = next;
        continue;
      }
    }
    for (int c = 0; c < colCount_; ++c) file.WriteLn(Get(c, static_cast<int>(r)));
    ++r;
  }
}

// The loaded rows' texts into one fresh block, in table order, and the old files given back.
// A row whose lines run into a file's padding (the short last row) gets a slot instead, first.
// All that can fail comes before the first row refers to the fresh block.
void CellStore::CompactLoaded() {
  for (std::uint64_t& ref : rows_)
    if ((ref & kLoaded) && LoadedEnd(LoadedRow(ref)) > FileEnd(ref)) Detach(ref);
  std::size_t bytes = 0;
  bool crlf = true;
  for (const std::uint64_t ref : rows_) {
    if (!(ref & kLoaded)) continue;
    const char* const from = LoadedRow(ref);
    bytes += static_cast<std::size_t>(LoadedEnd(from) - from);
    crlf = crlf && texts_[TextIndex(ref)]->crlf;
  }
  auto fresh = std::make_shared<LineSplit::Text>();
  fresh->block = BigBlock(bytes + LineSplit::Text::Padding(colCount_), Touch::InOrder);
  fresh->size = bytes;
  fresh->crlf = crlf;
  char* const data = fresh->block.data();
  std::memset(data + bytes, '\n', static_cast<std::size_t>(colCount_));
  std::size_t at = 0;
  for (std::uint64_t& ref : rows_) {
    if (!(ref & kLoaded)) continue;
    const char* const from = LoadedRow(ref);
    const auto length = static_cast<std::size_t>(LoadedEnd(from) - from);
    std::memcpy(data + at, from, length);
    ref = MakeLoadedRef(0, at);  // the only file from here on
    at += length;
  }
  // Shrinking vectors that held one file at least: nothing here can fail.
  texts_.clear();
  textData_.clear();
  loadedBytes_ = 0;
  used_ = used_ - loadedUsed_ + bytes;
  loadedUsed_ = bytes;
  if (bytes > 0) {
    loadedBytes_ = bytes + LineSplit::Text::Padding(colCount_);
    textData_.push_back(fresh->data());
    texts_.push_back(std::move(fresh));
  }
}

// The slots' texts into fresh chunks, packed as Store packs them. The places are counted first
// and the chunks made at once, which is all that can fail; the copy then cannot.
void CellStore::CompactChunks() {
  struct Packing {
    std::size_t chunks = 0, size = 0, tail = 0;
    std::size_t taken = 0;   // bytes, the unused ends of full chunks included
    std::size_t stored = 0;  // the texts' bytes
    std::uint64_t Place(std::size_t n) {
      if (chunks == 0 || tail + n > size) {
        taken += size - tail;
        size = chunks == 0 ? kFirstChunkSize : kChunkSize;
        ++chunks;
        tail = 0;
      }
      const std::uint64_t offset = (std::uint64_t{chunks} - 1) << kChunkBits | tail;
      tail += n;
      taken += n;
      stored += n;
      return offset;
    }
  };
  const auto forEachText = [this](const auto& body) {
    for (const std::uint64_t ref : rows_) {
      if (ref & kLoaded) continue;
      std::uint64_t* const cells = Slot(static_cast<std::uint32_t>(ref));
      for (int c = 0; c < colCount_; ++c) {
        const std::uint64_t length = Length(cells[c]);
        if (length != 0 && length != kBigMark) body(cells[c], static_cast<std::size_t>(length));
      }
    }
  };
  Packing count;
  forEachText([&](std::uint64_t, std::size_t n) { count.Place(n); });
  if (count.chunks > kMaxChunks) throw std::bad_alloc();
  std::vector<BigBlock> fresh;
  fresh.reserve(count.chunks);
  std::size_t arenaBytes = 0;
  for (std::size_t k = 0; k < count.chunks; ++k) {
    const std::size_t size = k == 0 ? kFirstChunkSize : kChunkSize;
    MarkUnused(fresh.emplace_back(size, Touch::InOrder).data(), size);
    arenaBytes += size;
  }
  Packing put;
  forEachText([&](std::uint64_t& cell, std::size_t n) {
    const std::uint64_t offset = put.Place(n);
    char* const to = fresh[offset >> kChunkBits].data() + (offset & (kChunkSize - 1));
    MarkUsed(to, n);
    std::memcpy(to, View(cell).data(), n);
    cell = MakeCellRef(n, offset);
  });
  chunks_ = std::move(fresh);  // the old chunks given back
  ResetHead();
  if (put.chunks > 0) {
    head_ = chunks_.back().data();
    headOffset_ = static_cast<std::uint64_t>(put.chunks - 1) << kChunkBits;
    headSize_ = put.size;
    tail_ = put.tail;
  }
  arenaBytes_ = arenaBytes;
  std::size_t liveBig = 0;
  for (const auto& big : bigs_) liveBig += big.size();
  std::size_t liveLoaded = 0;
  for (const std::uint64_t ref : rows_)
    if (ref & kLoaded) liveLoaded += LoadedBytes(ref);
  used_ = liveBig + put.taken + loadedUsed_;
  live_ = liveBig + liveLoaded + put.stored;
}

// Reclaims only when the garbage outgrows the live bytes and is worth a pass at all: the cost
// of a pass is then paid for by the writes that made the garbage. Best-effort: a pass that
// cannot have its memory leaves the texts where they are, and is tried again once as much
// garbage again has come, not at every write.
void CellStore::MaybeCompact() noexcept {
  const std::size_t garbage = used_ - live_;
  if (garbage <= live_ || garbage < compactFloor_) return;
  bool done = true;
  try {
    CompactChunks();
  } catch (const std::bad_alloc&) {
    done = false;
  }
  try {
    if (!texts_.empty()) CompactLoaded();
  } catch (const std::bad_alloc&) {
    done = false;
  }
  compactFloor_ = done ? kCompactFloor : (used_ - live_) + std::max(live_, kCompactFloor);
}

}  // namespace core
