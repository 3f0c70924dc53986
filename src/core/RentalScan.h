#pragma once
// The summaries' scan of rentals: which rows of a table count for a period and a type, and the
// sum of their durations.
#include <string_view>

#include "core/DateUtils.h"
#include "core/TextOf.h"

namespace core {

struct TDurationSum {
  double Sum = 0;  // the counted durations added in row order, as one pass row by row adds them
  int Count = 0;
  int Stop = 0;  // the first row whose texts do not convert; last when every row's do
};

// Rows first to last - 1, in parts on several cores at once when there are many (PartsFor). A
// row counts when its start (startOf, a date-time text) lies from `from` through `to`, both
// included, and its type (typeOf) equals type byte for byte; the type is read only for a row
// in the period and the duration (durationOf, a floating-point text) only for a counted row.
// The scan stops at the first row whose start, or counted duration, does not convert: Sum and
// Count are then those of the rows before it, and the converters that throw, run on that row's
// texts, raise its failure. The readers are called from several threads at once.
TDurationSum SumDurations(int first, int last, TDateTime from, TDateTime to, std::string_view type,
                          const TextOf& startOf, const TextOf& typeOf, const TextOf& durationOf);

}  // namespace core
