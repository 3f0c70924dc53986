#include "core/DateTimeText.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "core/TextScan.h"

// Every reader here is hand-written and allocates nothing when the text is good: the sort and
// the summaries run them over every row. Nothing depends on the C library's locale.

namespace core {

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether text at pos starts with word, ASCII letters compared without case.
bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view word) {
  if (word.empty() || text.size() - pos < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (AsciiUpper(text[pos + i]) != AsciiUpper(word[i])) return false;
  return true;
}

// Reads minDigits to maxDigits decimal digits.
bool ReadNumber(std::string_view text, std::size_t& pos, int minDigits, int maxDigits, int& value) {
  int digits = 0;
  value = 0;
  while (pos < text.size() && digits < maxDigits && IsDigit(text[pos])) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++digits;
  }
  return digits >= minDigits;
}

std::size_t RunLength(std::string_view pattern, std::size_t i) {
  std::size_t run = 1;
  while (i + run < pattern.size() && pattern[i + run] == pattern[i]) ++run;
  return run;
}

char* PutText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

namespace {

// The short date pattern, then one blank and the long time pattern: at midnight too where
// alwaysTime, else only where the time is not 00:00:00 to the second.
std::string WriteDateTime(TDateTime value, bool alwaysTime) {
  const TFormatSettings& s = FormatSettings();
  int year, month, day, hour, minute, second, ms;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, ms);
  char out[256];
  char* o = out;
  char* const limit = out + sizeof out - 16;
  const std::string_view date = s.ShortDateFormat;
  for (std::size_t i = 0; i < date.size() && o < limit;) {
    const char c = date[i];
    const std::size_t run = RunLength(date, i);
    if (c == 'd') {
      o = PutNumber(o, day, run >= 2 ? 2 : 1);
    } else if (c == 'M') {
      o = PutNumber(o, month, run >= 2 ? 2 : 1);
    } else if (c == 'y') {
      o = PutNumber(o, year, 4);
    } else if (c == '/') {
      for (std::size_t k = 0; k < run && o < limit; ++k) *o++ = s.DateSeparator;
    } else {
      for (std::size_t k = 0; k < run && o < limit; ++k) *o++ = c;
    }
    i += run;
  }
  if (alwaysTime || hour != 0 || minute != 0 || second != 0) {
    *o++ = ' ';
    const std::string_view time = s.LongTimeFormat;
    for (std::size_t i = 0; i < time.size() && o < limit;) {
      const char c = time[i];
      const std::size_t run = RunLength(time, i);
      const int width = run >= 2 ? 2 : 1;
      if (c == 'H') {
        o = PutNumber(o, hour, width);
      } else if (c == 'h') {
        o = PutNumber(o, hour % 12 == 0 ? 12 : hour % 12, width);
      } else if (c == 'm') {
        o = PutNumber(o, minute, width);
      } else if (c == 's') {
        o = PutNumber(o, second, width);
      } else if (c == 't') {
        const std::string& marker = hour < 12 ? s.TimeAMString : s.TimePMString;
        if (static_cast<std::size_t>(limit - o) > marker.size()) o = PutText(o, marker);
      } else if (c == ':') {
        for (std::size_t k = 0; k < run && o < limit; ++k) *o++ = s.TimeSeparator;
      } else {
        for (std::size_t k = 0; k < run && o < limit; ++k) *o++ = c;
      }
      i += run;
    }
    while (o > out && o[-1] == ' ') --o;  // an empty AM/PM text at the end
  }
  return std::string(out, o);
}

}  // namespace

std::string DateTimeToStr(TDateTime value) { return WriteDateTime(value, false); }

std::string DateAndTimeToStr(TDateTime value) { return WriteDateTime(value, true); }

