/*
 * Holds the calendar arithmetic to known dates and to itself. Encoding, decoding and stepping by a
 * day run side by side through a whole leap-year cycle, and fixed examples then pin what a round
 * trip cannot show, such as where day numbers start and how weekdays are numbered. A moment is a
 * count of milliseconds from 1 January of year 1, so a date is a whole number of days and the time
 * of day is the remainder. Impossible fields raise EConvertError instead of rolling over.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "core/DateUtils.h"
#include "core/Errors.h"

namespace core {
namespace {

class DateUtils : public ::testing::Test {};

TEST_F(DateUtils, EncodeAndDecodeAgreeOnEveryDayOfFourCenturies) {
  TDateTime dt = EncodeDate(1800, 1, 1);
  int expectedYear = 1800, expectedMonth = 1, expectedDay = 1;
  // 400 years of 365 days plus 97 leap days make 146097, after which the Gregorian pattern
  // repeats.
  for (int i = 0; i < 146097; ++i) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    // ASSERT stops at the first wrong day; otherwise one slip would be reported again for every
    // day after it.
    ASSERT_EQ(y, expectedYear);
    ASSERT_EQ(m, expectedMonth);
    ASSERT_EQ(d, expectedDay);
    ASSERT_EQ(EncodeDate(y, m, d), dt);
    dt = IncDay(dt);
    // The expected date advances without IncDay, so the two can disagree. After 28 February 1900
    // day 29 is refused and the count moves to 1 March.
    if (!IsValidDate(expectedYear, expectedMonth, ++expectedDay)) {
      expectedDay = 1;
      if (++expectedMonth > 12) expectedMonth = 1, ++expectedYear;
    }
  }
  EXPECT_EQ(expectedYear, 2200);
}

// The calendar's small facts, which the date-time reader's fast path uses too.
TEST_F(DateUtils, LeapYearsMonthLengthsAndDayNumbers) {
  struct Case {
    int year, month, days;
  } months[] = {{1900, 2, 28}, {2000, 2, 29},  {2015, 2, 28}, {2016, 2, 29}, {2015, 1, 31},
                {2015, 4, 30}, {2015, 12, 31}, {9999, 2, 28}, {1, 2, 28},    {4, 2, 29}};
  for (const Case& c : months) {
    EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    // The leap year is inferred from the row, so a leap year may be listed only with its February:
    // {2016, 1, 31} would expect false here.
    EXPECT_EQ(IsLeapYear(c.year), c.month == 2 && c.days == 29) << c.year;
  }
  EXPECT_EQ(DaysFromCivil(1, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(1, 12, 31), 364);
  EXPECT_EQ(DaysFromCivil(2000, 3, 1) - DaysFromCivil(2000, 2, 28), 2);
  // June has 30 days, so day 32 runs on to 2 July. EncodeDate, by contrast, throws for such a day.
  EXPECT_EQ(DaysFromCivil(2015, 6, 32), DaysFromCivil(2015, 7, 2));  // a day past the end
  EXPECT_EQ(EncodeDate(2015, 6, 19).Ms, DaysFromCivil(2015, 6, 19) * MsPerDay);
}

TEST_F(DateUtils, TimesAreWholeMillisecondsOfTheDay) {
  const TDateTime dt = EncodeDateTime(2015, 6, 19, 15, 44, 26, 554);
  int h, mi, s, ms;
  DecodeTime(dt, h, mi, s, ms);
  // Gives each field its own decimal digits: 15, 44, 26 and 554 read as 154426554.
  EXPECT_EQ(h * 10000000 + mi * 100000 + s * 1000 + ms, 154426554);
  EXPECT_EQ(DateOf(dt), EncodeDate(2015, 6, 19));
  EXPECT_EQ(dt.Ms - DateOf(dt).Ms, ((15 * 60 + 44) * 60 + 26) * 1000 + 554);
  EXPECT_LT(EncodeDateTime(2015, 6, 18, 23, 59, 59, 0), EncodeDate(2015, 6, 19));
}

TEST_F(DateUtils, ImpossibleDatesAndTimesAreRefused) {
  EXPECT_FALSE(IsValidDate(2015, 2, 29));
  EXPECT_TRUE(IsValidDate(2016, 2, 29));
  EXPECT_FALSE(IsValidDate(1900, 2, 29));
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_FALSE(IsValidDate(2015, 4, 31));
  EXPECT_FALSE(IsValidDate(0, 1, 1));
  EXPECT_FALSE(IsValidDate(10000, 1, 1));
  // Each of these four is one past the largest value of its field.
  EXPECT_FALSE(IsValidTime(24, 0, 0, 0));
  EXPECT_FALSE(IsValidTime(23, 60, 0, 0));
  EXPECT_FALSE(IsValidTime(23, 59, 60, 0));
  EXPECT_FALSE(IsValidTime(23, 59, 59, 1000));
  EXPECT_THROW(EncodeDate(2015, 2, 31), EConvertError);
  EXPECT_THROW(EncodeDateTime(2015, 2, 1, 25, 0, 0, 0), EConvertError);
}

TEST_F(DateUtils, CalendarFieldsOfADate) {
  const struct {
    int y, m, d;
    // Weekdays run from 1 for Sunday to 7 for Saturday; days of the year start at 1, so 1 March
    // 2016 is 31 + 29 + 1 = 61.
    int dayOfWeek, dayOfYear;
  } cases[] = {
      {2015, 6, 19, 6, 170},  // Friday
      {2015, 6, 21, 1, 172},  // Sunday
      {2015, 6, 22, 2, 173},  // Monday
      {2015, 6, 27, 7, 178},  // Saturday
      {2015, 1, 1, 5, 1},     // Thursday
      {2015, 12, 31, 5, 365}, {2016, 12, 31, 7, 366}, {2016, 3, 1, 3, 61},
      {2000, 2, 29, 3, 60},   {1, 1, 1, 2, 1},  // the first day of the calendar was a Monday
      {9999, 12, 31, 6, 365},
  };
  for (const auto& c : cases) {
    // An afternoon time shows that the time of day does not disturb the date fields.
    const TDateTime dt = EncodeDateTime(c.y, c.m, c.d, 13, 14, 15, 16);
    EXPECT_EQ(DayOfWeek(dt), c.dayOfWeek) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(DayOfTheYear(dt), c.dayOfYear) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(DayOf(dt), c.d);
  }
}

TEST_F(DateUtils, IncDayCrossesMonthsYearsAndLeapDays) {
  EXPECT_EQ(IncDay(EncodeDate(2016, 2, 28)), EncodeDate(2016, 2, 29));
  EXPECT_EQ(IncDay(EncodeDate(2015, 2, 28)), EncodeDate(2015, 3, 1));
  EXPECT_EQ(IncDay(EncodeDate(2015, 12, 31)), EncodeDate(2016, 1, 1));
  EXPECT_EQ(IncDay(EncodeDate(2015, 3, 1), -1), EncodeDate(2015, 2, 28));
  EXPECT_EQ(IncDay(EncodeDate(2016, 1, 1), -1), EncodeDate(2015, 12, 31));
  EXPECT_EQ(IncDay(EncodeDateTime(2015, 6, 19, 9, 5, 3, 0), 7),
            EncodeDateTime(2015, 6, 26, 9, 5, 3, 0));
}

TEST_F(DateUtils, TodayCanBeFixedByATest) {
  testing::SetToday(2015, 6, 17);
  EXPECT_EQ(Date(), EncodeDate(2015, 6, 17));
  EXPECT_EQ(DayOfWeek(Date()), 4);  // Wednesday
  // A refused date leaves the day fixed before it in force.
  EXPECT_THROW(testing::SetToday(2015, 2, 30), EConvertError);
  EXPECT_EQ(Date(), EncodeDate(2015, 6, 17));
}

TEST_F(DateUtils, TodayOtherwiseComesFromTheLocalClockAtMidnight) {
  // The clock is read before Date(), so a midnight in between can only make today the later of the
  // two.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const TDateTime clock = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const TDateTime today = Date();
  EXPECT_EQ(DateOf(today), today);
  // A day may begin between the two readings.
  EXPECT_TRUE(today == clock || today == IncDay(clock)) << today.Ms << " " << clock.Ms;
}

}  // namespace
}  // namespace core
