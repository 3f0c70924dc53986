#include "Unit4.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Unit3.h"
#include "core/Convert.h"
#include "core/DateUtils.h"
#include "core/Parallel.h"

ui::TFormVar<TAverageDialog> AverageDialog;

TAverageDialog::TAverageDialog(ui::TObject* Owner) : ui::TForm(Owner) {
  setupUi(this);
  OnCreate = ui::Bind(this, &TAverageDialog::FormCreate);
  BtnShow->OnClick = ui::Bind(this, &TAverageDialog::BtnShowClick);
  Loaded();
}

// Fills the type list from "types.txt".
void TAverageDialog::FormCreate(ui::TObject* /*Sender*/) { AddTypeNames(CmbType->Items()); }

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
  const int parts = core::PartsFor(static_cast<std::size_t>(n), kRowsPerPart);
  auto bound = [&](int k) { return first + static_cast<int>(n * k / parts); };
  std::vector<RowScan> found(static_cast<std::size_t>(parts));
  core::RunParts(parts, [&](int k) {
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

// The average duration of the rentals of the chosen type from the period start through the
// start of today, both ends included.
void TAverageDialog::BtnShowClick(ui::TObject* /*Sender*/) {
  // The period start: step back from today until the day just passed is a Monday (week), the
  // first of a month (month) or 1 January (year), then one day on again.
  const core::TDateTime upper = core::Date();
  core::TDateTime d = upper;
  int target = 1;
  int v;
  do {
    switch (CmbTime->ItemIndex()) {
      case 1:
        v = core::DayOf(d);
        break;
      case 2:
        v = core::DayOfTheYear(d);
        break;
      default:
        v = core::DayOfWeek(d);  // Sunday 1, Monday 2
        target = 2;
        break;
    }
    d = core::IncDay(d, -1);
  } while (v != target);
  const core::TDateTime start = core::IncDay(d, 1);

  // A row counts when its date lies in the period and its type is the chosen one (the empty
  // text when none is chosen); only then are its type and duration read. The rows are tested
  // on several cores at once, so the texts are read with the converters that do not throw, and
  // a bad one stops the scan at its row.
  const std::string type = CmbType->Text();
  const std::string_view chosen = type;
  const int rows = Grid != nullptr ? Grid->RowCount() : 0;
  const RowScan scan = ScanRowsInParts(2, rows, [&](int r, double& duration) {
    core::TDateTime t;
    if (!core::TryStrToDateTime(Grid->Cells(0, r), t)) return Row::Bad;
    if (!(start <= t && t <= upper) || Grid->Cells(3, r) != chosen) return Row::Skipped;
    return core::TryStrToFloat(Grid->Cells(1, r), duration) ? Row::Counted : Row::Bad;
  });

  // The durations added here, in row order: floating-point sums depend on the order, and this
  // is the sum of adding row after row.
  double sum = 0;
  int count = 0;
  for (const double duration : scan.durations) {
    sum += duration;
    ++count;
  }
  // The caption of the rows before the stop; none when the scan stopped at its first row or
  // the table holds no rentals.
  if (scan.stop > 2) LbResult->SetCaption(count == 0 ? "0" : core::FloatToStr(sum / count));
  // A bad row: its texts read again by the converters that throw, which raise its failure.
  if (scan.stop < rows) {
    core::StrToDateTime(Grid->Cells(0, scan.stop));
    core::StrToFloat(Grid->Cells(1, scan.stop));
  }
}
