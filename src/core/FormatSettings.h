#pragma once
// The regional settings under which every date-time and number text is written and read.
// Read once at start from the process locale; tests set them explicitly.
#include <string>
#include <string_view>

namespace core {

struct TFormatSettings {
  // Windows notation: d, dd, M, MM, yyyy (a year is always written with four digits).
  std::string ShortDateFormat = "dd.MM.yyyy";
  char DateSeparator = '.';
  // Windows notation: H or HH (24-hour clock), h or hh (12-hour clock), mm, ss, tt (AM/PM text).
  std::string LongTimeFormat = "H:mm:ss";
  char TimeSeparator = ':';
  std::string TimeAMString;  // in the code page; empty on a 24-hour clock
  std::string TimePMString;
  char DecimalSeparator = ',';
  int CodePage = 1251;
};

// The settings in force; Russian until changed.
const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

// The settings of a locale name such as "ru_RU.UTF-8", "en_US", "de_DE@euro", "C" or "".
// C, POSIX and the empty name give the Russian settings.
TFormatSettings LocaleFormatSettings(std::string_view localeName);

// The settings of this process's locale: LC_ALL, else LC_TIME (dates and times),
// LC_NUMERIC (decimal separator), LC_CTYPE (code page), else LANG. On Windows: the user's
// regional settings (GetLocaleInfoEx) and the ANSI code page (GetACP).
TFormatSettings ProcessFormatSettings();

}  // namespace core
