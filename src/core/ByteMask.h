#pragma once
// The line-break scanner of the text files: which of 64 bytes are one of a few given bytes, as
// the bits of one word, bit i for byte i. The reader marks the line breaks of a whole buffer
// this way as it fills it, and the line splitter counts them; both then take the breaks from
// the words one by one: a search per line, however fast, costs a mispredicted branch per line
// on lines of uneven length, and a call.
//
// Reads exactly the 64 bytes from p, which need no alignment.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core {

// The byte that ends a text file's text where the end is tested, and a line's text inside it.
inline constexpr char kCtrlZ = 26;

// Bit i set where p[i] is one of Bytes.
template <char... Bytes>
inline std::uint64_t ByteMask(const char* p) {
  static_assert(sizeof...(Bytes) > 0);
#if defined(__SSE2__)
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    __m128i hit = _mm_setzero_si128();
    ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(Bytes)))), ...);
    bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hit))} << (16 * i);
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; ++i)
    if (((p[i] == Bytes) || ...)) bits |= std::uint64_t{1} << i;
  return bits;
#endif
}

}  // namespace core
