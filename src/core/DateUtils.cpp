/*
 * Turns calendar dates and clock times into one signed count of milliseconds and back. Encoding
 * checks the fields, counts whole days with DaysFromCivil and adds the time. Decoding splits the
 * count with DayNumber, then CivilFromDays rebuilds the date and the remainder gives the time.
 * Both directions use years that start in March, so a leap day falls at the year's end. The only
 * state kept is the fixed "today" that Date() consults.
 */
#include "core/DateUtils.h"

#include <ctime>

#include "core/Errors.h"

namespace core {

namespace {

// Inverse of DaysFromCivil: the two must keep the same 306-day shift. Day 0 gives doy 306 and mp
// 10, hence 1 January of year 1.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  const std::int64_t z = days + 306;
  // Division truncates toward zero, so a negative count is lowered first to land in the earlier
  // 400-year era.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365; the last term keeps the era's final day,
  // 146096, in year 399 instead of 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Rounds down for negative a too: -1 ms belongs to day -1, at 23:59:59.999, not to day 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::int64_t DayNumber(TDateTime dt) { return FloorDiv(dt.Ms, MsPerDay); }

bool fixedToday = false;
int fixedYear = 0, fixedMonth = 0, fixedDay = 0;

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::int64_t DaysFromCivil(int year, int month, int day) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (month + 9) % 12;  // March 0 ... February 11
  // Gives the March-based month starts 0, 31, 61, 92 without a table; 29 February becomes 337 + 29
  // - 1 = 365.
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // era * 146097 + doe counts from 0000-03-01; 0001-01-01 is day 306 of that count.
  return era * 146097 + doe - 306;
}

bool IsValidDate(int year, int month, int day) {
  // The month range must be tested before DaysInMonth, which indexes its table by month.
  return year >= MinYear && year <= MaxYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int ms) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         ms >= 0 && ms < 1000;
}

TDateTime EncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) throw EConvertError("Invalid argument to date encode");
  return TDateTime{DaysFromCivil(year, month, day) * MsPerDay};
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms) {
  // The time is checked first, so its message wins when both parts are impossible.
  if (!IsValidTime(hour, minute, second, ms))
    throw EConvertError("Invalid argument to time encode");
  const TDateTime date = EncodeDate(year, month, day);
  return TDateTime{date.Ms + ((hour * 60 + minute) * 60 + second) * std::int64_t{1000} + ms};
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  CivilFromDays(DayNumber(dt), year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& ms) {
  // The floored day keeps this within 0 to 86,399,999, so the hour needs no modulo.
  const std::int64_t inDay = dt.Ms - DayNumber(dt) * MsPerDay;
  ms = static_cast<int>(inDay % 1000);
  second = static_cast<int>(inDay / 1000 % 60);
  minute = static_cast<int>(inDay / 60'000 % 60);
  hour = static_cast<int>(inDay / 3'600'000);
}

TDateTime DateOf(TDateTime dt) { return TDateTime{DayNumber(dt) * MsPerDay}; }

TDateTime Date() {
  if (fixedToday) return EncodeDate(fixedYear, fixedMonth, fixedDay);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int DayOfWeek(TDateTime dt) {
  // 0001-01-01 was a Monday (2).
  return static_cast<int>((DayNumber(dt) % 7 + 7 + 1) % 7) + 1;
}

int DayOf(TDateTime dt) {
  int year, month, day;
  DecodeDate(dt, year, month, day);
  return day;
}

int DayOfTheYear(TDateTime dt) {
  int year, month, day;
  DecodeDate(dt, year, month, day);
  return static_cast<int>(DayNumber(dt) - DaysFromCivil(year, 1, 1)) + 1;
}

TDateTime IncDay(TDateTime dt, int days) { return TDateTime{dt.Ms + days * MsPerDay}; }

namespace testing {

void SetToday(int year, int month, int day) {
  // Throws before anything is stored, so a refused date leaves the earlier setting in force.
  EncodeDate(year, month, day);  // refuses an impossible date
  fixedToday = true;
  fixedYear = year;
  fixedMonth = month;
  fixedDay = day;
}

void ClearToday() { fixedToday = false; }

}  // namespace testing

}  // namespace core
