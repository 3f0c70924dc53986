#pragma once
// A growable array of plain values for the cell store's big tables (core/CellStore.h), in a
// zero-filled BigBlock (core/BigBlocks.h: the heap when small, huge pages when big), touched
// only as it is used.
//
// What a caller may rely on:
// - T is a trivially copyable value whose zero bytes are T{}: elements are moved with memmove,
//   and every element past the end reads as zero, so resize() and push_back() into reserved
//   places need no writes beyond the new values.
// - push_back is amortised O(1) (growth at least doubles the capacity); resize to a smaller size
//   zeroes the dropped elements; erase(i) is O(min(i, size() - i)): it moves the shorter side,
//   so taking out the first elements of a million costs nothing.
// - Growth (push_back, resize, Reserve) may move the elements, and erase(i) with i below the
//   middle moves data() one place on: pointers and references into the array hold until then.
// - A failed allocation throws std::bad_alloc and leaves the array as it was.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/BigBlocks.h"

namespace core {

template <typename T>
class BigArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  BigArray() = default;
  BigArray(BigArray&& other) noexcept
      : block_(std::move(other.block_)),
        data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)) {}
  BigArray& operator=(BigArray&& other) noexcept {
    block_ = std::move(other.block_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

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
  std::size_t capacity() const {
    return data_ ? block_.capacity() / sizeof(T) - static_cast<std::size_t>(data_ - First()) : 0;
  }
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
      --size_;
      return;
    }
    std::memmove(static_cast<void*>(data_ + i), data_ + i + 1, (size_ - i - 1) * sizeof(T));
    data_[--size_] = T{};
  }
  void Reserve(std::size_t n) {
    if (n <= capacity()) return;
    BigBlock block(std::max<std::size_t>({n, 2 * size_, 16}) * sizeof(T));  // zero-filled
    T* const data = reinterpret_cast<T*>(block.data());
    if (size_) std::memcpy(static_cast<void*>(data), data_, size_ * sizeof(T));
    block_ = std::move(block);
    data_ = data;
  }

 private:
  T* First() const { return reinterpret_cast<T*>(block_.data()); }

  BigBlock block_;
  T* data_ = nullptr;  // the first element, erase having moved it on from the block's first
  std::size_t size_ = 0;
};

}  // namespace core
