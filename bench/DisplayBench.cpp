// The table on the screen: scrolling through the register and painting the visible rows.
#include "BenchHarness.h"

namespace bench {

// One window serves all runs, and each run times a jump to the end and back, waiting for a paint
// after each jump. With 102 table rows and 20 visible, the target top row is 82; a table that fits
// keeps its present top.
void Scroll() {
  TForm1* f = NewMainWindow();
  const int rows = Rentals(f);
  f->Show();
  PaintCounter painted(f->Table->viewport());
  if (!painted.WaitBeyond(0)) Note("scroll: the table was never painted");
  const int top = f->Table->TopRow();
  const int last = std::max(top, f->Table->RowCount() - f->Table->VisibleRowCount());
  const auto ms = Repeat([&]() -> double {
    const auto start = Clock::now();
    f->Table->SetTopRow(last);
    if (!painted.WaitBeyond(painted.Count())) {
      Note("scroll: no paint after scrolling to the end");
      return -1;
    }
    // Read before the scroll back overwrites it; compared only once the time is taken.
    const int reached = f->Table->TopRow();
    f->Table->SetTopRow(top);
    if (!painted.WaitBeyond(painted.Count())) {
      Note("scroll: no paint after scrolling back");
      return -1;
    }
    const double t = MsSince(start);
    if (reached != last && rows > f->Table->VisibleRowCount())
      Note("scroll: the end was not reached");
    return t;
  });
  ReportFailures("scroll");
  Result("scroll", rows, ms);
  DeleteMainWindow(f);
}

// Each run needs a new window, because only its first showing is timed; creation and loading stay
// outside the clock.
void Paint() {
  int rows = 0;
  const auto ms = Repeat([&]() -> double {
    TForm1* f = NewMainWindow();
    rows = Rentals(f);
    PaintCounter painted(f->Table->viewport());
    const auto start = Clock::now();
    f->Show();
    const bool ok = painted.WaitBeyond(0);
    const double t = MsSince(start);
    DeleteMainWindow(f);
    // The window is already deleted here, so a failed run leaves none behind.
    if (!ok) {
      Note("paint: the table was never painted");
      return -1;
    }
    return t;
  });
  ReportFailures("paint");
  Result("paint", rows, ms);
}

}  // namespace bench
