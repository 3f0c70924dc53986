#include "core/PeriodStart.h"

namespace core {

// Steps back from today until the day just passed is the period's first day, then one day on
// again: at most 7, 31 or 366 steps.
TDateTime PeriodStart(TDateTime today, TPeriod period) {
  TDateTime d = DateOf(today);
  int target = 1;
  int v;
  do {
    switch (period) {
      case TPeriod::Month:
        v = DayOf(d);
        break;
      case TPeriod::Year:
        v = DayOfTheYear(d);
        break;
      case TPeriod::Week:
      default:
        v = DayOfWeek(d);  // Sunday 1, Monday 2
        target = 2;
        break;
    }
    d = IncDay(d, -1);
  } while (v != target);
  return IncDay(d, 1);
}

}  // namespace core
