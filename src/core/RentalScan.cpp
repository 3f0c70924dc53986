#include "core/RentalScan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/Convert.h"
#include "core/DateTimeText.h"
#include "core/Parallel.h"

namespace core {

namespace {

// What one row of the scan is: counted (with its duration), passed over, or a row whose texts
// do not convert.
enum class Row { Counted, Skipped, Bad };

struct RowScan {
  std::vector<double> durations;  // of the counted rows, in row order
  int stop = 0;                   // the first row that does not convert; the end when none
};

// Rows first to last - 1 through test(r, duration), in parts on several cores at once when
// there are many. Each part stops at its first bad row; the parts' findings are joined in row
// order up to the lowest bad row, which gives what one pass from first stopping at a bad row
// gives. test must be safe to run on several threads at once: it only reads.
template <typename Test>
RowScan ScanRowsInParts(int first, int last, const Test& test) {
  constexpr std::size_t kRowsPerPart = 20'000;  // fewer rows take less time than a thread's start
  const std::int64_t n = std::max(0, last - first);
  const int parts = PartsFor(static_cast<std::size_t>(n), kRowsPerPart);
  auto bound = [&](int k) { return first + static_cast<int>(n * k / parts); };
  std::vector<RowScan> found(static_cast<std::size_t>(parts));
  RunParts(parts, [&](int k) {
    const int to = bound(k + 1);
    std::vector<double> durations;  // a vector of its own: no shared cache line written per row
    int r = bound(k);
    for (double duration = 0; r < to; ++r) {
      const Row row = test(r, duration);
      if (row == Row::Bad) break;
      if (row == Row::Counted) durations.push_back(duration);
    }
    found[static_cast<std::size_t>(k)] = {std::move(durations), r};
  });

  RowScan all;
  all.stop = std::max(first, last);
  for (int k = 0; k < parts; ++k) {
    const RowScan& part = found[static_cast<std::size_t>(k)];
    all.durations.insert(all.durations.end(), part.durations.begin(), part.durations.end());
    if (part.stop < bound(k + 1)) {
      all.stop = part.stop;
      break;
    }
  }
  return all;
}

}  // namespace

// The texts are read with the converters that do not throw, since the rows are tested on
// several threads at once; a bad one stops the scan at its row.
TDurationSum SumDurations(int first, int last, TDateTime from, TDateTime to, std::string_view type,
                          const TextOf& startOf, const TextOf& typeOf, const TextOf& durationOf) {
  const RowScan scan = ScanRowsInParts(first, last, [&](int r, double& duration) {
    TDateTime t;
    if (!TryStrToDateTime(startOf(r), t)) return Row::Bad;
    if (!(from <= t && t <= to) || typeOf(r) != type) return Row::Skipped;
    return TryStrToFloat(durationOf(r), duration) ? Row::Counted : Row::Bad;
  });
  // Floating-point sums depend on the order: this is the sum of adding row after row.
  TDurationSum sum;
  for (const double duration : scan.durations) {
    sum.Sum += duration;
    ++sum.Count;
  }
  sum.Stop = scan.stop;
  return sum;
}

}  // namespace core
