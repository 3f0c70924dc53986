// The first day of the summaries' period: the latest Monday, first of a month or 1 January not
// after today.
#include <gtest/gtest.h>

#include <string>

#include "core/DateUtils.h"
#include "core/PeriodStart.h"

namespace core {
namespace {

TEST(PeriodStart, TheLatestFirstDayNotAfterToday) {
  struct Case {
    int y, m, d;
    TPeriod period;
    int startY, startM, startD;
  } cases[] = {
      {2015, 6, 24, TPeriod::Week, 2015, 6, 22},    // a Wednesday: the Monday two days before
      {2015, 6, 22, TPeriod::Week, 2015, 6, 22},    // a Monday: today
      {2015, 6, 28, TPeriod::Week, 2015, 6, 22},    // a Sunday: six days back
      {2015, 6, 23, TPeriod::Week, 2015, 6, 22},    // a Tuesday
      {2015, 3, 1, TPeriod::Week, 2015, 2, 23},     // a Sunday, across the end of February
      {2016, 1, 2, TPeriod::Week, 2015, 12, 28},    // across the year
      {2015, 6, 17, TPeriod::Month, 2015, 6, 1},    // the 17th
      {2015, 6, 1, TPeriod::Month, 2015, 6, 1},     // the 1st: today
      {2016, 2, 29, TPeriod::Month, 2016, 2, 1},    // a leap day
      {2015, 12, 31, TPeriod::Month, 2015, 12, 1},  // the longest step back of a month
      {2015, 6, 17, TPeriod::Year, 2015, 1, 1},
      {2015, 1, 1, TPeriod::Year, 2015, 1, 1},    // 1 January: today
      {2016, 12, 31, TPeriod::Year, 2016, 1, 1},  // the 366th day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d) +
                 " period " + std::to_string(static_cast<int>(c.period)));
    EXPECT_EQ(PeriodStart(EncodeDate(c.y, c.m, c.d), c.period),
              EncodeDate(c.startY, c.startM, c.startD));
  }
}

// Every day of four years, leap year included, against the definition read off the calendar.
TEST(PeriodStart, AgreesWithTheCalendarOnEveryDay) {
  for (TDateTime today = EncodeDate(2015, 1, 1); today < EncodeDate(2019, 1, 1);
       today = IncDay(today)) {
    int y, m, d;
    DecodeDate(today, y, m, d);
    TDateTime monday = today;
    while (DayOfWeek(monday) != 2) monday = IncDay(monday, -1);
    ASSERT_EQ(PeriodStart(today, TPeriod::Week), monday) << y << "-" << m << "-" << d;
    ASSERT_EQ(PeriodStart(today, TPeriod::Month), EncodeDate(y, m, 1)) << y << "-" << m << "-" << d;
    ASSERT_EQ(PeriodStart(today, TPeriod::Year), EncodeDate(y, 1, 1)) << y << "-" << m << "-" << d;
  }
}

}  // namespace
}  // namespace core
