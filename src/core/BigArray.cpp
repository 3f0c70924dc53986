/*
 * Gives the array its blocks: the size in bytes alone decides between malloc and a big block, so
 * Free must be given the same capacity as Allocate was.
 */
#include "core/BigArray.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/BigBlocks.h"

namespace core {

template <typename T>
T* BigArray<T>::Allocate(std::size_t capacity) {
  const std::size_t bytes = capacity * sizeof(T);
  if (bytes >= kBigBytes) return static_cast<T*>(core::AllocateBigBlock(bytes));
  void* p = std::malloc(bytes);
  if (!p) throw std::bad_alloc();
  return static_cast<T*>(p);
}

template <typename T>
void BigArray<T>::Free(T* data, std::size_t capacity) noexcept {
  if (!data) return;
  const std::size_t bytes = capacity * sizeof(T);
  if (bytes >= kBigBytes)
    core::FreeBigBlock(data, bytes);
  else
    std::free(data);
}

template <typename T>
void BigArray<T>::Reserve(std::size_t n) {
  if (n <= capacity()) return;
  // A push onto 65536 full 64-bit elements asks for 131072, exactly 1 MiB, which the rounding
  // below makes 2 MiB, or 262144 elements.
  std::size_t capacity = std::max<std::size_t>({n, 2 * size_, 16});
  // A big block comes in whole huge pages: use them all.
  if (capacity * sizeof(T) >= kBigBytes)
    capacity = core::BigBlockSize(capacity * sizeof(T)) / sizeof(T);
  // Comes before any member changes, since it may throw.
  T* data = Allocate(capacity);
  if (size_) std::memcpy(static_cast<void*>(data), data_, size_ * sizeof(T));
  if (capacity * sizeof(T) < kBigBytes)  // a big block comes zero-filled
    std::memset(static_cast<void*>(data + size_), 0, (capacity - size_) * sizeof(T));
  // erase may have moved data_ on by front_ places, so the block starts that far before it.
  Free(data_ - front_, capacity_);
  data_ = data;
  front_ = 0;
  capacity_ = capacity;
}

template class BigArray<std::uint32_t>;
template class BigArray<std::uint64_t>;

}  // namespace core
