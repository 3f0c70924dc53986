#pragma once
// Conversions between texts and numbers, under the regional settings in force, and the text
// order (date-time texts: DateTimeText.h). Every reader raises EConvertError with the
// platform's message and the text byte for byte.
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Writes value as a number text: decimal digits, a minus sign if negative.
std::string IntToStr(std::int64_t value);
// Reads a signed 32-bit integer; leading blanks and a plus or minus sign are accepted. Anything
// else (empty, trailing junk, out of range) raises "'%s' is not a valid integer value".
int StrToInt(std::string_view text);
// The same check without throwing: false where StrToInt would raise.
bool TryStrToInt(std::string_view text, int& value);

// Reads a decimal number in the regional notation: optional sign, fraction after the regional
// decimal separator, exponent E or e, blanks around ignored. Anything else raises
// "'%s' is not a valid floating point value".
double StrToFloat(std::string_view text);
bool TryStrToFloat(std::string_view text, double& value);
// Writes value in the general format with 15 significant digits: 15, 2,5 (comma separator),
// 3,33333333333333, 1E15, 1,5E-5; never "E+", never leading zeros in the exponent.
std::string FloatToStr(double value);

// Compares in text order: the bytes as unsigned codes, the shorter first when one is the
// beginning of the other. Returns a negative number, zero or a positive one.
int CompareStr(std::string_view a, std::string_view b);

}  // namespace core
