#include "core/CellStore.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/BigBlocks.h"
#include "core/Parallel.h"
#include "core/TextFile.h"

namespace core {

CellStore::CellStore(int colCount) : colCount_(std::max(colCount, 1)) {}

CellStore::CellStore(CellStore&& other) noexcept
    : colCount_(other.colCount_),
      index_(std::move(other.index_)),
      freeSlots_(std::move(other.freeSlots_)),
      slots_(std::move(other.slots_)),
      slotCount_(std::exchange(other.slotCount_, 0)),
      slotCapacity_(std::exchange(other.slotCapacity_, 0)),
      chunks_(std::move(other.chunks_)),
      head_(std::exchange(other.head_, nullptr)),
      headOffset_(std::exchange(other.headOffset_, 0)),
      headSize_(std::exchange(other.headSize_, 0)),
      tail_(std::exchange(other.tail_, 0)),
      arenaBytes_(std::exchange(other.arenaBytes_, 0)),
      bigs_(std::move(other.bigs_)),
      freeBigs_(std::move(other.freeBigs_)),
      live_(std::exchange(other.live_, 0)),
      used_(std::exchange(other.used_, 0)) {
  other.chunks_.clear();
  other.slots_.clear();
}

CellStore& CellStore::operator=(CellStore&& other) noexcept {
  if (this != &other) {
    FreeChunkList(chunks_);
    FreeSlotBlocks();
    colCount_ = other.colCount_;
    index_ = std::move(other.index_);
    freeSlots_ = std::move(other.freeSlots_);
    slots_ = std::move(other.slots_);
    other.slots_.clear();
    slotCount_ = std::exchange(other.slotCount_, 0);
    slotCapacity_ = std::exchange(other.slotCapacity_, 0);
    chunks_ = std::move(other.chunks_);
    other.chunks_.clear();
    head_ = std::exchange(other.head_, nullptr);
    headOffset_ = std::exchange(other.headOffset_, 0);
    headSize_ = std::exchange(other.headSize_, 0);
    tail_ = std::exchange(other.tail_, 0);
    arenaBytes_ = std::exchange(other.arenaBytes_, 0);
    bigs_ = std::move(other.bigs_);
    freeBigs_ = std::move(other.freeBigs_);
    live_ = std::exchange(other.live_, 0);
    used_ = std::exchange(other.used_, 0);
  }
  return *this;
}

CellStore::~CellStore() {
  FreeChunkList(chunks_);
  FreeSlotBlocks();
}

void CellStore::FreeSlotBlocks() noexcept {
  for (std::uint64_t* block : slots_)
    core::FreeBigBlock(block, std::size_t{kSlotsPerBlock} * Cols() * sizeof(std::uint64_t));
  slots_.clear();
}

void CellStore::FreeChunkList(std::vector<Chunk>& chunks) noexcept {
  for (const Chunk& chunk : chunks) {
    if (chunk.size == kChunkSize)
      core::FreeBigBlock(chunk.data, chunk.size);
    else
      delete[] chunk.data;
  }
  chunks.clear();
}

void CellStore::ResetHead() {
  head_ = nullptr;
  headOffset_ = 0;
  headSize_ = tail_ = 0;
  arenaBytes_ = 0;
}

// The first chunk is small, the others whole huge pages; every chunk starts at a multiple of
// kChunkSize in the arena's offsets.
void CellStore::NewChunk(std::size_t size) {
  char* data =
      size == kChunkSize ? static_cast<char*>(core::AllocateBigBlock(size)) : new char[size];
  chunks_.push_back({data, size});
  head_ = data;
  headOffset_ = static_cast<std::uint64_t>(chunks_.size() - 1) << kChunkBits;
  headSize_ = size;
  tail_ = 0;
  arenaBytes_ += size;
}

std::string_view CellStore::BigView(std::uint64_t ref) const { return bigs_[ref & kOffsetMask]; }

std::uint64_t CellStore::Store(std::string_view text) {
  const std::size_t n = text.size();
  if (n == 0) return 0;
  live_ += n;
  used_ += n;
  if (n > kBigText) {
    std::uint32_t big;
    if (!freeBigs_.empty()) {
      big = freeBigs_.back();
      freeBigs_.pop_back();
      bigs_[big].assign(text);
    } else {
      big = static_cast<std::uint32_t>(bigs_.size());
      bigs_.emplace_back(text);
    }
    return (kBigMark << 40) | big;
  }
  if (tail_ + n > headSize_) {
    used_ += headSize_ - tail_;  // the unused end of a chunk is garbage
    NewChunk(chunks_.empty() ? kFirstChunkSize : kChunkSize);
  }
  // The text may view a cell of this store: the chunks never move, so this copy is safe.
  std::memcpy(head_ + tail_, text.data(), n);
  const std::uint64_t offset = headOffset_ + tail_;
  tail_ += n;
  return (std::uint64_t{n} << 40) | offset;
}

void CellStore::Release(std::uint64_t ref) {
  const std::uint64_t length = Length(ref);
  if (length == 0) return;
  if (length == kBigMark) {
    std::string& big = bigs_[ref & kOffsetMask];
    live_ -= big.size();
    used_ -= big.size();
    std::string().swap(big);
    freeBigs_.push_back(static_cast<std::uint32_t>(ref & kOffsetMask));
    return;
  }
  live_ -= length;
}

void CellStore::SetSlowly(std::uint64_t& cell, std::string_view text) {
  const std::uint64_t old = cell;
  const std::uint64_t oldLength = Length(old);
  if (!text.empty() && oldLength != kBigMark && text.size() <= oldLength) {
    // Fits where the old text was: overwrite in place (memmove, as text may be that text).
    char* at = const_cast<char*>(View(old).data());
    std::memmove(at, text.data(), text.size());
    live_ -= oldLength - text.size();
    cell = (std::uint64_t{text.size()} << 40) | (old & kOffsetMask);
  } else {
    const std::uint64_t fresh = Store(text);  // before the release: text may view the old one
    Release(old);
    cell = fresh;
  }
  MaybeCompact();
}

void CellStore::ClearSlot(std::uint32_t slot) {
  std::uint64_t* cells = Slot(slot);
  for (int c = 0; c < colCount_; ++c) {
    Release(cells[c]);
    cells[c] = 0;
  }
}

std::uint32_t CellStore::NewSlot() {
  if (!freeSlots_.empty()) {
    const std::uint32_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    return slot;  // released slots are kept empty
  }
  if (slotCount_ == slotCapacity_) {
    slots_.push_back(static_cast<std::uint64_t*>(
        core::AllocateBigBlock(std::size_t{kSlotsPerBlock} * Cols() * sizeof(std::uint64_t))));
    slotCapacity_ += kSlotsPerBlock;
  }
  return slotCount_++;
}

void CellStore::Resize(int n) {
  n = std::max(n, 0);
  const int old = RowCount();
  if (n > old) {
    index_.Reserve(static_cast<std::size_t>(n));
    for (int r = old; r < n; ++r) index_.push_back(NewSlot());
    return;
  }
  for (int r = n; r < old; ++r) {
    ClearSlot(index_[static_cast<std::size_t>(r)]);
    freeSlots_.push_back(index_[static_cast<std::size_t>(r)]);
  }
  index_.resize(static_cast<std::size_t>(n));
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
  const std::uint32_t slot = index_[row];
  ClearSlot(slot);
  freeSlots_.push_back(slot);
  index_.erase(static_cast<std::size_t>(row));
  MaybeCompact();
}

void CellStore::Permute(int first, const std::vector<int>& order) {
  const auto n = static_cast<int>(order.size());
  if (first < 0 || n > RowCount() - first)
    throw std::invalid_argument("PermuteRows: rows out of range");
  std::vector<bool> seen(order.size());
  std::vector<std::uint32_t> moved(order.size());
  for (int k = 0; k < n; ++k) {
    const int from = order[k];
    if (from < first || from >= first + n || seen[from - first])
      throw std::invalid_argument("PermuteRows: not a permutation");
    seen[from - first] = true;
    moved[k] = index_[from];
  }
  std::copy(moved.begin(), moved.end(), index_.begin() + first);
}

bool CellStore::AppendRows(const core::LineSplit& split) {
  const int parts = split.Parts();
  const std::size_t rows = split.Rows();
  // New slots are taken in order from the slot table, so none may be waiting for reuse.
  if (parts == 0 || split.Group() != colCount_ || !freeSlots_.empty()) return false;
  if (rows > static_cast<std::size_t>(std::numeric_limits<int>::max() - RowCount()) ||
      rows > std::numeric_limits<std::uint32_t>::max() - slotCount_)
    return false;
  const std::size_t oldRows = index_.size();
  const std::uint32_t firstSlot = slotCount_;
  const std::size_t firstChunk = chunks_.size();
  // Each part fills chunks of its own, taking their numbers from one counter; a chunk is left
  // for the next only when a text of at most kBigText bytes does not fit, so this many
  // numbers are enough for texts that together are at most the file's size.
  const std::size_t maxChunks = split.Bytes() / (kChunkSize - kBigText) + parts + 1;
  std::atomic<std::size_t> nextChunk{firstChunk};
  std::atomic<bool> failed{false};
  std::vector<std::size_t> partBytes(static_cast<std::size_t>(parts), 0);
  try {
    while (slotCapacity_ - slotCount_ < rows) {
      slots_.push_back(static_cast<std::uint64_t*>(
          core::AllocateBigBlock(std::size_t{kSlotsPerBlock} * Cols() * sizeof(std::uint64_t))));
      slotCapacity_ += kSlotsPerBlock;
    }
    index_.resize(oldRows + rows);
    chunks_.resize(firstChunk + maxChunks, Chunk{nullptr, 0});
    core::RunParts(parts, [&](int part) {
      core::LineSplit::Reader reader(split, part);
      char* head = nullptr;
      std::uint64_t headOffset = 0;
      std::size_t tail = kChunkSize;
      std::size_t bytes = 0;
      std::string_view line;
      for (std::size_t r = split.FirstRow(part); r < split.FirstRow(part + 1); ++r) {
        if (failed.load(std::memory_order_relaxed)) return;
        const auto slot = static_cast<std::uint32_t>(firstSlot + r);
        index_[oldRows + r] = slot;
        std::uint64_t* const cells = Slot(slot);
        for (int c = 0; c < colCount_; ++c) {
          if (!reader.Next(line)) {  // past the end of the file the cells stay empty
            if (reader.Failed()) failed = true;
            break;
          }
          const std::size_t n = line.size();
          if (n == 0) continue;
          if (n > kBigText) {  // never, as the split has no longer lines
            failed = true;
            return;
          }
          if (tail + n > kChunkSize) {
            const std::size_t k = nextChunk.fetch_add(1);
            if (k >= chunks_.size()) {
              failed = true;
              return;
            }
            head = static_cast<char*>(core::AllocateBigBlock(kChunkSize));
            chunks_[k] = {head, kChunkSize};
            headOffset = static_cast<std::uint64_t>(k) << kChunkBits;
            tail = 0;
          }
          core::CopyBytes(head + tail, line.data(), n);
          cells[c] = (std::uint64_t{n} << 40) | (headOffset + tail);
          tail += n;
          bytes += n;
        }
      }
      partBytes[static_cast<std::size_t>(part)] = bytes;
    });
  } catch (...) {
    failed = true;  // memory ran out: the rows are read one by one instead, or fail there
  }
  const std::size_t usedChunks = std::min(nextChunk.load(), chunks_.size());
  if (failed) {
    // Back as it was: the new slots empty again, the new chunks given back.
    for (std::size_t r = 0; r < index_.size() - oldRows && firstSlot + r < slotCapacity_; ++r)
      std::memset(Slot(static_cast<std::uint32_t>(firstSlot + r)), 0,
                  Cols() * sizeof(std::uint64_t));
    std::vector<Chunk> added(chunks_.begin() + static_cast<std::ptrdiff_t>(firstChunk),
                             chunks_.begin() + static_cast<std::ptrdiff_t>(usedChunks));
    chunks_.resize(firstChunk);
    for (const Chunk& chunk : added)
      if (chunk.data) core::FreeBigBlock(chunk.data, chunk.size);
    index_.resize(oldRows);
    return false;
  }
  chunks_.resize(usedChunks);
  slotCount_ += static_cast<std::uint32_t>(rows);
  // The texts appended from here on go to a chunk of their own; what is left of the last
  // one, and of each part's last chunk, is garbage.
  used_ += headSize_ - tail_;
  head_ = nullptr;
  headOffset_ = 0;
  headSize_ = tail_ = 0;
  const std::size_t added = (usedChunks - firstChunk) * kChunkSize;
  arenaBytes_ += added;
  used_ += added;
  for (const std::size_t bytes : partBytes) live_ += bytes;
  return true;
}

void CellStore::MaybeCompact() {
  // Reclaim only when the garbage outgrows the live bytes, and is worth a pass at all: the cost
  // of a compaction is then paid for by the writes that made the garbage.
  const std::size_t garbage = used_ - live_;
  if (garbage <= live_ || garbage < kCompactFloor) return;
  std::vector<Chunk> old;
  old.swap(chunks_);
  ResetHead();
  std::size_t liveBig = 0;
  for (const auto& big : bigs_) liveBig += big.size();
  live_ = liveBig;
  used_ = liveBig;
  for (const std::uint32_t slot : index_) {
    std::uint64_t* cells = Slot(slot);
    for (int c = 0; c < colCount_; ++c) {
      const std::uint64_t length = Length(cells[c]);
      if (length == 0 || length == kBigMark) continue;
      const std::uint64_t offset = cells[c] & kOffsetMask;
      cells[c] = Store({old[offset >> kChunkBits].data + (offset & (kChunkSize - 1)),
                        static_cast<std::size_t>(length)});
    }
  }
  FreeChunkList(old);
}

}  // namespace core
