#pragma once
// A growable array of plain values for the cell store's big tables (core/CellStore.h): small
// ones on the heap, big ones (1 MiB and more) in zero-filled blocks that the system can back
// with huge pages (core/BigBlocks.h), touched only as they are used.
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
// - The members out of line are instantiated for std::uint32_t and std::uint64_t (BigArray.cpp):
//   the store's row table and the sort's; another element type needs its own instantiation there.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace core {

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

}  // namespace core