namespace {

// An AM or PM marker at pos: the regional texts, or the plain "AM" and "PM".
bool ReadMarker(std::string_view text, std::size_t& pos, bool& pm) {
  const TFormatSettings& s = FormatSettings();
  const std::string_view candidates[] = {s.TimeAMString, s.TimePMString, "AM", "PM"};
  for (int i = 0; i < 4; ++i) {
    if (StartsWithNoCase(text, pos, candidates[i])) {
      pos += candidates[i].size();
      pm = i % 2 == 1;
      return true;
    }
  }
  return false;
}

}  // namespace

namespace {

// The fast path of TryStrToDateTime, for the texts DateTimeToStr writes under a short date
// pattern of two-digit day and month and four-digit year with one-character separators
// (dd.MM.yyyy, MM/dd/yyyy, yyyy-MM-dd...): fields at fixed places, then nothing or one blank and
// a 24-hour time H:mm or H:mm:ss with two-digit minutes and seconds. It takes only texts that
// the general reader reads the same way, and leaves all others (one-digit fields, more blanks,
// markers...) to it.
// Kept per thread, without a constructor or destructor to run: no guard on each use.
struct FixedDatePattern {
  char format[24] = {};  // the short date pattern and separator this was made for
  std::size_t formatSize = 0;
  char separator = 0;
  bool fixed = false;  // the pattern has the fixed form
  int dayAt = 0, monthAt = 0, yearAt = 0;
  // The first 8 bytes of the date: which must be digits, and the separators among them; the
  // last 2 likewise.
  std::uint64_t digitMask = 0, sepMask = 0, sepBytes = 0;
  std::uint16_t digitMask2 = 0, sepMask2 = 0, sepBytes2 = 0;
};

// Whether p was made for these settings; short patterns compared without a library call.
bool MadeFor(const FixedDatePattern& p, const TFormatSettings& s) {
  const std::size_t n = s.ShortDateFormat.size();
  if (p.separator != s.DateSeparator || p.separator == 0 || p.formatSize != n) return false;
  const char* a = p.format;
  const char* b = s.ShortDateFormat.data();
  if (n < 8 || n > 16) return std::memcmp(a, b, n) == 0;
  std::uint64_t x[2], y[2];
  std::memcpy(&x[0], a, 8);
  std::memcpy(&x[1], a + n - 8, 8);
  std::memcpy(&y[0], b, 8);
  std::memcpy(&y[1], b + n - 8, 8);
  return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}

FixedDatePattern MakePattern(const TFormatSettings& s) {
  FixedDatePattern p;
  const std::string_view date = s.ShortDateFormat;
  // A pattern too long to keep here is never of the fixed form (10 characters), and is kept
  // as its first characters with a separator of 0, which nothing matches: made anew each time.
  p.formatSize = std::min(date.size(), sizeof p.format);
  std::memcpy(p.format, date.data(), p.formatSize);
  if (date.size() > sizeof p.format) return p;
  p.separator = s.DateSeparator;
  char shape[10];  // 'd' for a digit, else the separator
  int at = 0, fields = 0, seps = 0;
  bool day = false, month = false, year = false;
  for (std::size_t i = 0; i < date.size();) {
    const char c = date[i];
    const std::size_t run = RunLength(date, i);
    i += run;
    const bool field = c == 'd' || c == 'M' || c == 'y';
    if (field != (fields == seps)) return p;  // fields and separators take turns, a field first
    const int width = c == 'y' ? 4 : field ? 2 : 1;
    if (at + width > 10) return p;
    if (field) {
      bool& seen = c == 'd' ? day : c == 'M' ? month : year;
      if (seen) return p;
      seen = true;
      (c == 'd' ? p.dayAt : c == 'M' ? p.monthAt : p.yearAt) = at;
      for (int k = 0; k < width; ++k) shape[at + k] = 'd';
      ++fields;
    } else {
      if (run != 1 || c == ' ' || seps == 2) return p;
      shape[at] = c == '/' ? s.DateSeparator : c;
      ++seps;
    }
    at += width;
  }
  if (!day || !month || !year || seps != 2) return p;
  for (int k = 0; k < 10; ++k) {
    const bool digit = shape[k] == 'd';
    const auto byte = static_cast<unsigned char>(shape[k]);
    if (k < 8) {
      const int shift = 8 * k;
      (digit ? p.digitMask : p.sepMask) |= std::uint64_t{0xFF} << shift;
      if (!digit) p.sepBytes |= std::uint64_t{byte} << shift;
    } else {
      const int shift = 8 * (k - 8);
      (digit ? p.digitMask2 : p.sepMask2) |= static_cast<std::uint16_t>(0xFF << shift);
      if (!digit) p.sepBytes2 |= static_cast<std::uint16_t>(byte << shift);
    }
  }
  p.fixed = true;
  return p;
}

const FixedDatePattern& PatternOf(const TFormatSettings& s) {
  thread_local FixedDatePattern p;
  if (!MadeFor(p, s)) p = MakePattern(s);
  return p;
}

// Whether every byte of w under mask is a decimal digit.
template <typename T>
bool Digits(T w, T mask) {
  constexpr T kOnes = static_cast<T>(~T{0}) / 0xFF;
  const T x = w ^ static_cast<T>(kOnes * '0');  // digits become 0 to 9
  // A byte of 10 or more gets its top bit from adding 0x76, one of 0x80 or more has it already.
  const T high = static_cast<T>(((x & static_cast<T>(kOnes * 0x7F)) + kOnes * 0x76) | x);
  return (high & mask & static_cast<T>(kOnes * 0x80)) == 0;
}

bool Digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
int Two(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// True when decided (value set, or good false for a refused text); false when the general
// reader must decide.
bool TryFixedDateTime(const TFormatSettings& s, std::string_view text, TDateTime& value,
                      bool& good) {
  const std::size_t n = text.size();
  if (n != 10 && (n < 15 || n > 19)) return false;
  const FixedDatePattern& p = PatternOf(s);
  if (!p.fixed) return false;
  const char* t = text.data();
  std::uint64_t w;
  std::uint16_t w2;
  std::memcpy(&w, t, 8);
  std::memcpy(&w2, t + 8, 2);
  if constexpr (std::endian::native != std::endian::little) return false;
  if (!Digits(w, p.digitMask) || !Digits(w2, p.digitMask2) || (w & p.sepMask) != p.sepBytes ||
      (w2 & p.sepMask2) != p.sepBytes2)
    return false;
  // The day-month-year order at 0, 3 and 6 is read at constant places.
  const bool dmy = p.dayAt == 0 && p.monthAt == 3;
  const int day = dmy ? Two(t) : Two(t + p.dayAt);
  const int month = dmy ? Two(t + 3) : Two(t + p.monthAt);
  const int year =
      dmy ? Two(t + 6) * 100 + Two(t + 8) : Two(t + p.yearAt) * 100 + Two(t + p.yearAt + 2);
  int hour = 0, minute = 0, second = 0;
  if (n > 10) {
    // One blank, then H or HH; a regional marker there would not start with a digit.
    if (t[10] != ' ' || !Digit(t[11])) return false;
    const std::string_view am = s.TimeAMString, pm = s.TimePMString;
    if ((!am.empty() && Digit(am[0])) || (!pm.empty() && Digit(pm[0]))) return false;
    // One or two digits, chosen without a branch: the hours of a register are both kinds.
    const bool twoDigits = Digit(t[12]);
    hour = twoDigits ? Two(t + 11) : t[11] - '0';
    std::size_t pos = twoDigits ? 13 : 12;
    // Then :mm, and :ss or the end.
    const char sep = s.TimeSeparator;
    if (pos + 3 > n || t[pos] != sep || !Digit(t[pos + 1]) || !Digit(t[pos + 2])) return false;
    minute = Two(t + pos + 1);
    pos += 3;
    if (pos < n) {
      if (pos + 3 != n || t[pos] != sep || !Digit(t[pos + 1]) || !Digit(t[pos + 2])) return false;
      second = Two(t + pos + 1);
    }
  }
  if (month < 1 || month > 12 || year < MinYear || year > MaxYear || hour > 23 || minute > 59 ||
      second > 59) {
    good = false;
    return true;
  }
  // IsValidDate and EncodeDateTime without their calls, and the first day of the month and
  // its length from a small cache: the dates of a register lie within a few years.
  struct Month {
    int key = 0;  // year * 16 + month; 0 for nothing yet
    std::int64_t firstDay = 0;
    int days = 0;
  };
  thread_local Month cache[64];
  const int key = year * 16 + month;
  Month& m = cache[key & 63];
  if (m.key != key) {
    m.firstDay = DaysFromCivil(year, month, 1);
    m.days = DaysInMonth(year, month);
    m.key = key;
  }
  good = day >= 1 && day <= m.days;
  if (good)
    value =
        TDateTime{(m.firstDay + day - 1) * MsPerDay + ((hour * 60 + minute) * 60 + second) * 1000};
  return true;
}

}  // namespace

namespace {

// The general reader, kept out of line so that the fixed-place path stays small.
[[gnu::noinline]] bool TryAnyDateTime(const TFormatSettings& s, std::string_view text,
                                      TDateTime& value) {
  std::size_t pos = 0;
  SkipBlanks(text, pos);

  // The date, field by field in the order of the short date pattern.
  int year = -1, month = -1, day = -1;
  const std::string_view date = s.ShortDateFormat;
  for (std::size_t i = 0; i < date.size();) {
    const char c = date[i];
    const std::size_t run = RunLength(date, i);
    if (c == 'd') {
      if (!ReadNumber(text, pos, 1, 2, day)) return false;
    } else if (c == 'M') {
      if (!ReadNumber(text, pos, 1, 2, month)) return false;
    } else if (c == 'y') {
      if (!ReadNumber(text, pos, 4, 4, year)) return false;
    } else if (c == ' ') {
      SkipBlanks(text, pos);
    } else {
      const char expected = c == '/' ? s.DateSeparator : c;
      for (std::size_t k = 0; k < run; ++k) {
        if (pos >= text.size() || text[pos] != expected) return false;
        ++pos;
      }
    }
    i += run;
  }
  if (!IsValidDate(year, month, day)) return false;

  // Then, after at least one blank, an optional time: [marker] H:mm[:ss] [marker].
  int hour = 0, minute = 0, second = 0;
  const std::size_t dateEnd = pos;
  SkipBlanks(text, pos);
  if (pos < text.size()) {
    if (pos == dateEnd) return false;
    bool pm = false;
    bool marked = ReadMarker(text, pos, pm);
    if (marked) SkipBlanks(text, pos);
    if (!ReadNumber(text, pos, 1, 2, hour)) return false;
    if (pos >= text.size() || text[pos] != s.TimeSeparator) return false;
    ++pos;
    if (!ReadNumber(text, pos, 1, 2, minute)) return false;
    if (pos < text.size() && text[pos] == s.TimeSeparator) {
      ++pos;
      if (!ReadNumber(text, pos, 1, 2, second)) return false;
    }
    SkipBlanks(text, pos);
    if (!marked && pos < text.size()) {
      if (!ReadMarker(text, pos, pm)) return false;
      marked = true;
      SkipBlanks(text, pos);
    }
    if (pos != text.size()) return false;
    if (marked) {
      if (hour < 1 || hour > 12) return false;
      hour = hour % 12 + (pm ? 12 : 0);
    }
    if (!IsValidTime(hour, minute, second, 0)) return false;
  }
  value = EncodeDateTime(year, month, day, hour, minute, second, 0);
  return true;
}

}  // namespace

bool TryStrToDateTime(std::string_view text, TDateTime& value) {
  const TFormatSettings& s = FormatSettings();
  bool good = false;
  if (TryFixedDateTime(s, text, value, good)) return good;
  return TryAnyDateTime(s, text, value);
}

TDateTime StrToDateTime(std::string_view text) {
  TDateTime value;
  if (!TryStrToDateTime(text, value))
    throw EConvertError(FormatMessage("'%s' is not a valid date and time", text));
  return value;
}

}  // namespace core
