#pragma once
// Memory for the big tables (the grid's cells): zero-filled blocks that the system backs with
// huge pages where it can. A register of a million rentals touches some 70 MB at start-up; in
// 4 KiB pages that is 17,000 page faults, which cost more than reading the file.
#include <cstddef>
#include <utility>

namespace core {

// The size a block of at least size bytes is given (a whole number of huge pages).
std::size_t BigBlockSize(std::size_t size);
// A zero-filled block of BigBlockSize(size) bytes; throws std::bad_alloc.
void* AllocateBigBlock(std::size_t size);
// Gives back a block from AllocateBigBlock with the same size; nullptr does nothing.
void FreeBigBlock(void* block, std::size_t size) noexcept;

// A block from AllocateBigBlock that gives itself back: the owning type of the store's tables.
class BigBlock {
 public:
  BigBlock() = default;
  explicit BigBlock(std::size_t size)
      : data_(static_cast<char*>(AllocateBigBlock(size))), size_(size) {}
  BigBlock(BigBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  BigBlock& operator=(BigBlock&& other) noexcept {
    BigBlock(std::move(other)).Swap(*this);
    return *this;
  }
  ~BigBlock() { FreeBigBlock(data_, size_); }

  char* data() const { return data_; }
  std::size_t size() const { return size_; }  // as asked for; the block may be larger

 private:
  void Swap(BigBlock& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace core
