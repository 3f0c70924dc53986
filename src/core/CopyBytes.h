#pragma once
// A copy of a short byte string by fixed-size moves, overlapping where the length is not their
// size: texts of uneven length then cost no mispredicted branch inside a library call. Used on
// the hot paths of loading and saving (the line writer and the grid's cell store).
#include <cstddef>
#include <cstring>

namespace core {

namespace detail {
template <std::size_t N>
inline void MoveFixed(char* to, const char* from) {
  char bytes[N];
  std::memcpy(bytes, from, N);
  std::memcpy(to, bytes, N);
}
}  // namespace detail

// Copies n bytes; the ranges do not overlap.
inline void CopyBytes(char* to, const char* from, std::size_t n) {
  using detail::MoveFixed;
  if (n > 64) {
    std::memcpy(to, from, n);
  } else if (n > 32) {
    MoveFixed<32>(to, from);
    MoveFixed<32>(to + n - 32, from + n - 32);
  } else if (n > 16) {
    MoveFixed<16>(to, from);
    MoveFixed<16>(to + n - 16, from + n - 16);
  } else if (n >= 8) {
    MoveFixed<8>(to, from);
    MoveFixed<8>(to + n - 8, from + n - 8);
  } else if (n >= 4) {
    MoveFixed<4>(to, from);
    MoveFixed<4>(to + n - 4, from + n - 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

}  // namespace core
