#pragma once
// The first day of the summaries' period that holds a given day.
#include "core/DateUtils.h"

namespace core {

enum class TPeriod { Week, Month, Year };

// The latest Monday (week), first of a month (month) or 1 January (year) not after today, at
// 00:00:00; today itself when it is such a day. today is taken as a whole day.
TDateTime PeriodStart(TDateTime today, TPeriod period);

}  // namespace core
