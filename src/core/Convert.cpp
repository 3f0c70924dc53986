/*
 * Turns numbers into text and back, and orders texts by their bytes. The Try readers report bad
 * input by returning false and leave the caller's value untouched; StrToInt and StrToFloat wrap
 * them and throw EConvertError instead. Floating-point text uses the decimal separator from
 * FormatSettings in both directions, swapped for a point only on the way into std::from_chars.
 */
#include "core/Convert.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "core/TextScan.h"

// Every reader here is hand-written and allocates nothing when the text is good: the sort and
// the summaries run them over every row. Nothing depends on the C library's locale.

namespace core {

std::string IntToStr(std::int64_t value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  return std::string(buf, end);
}

// Accepts leading blanks and one sign, then nothing but digits up to the end, so a trailing blank
// is refused.
bool TryStrToInt(std::string_view text, int& value) {
  std::size_t pos = 0;
  SkipBlanks(text, pos);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  if (pos == text.size()) return false;
  // One past the largest int, 2147483648, because the negative side reaches one further:
  // "-2147483648" is accepted and "2147483648" is not. Checking after each digit also keeps the
  // 64-bit magnitude from overflowing, however long the text is.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    if (!IsDigit(text[pos])) return false;
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > kLimit) return false;
  }
  if (!negative && magnitude == kLimit) return false;
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

int StrToInt(std::string_view text) {
  int value;
  if (!TryStrToInt(text, value))
    throw EConvertError(FormatMessage("'%s' is not a valid integer value", text));
  return value;
}

bool TryStrToFloat(std::string_view text, double& value) {
  const char separator = FormatSettings().DecimalSeparator;
  std::size_t pos = 0, end = text.size();
  SkipBlanks(text, pos);
  while (end > pos && text[end - 1] == ' ') --end;
  // The number goes into a buffer in the notation std::from_chars reads (no sign, '.' and 'e');
  // a text too long for the stack buffer (only ever junk or absurd digit strings) uses the heap.
  char stackBuffer[128];
  std::string heapBuffer;
  char* buffer = stackBuffer;
  // Each character read below writes at most one to the buffer, so the trimmed length is enough
  // room.
  if (end - pos + 2 > sizeof stackBuffer) {
    heapBuffer.resize(end - pos + 2);
    buffer = heapBuffer.data();
  }
  std::size_t length = 0;
  bool negative = false;
  if (pos < end && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  int mantissaDigits = 0;
  while (pos < end && IsDigit(text[pos])) buffer[length++] = text[pos++], ++mantissaDigits;
  if (pos < end && text[pos] == separator) {
    buffer[length++] = '.';
    ++pos;
    while (pos < end && IsDigit(text[pos])) buffer[length++] = text[pos++], ++mantissaDigits;
  }
  // Digits on either side of the separator will do, so "5." and ".5" (with a point as separator)
  // pass, while a lone separator does not.
  if (mantissaDigits == 0) return false;
  bool negativeExponent = false;
  if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
    buffer[length++] = 'e';
    ++pos;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
      negativeExponent = text[pos] == '-';
      buffer[length++] = text[pos++];
    }
    int exponentDigits = 0;
    while (pos < end && IsDigit(text[pos])) buffer[length++] = text[pos++], ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (pos != end) return false;
  double parsed = 0;
  const auto [stop, ec] = std::from_chars(buffer, buffer + length, parsed);
  if (stop != buffer + length) return false;
  if (ec == std::errc::result_out_of_range) {
    if (!negativeExponent) return false;  // too large for a double
    parsed = 0;                           // too small: zero
  } else if (ec != std::errc()) {
    return false;
  }
  value = negative ? -parsed : parsed;
  return true;
}

double StrToFloat(std::string_view text) {
  double value;
  if (!TryStrToFloat(text, value))
    throw EConvertError(FormatMessage("'%s' is not a valid floating point value", text));
  return value;
}

std::string FloatToStr(double value) {
  // NaN and the infinities must leave before the digit loop below, which runs until it finds an
  // 'e' that their printed forms lack.
  if (value != value) return "NAN";
  if (value == std::numeric_limits<double>::infinity()) return "INF";
  if (value == -std::numeric_limits<double>::infinity()) return "-INF";
  // Also catches negative zero, which therefore prints without a sign.
  if (value == 0) return "0";
  // Round to 15 significant digits: "d.dddddddddddddde[+-]x".
  char sci[32];
  // Precision 14 puts 14 digits after the leading one. The rounding hides binary noise: 0.1 + 0.2
  // comes out as 3.00000000000000e-01 and ends up as 0.3 once the trailing zeros are dropped.
  const auto [sciEnd, ec] =
      std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14);
  (void)ec;
  const char* p = sci;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[16];
  int count = 0;
  for (; *p != 'e'; ++p)
    if (IsDigit(*p)) digits[count++] = *p;
  int exponent = 0;
  // std::from_chars accepts a minus but no plus, so a plus is skipped along with the 'e'.
  std::from_chars(p + (p[1] == '+' ? 2 : 1), sciEnd, exponent);
  while (count > 1 && digits[count - 1] == '0') --count;

  const char separator = FormatSettings().DecimalSeparator;
  char out[48];
  char* o = out;
  if (negative) *o++ = '-';
  // Plain notation covers exponents -4 to 14: 0.0001 stays as it is, 0.00001 becomes 1E-5 and 1e15
  // becomes 1E15.
  if (exponent >= 15 || exponent < -4) {
    *o++ = digits[0];
    if (count > 1) {
      *o++ = separator;
      for (int i = 1; i < count; ++i) *o++ = digits[i];
    }
    *o++ = 'E';
    if (exponent < 0) *o++ = '-';
    o = PutNumber(o, exponent < 0 ? -exponent : exponent, 1);
  } else if (exponent >= 0) {
    // Zeros dropped from the end of the digits are put back up to the units place: 1200 has digits
    // "12" and exponent 3, giving 1, 2, 0, 0.
    for (int i = 0; i <= exponent; ++i) *o++ = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
      *o++ = separator;
      for (int i = exponent + 1; i < count; ++i) *o++ = digits[i];
    }
  } else {
    *o++ = '0';
    *o++ = separator;
    // Exponent -3 needs two zeros after the separator, so 0.00123 is "0.", "00", then "123".
    for (int i = -1; i > exponent; --i) *o++ = '0';
    for (int i = 0; i < count; ++i) *o++ = digits[i];
  }
  return std::string(out, o);
}

// Compares bytes as unsigned values, so those from 0x80 up sort after ASCII, whatever the locale.
// When one text is a prefix of the other, the shorter comes first.
int CompareStr(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
  const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (order != 0) return order < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace core
