#pragma once
// The byte-by-byte pieces that the number conversions (Convert.cpp) and the date-time texts
// (DateTimeText.cpp) share.
#include <charconv>
#include <cstring>
#include <string_view>

namespace core {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline void SkipBlanks(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
}

// Appends value with at least width digits (width 1 or 2, 4 for years).
inline char* PutNumber(char* out, int value, int width) {
  char digits[12];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  for (int pad = width - static_cast<int>(end - digits); pad > 0; --pad) *out++ = '0';
  std::memcpy(out, digits, static_cast<std::size_t>(end - digits));
  return out + (end - digits);
}

}  // namespace core
