#pragma once
// Memory for the store's tables and texts (core/CellStore.h, BigArray.h, LineSplit.h): one
// owning type, BigBlock, and one rule for where its bytes come from. A block of less than
// kBigBlockBytes comes from the heap, so that a small grid stays small; a bigger one is mapped
// in whole huge pages. Either way a block comes zero-filled.
//
// Its pages follow how it is touched (Touch). A block read at random (the row table, which a
// sort reads in the order of the rows it moves) asks the system for huge pages: one entry of the
// address cache then covers 2 MiB, not 4 KiB. A block filled from its start to its end (the
// file's bytes as they are read, the texts appended to the arena) keeps the small pages: it
// misses the address cache seldom anyway, the system clears each page only as it is first
// written, and the clearing of a huge page is the slow one on a virtual machine whose balloon
// has handed freed memory back to the host after a quiet spell (several times slower there).
#include <cstddef>
#include <utility>

namespace core {

inline constexpr std::size_t kBigBlockBytes = std::size_t{1} << 20;

enum class Touch {
  Scattered,  // read and written anywhere: huge pages
  InOrder,    // filled from its start on: small pages
};

// The bytes a block asked for with size gets: size itself from the heap, whole huge pages when
// mapped. All of them may be used.
std::size_t BigBlockSize(std::size_t size);

class BigBlock {
 public:
  BigBlock() = default;
  // A zero-filled block of BigBlockSize(size) bytes; throws std::bad_alloc (nothing held).
  explicit BigBlock(std::size_t size, Touch touch = Touch::Scattered);
  BigBlock(BigBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  BigBlock& operator=(BigBlock&& other) noexcept {
    BigBlock(std::move(other)).Swap(*this);
    return *this;
  }
  ~BigBlock() { Free(); }

  char* data() const { return data_; }
  std::size_t size() const { return size_; }  // as asked for
  std::size_t capacity() const { return data_ ? BigBlockSize(size_) : 0; }

 private:
  void Free() noexcept;
  void Swap(BigBlock& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Asks the system to back bytes [p, p + n) of a mapped block with its pages now, in one call
// rather than a page fault each as they are first written: for a block that is about to be
// filled whole (the file's bytes as a part reads them). Only a hint: where the system cannot,
// the writes fault the pages in as usual.
void MakePages(char* p, std::size_t n) noexcept;

// Gives a block's pages back to the system now, keeping the block: it reads as zeros again,
// and its end later costs only the address range. Where a block comes from the heap, or the
// system cannot, nothing. Blocks given back on several threads at once are freed at once, where
// their ends one after another would be freed one at a time.
void DropPages(BigBlock& block) noexcept;

namespace testing {
// Lets n more blocks be made, then refuses every one (std::bad_alloc), as memory that ran out
// would; a negative n lets all be made again. RefusedBlocks counts the refusals since then.
void RefuseBlocksAfter(long n);
long RefusedBlocks();
}  // namespace testing

}  // namespace core
