// The summaries' scan without a window: which rows count, where a bad text stops it, and the
// same outcome as one plain pass row after row however the rows are split into parts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/Convert.h"
#include "core/DateTimeText.h"
#include "core/DateUtils.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "core/RentalScan.h"

namespace core {
namespace {

struct Rental {
  std::string start, duration, type;
};
using Rentals = std::vector<Rental>;

const TDateTime kFrom = EncodeDate(2015, 6, 1), kTo = EncodeDate(2015, 6, 17);

// Rentals in rows 2 on, as the table holds them.
TDurationSum Scan(const Rentals& rentals, std::string_view type, TDateTime from = kFrom,
                  TDateTime to = kTo) {
  const auto at = [&](int r) -> const Rental& { return rentals[static_cast<std::size_t>(r - 2)]; };
  return SumDurations(
      2, 2 + static_cast<int>(rentals.size()), from, to, type,
      [&](int r) -> std::string_view { return at(r).start; },
      [&](int r) -> std::string_view { return at(r).type; },
      [&](int r) -> std::string_view { return at(r).duration; });
}

// The plain reference: one pass, row after row, stopping at the first failure.
TDurationSum OnePass(const Rentals& rentals, std::string_view type) {
  TDurationSum sum;
  sum.Stop = 2;
  for (const Rental& rental : rentals) {
    try {
      const TDateTime t = StrToDateTime(rental.start);
      if (kFrom <= t && t <= kTo && rental.type == type) {
        sum.Sum += StrToFloat(rental.duration);
        ++sum.Count;
      }
    } catch (const EConvertError&) {
      return sum;
    }
    ++sum.Stop;
  }
  return sum;
}

class RentalScan : public ::testing::Test {};

TEST_F(RentalScan, CountsTheRentalsOfTheTypeInThePeriodBothEndsIncluded) {
  struct Case {
    const char* what;
    Rentals rentals;
    double sum;
    int count, stop;
  } cases[] = {
      {"no rentals", {}, 0, 0, 2},
      {"the first instant and the upper end count",
       {{"01.06.2015", "10", "ski"}, {"17.06.2015", "20", "ski"}},
       30,
       2,
       4},
      {"just before and just after do not",
       {{"31.05.2015 23:59:59", "1", "ski"},
        {"17.06.2015 0:00:01", "1", "ski"},
        {"18.06.2015", "1", "ski"}},
       0,
       0,
       5},
      {"only exactly the type",
       {{"05.06.2015", "1", "Ski"}, {"05.06.2015", "1", "ski "}, {"05.06.2015", "4", "ski"}},
       4,
       1,
       5},
      {"durations as floating-point texts",
       {{"05.06.2015", " 2,5 ", "ski"}, {"05.06.2015", "1E1", "ski"}},
       12.5,
       2,
       4},
      {"a bad start stops at its row",
       {{"05.06.2015", "3", "ski"}, {"junk", "1", "ski"}, {"05.06.2015", "5", "ski"}},
       3,
       1,
       3},
      {"a bad duration of a counted row stops at its row",
       {{"05.06.2015", "3", "ski"}, {"05.06.2015", "x", "ski"}},
       3,
       1,
       3},
      {"a bad duration outside the period or of another type is not read",
       {{"05.05.2015", "x", "ski"}, {"05.06.2015", "x", "skate"}, {"05.06.2015", "7", "ski"}},
       7,
       1,
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TDurationSum sum = Scan(c.rentals, "ski");
    EXPECT_EQ(sum.Sum, c.sum);
    EXPECT_EQ(sum.Count, c.count);
    EXPECT_EQ(sum.Stop, c.stop);
  }
}

TEST_F(RentalScan, TheEmptyTypeCountsOnlyRentalsWithoutAType) {
  const TDurationSum sum = Scan({{"05.06.2015", "2", ""}, {"05.06.2015", "3", "ski"}}, "");
  EXPECT_EQ(sum.Count, 1);
  EXPECT_EQ(sum.Sum, 2);
}

// Random tables with bad texts of every kind among them, split into every number of parts: the
// sum (whose value depends on the order of adding), the count and the stop are one pass's.
TEST_F(RentalScan, InPartsGivesWhatOnePassGives) {
  std::mt19937 random(17);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const kStarts[] = {"31.05.2015 23:59:59", "01.06.2015",         "10.06.2015 8:00:00",
                                 "17.06.2015",          "17.06.2015 0:00:01", "bad"};
  const char* const kDurations[] = {"1E16", "-1E16", "1", "2,5", "x"};
  for (int table = 0; table < 40; ++table) {
    Rentals rentals(static_cast<std::size_t>(below(60)));
    const int badOneIn = table % 2 ? 10 : 1000;
    for (Rental& r : rentals) {
      r.start = kStarts[below(badOneIn) == 0 ? 5 : below(5)];
      r.duration = kDurations[below(badOneIn) == 0 ? 4 : below(4)];
      r.type = below(4) ? "ski" : "skate";
    }
    const TDurationSum expected = OnePass(rentals, "ski");
    const int n = static_cast<int>(rentals.size());
    for (const int parts : {1, 2, 3, 5, 7, 16, n, n + 5}) {
      if (parts < 1) continue;
      SCOPED_TRACE(std::to_string(n) + " rows, " + std::to_string(parts) + " parts");
      testing::SetParts(parts);
      const TDurationSum sum = Scan(rentals, "ski");
      EXPECT_EQ(sum.Sum, expected.Sum);
      EXPECT_EQ(sum.Count, expected.Count);
      EXPECT_EQ(sum.Stop, expected.Stop);
    }
  }
}

}  // namespace
}  // namespace core
