#pragma once
// Dates and times as whole milliseconds, so that comparisons are exact: one second before
// midnight is before midnight, whatever the day.
#include <compare>
#include <cstdint>

namespace core {

struct TDateTime {
  // Milliseconds since 0001-01-01 00:00:00.000 (proleptic Gregorian calendar, local time).
  std::int64_t Ms = 0;
  auto operator<=>(const TDateTime&) const = default;
};

constexpr int MinYear = 1;
constexpr int MaxYear = 9999;
constexpr std::int64_t MsPerDay = 86'400'000;

// The calendar, the one every date of the program is counted in.
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // month 1 to 12
// Counts the days from 0001-01-01 (day 0) to the date, month 1 to 12; a day past the month's
// end counts on.
std::int64_t DaysFromCivil(int year, int month, int day);

bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int ms);
// Throws EConvertError for an impossible date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& ms);

TDateTime DateOf(TDateTime dt);  // the same day at 00:00:00.000

// Returns today at 00:00:00 from the local clock, unless a test fixed "today"
// (testing::SetToday).
TDateTime Date();

int DayOfWeek(TDateTime dt);                   // Sunday 1, Monday 2, ... Saturday 7
int DayOf(TDateTime dt);                       // day of the month, 1 to 31
int DayOfTheYear(TDateTime dt);                // 1 for 1 January
TDateTime IncDay(TDateTime dt, int days = 1);  // days on (negative: back), time kept

namespace testing {
// Fixes what Date() answers (an impossible date raises EConvertError); ClearToday returns it to
// the local clock.
void SetToday(int year, int month, int day);
void ClearToday();
}  // namespace testing

}  // namespace core
