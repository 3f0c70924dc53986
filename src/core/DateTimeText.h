#pragma once
// Date-time texts under the regional settings in force, and their fast path for the texts
// the program writes itself. Every reader raises EConvertError with the platform's message and
// the text byte for byte.
#include <string>
#include <string_view>

#include "core/DateUtils.h"

namespace core {

// Writes value as a date-time text: the short date pattern; then, unless the time is 00:00:00
// to the second, one blank and the long time pattern. Never fractions of a second.
std::string DateTimeToStr(TDateTime value);
// The same with the time at midnight too ("19.06.2015 0:00:00"): the whole value, as a screen
// reader tells it.
std::string DateAndTimeToStr(TDateTime value);
// Reads what DateTimeToStr writes, a date alone (midnight), a time without seconds and one- or
// two-digit day, month and hour. Anything else raises "'%s' is not a valid date and time".
TDateTime StrToDateTime(std::string_view text);
bool TryStrToDateTime(std::string_view text, TDateTime& value);

}  // namespace core
