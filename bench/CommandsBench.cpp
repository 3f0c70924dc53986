// The commands that open a dialog: the summaries shown for each type, a rental added through
// the record editor, and the delete of the current rental.
#include "BenchHarness.h"

namespace bench {

namespace {

// Runs command (a button's handler that opens a modal dialog); hook gets the dialog once it is
// up and must close it. False when no dialog opened.
bool WithModal(const std::function<void()>& command, const std::function<void(ui::TForm*)>& hook) {
  // The hook below holds this flag and the caller's hook by reference, so it must not outlive this
  // call: it either runs while command() is running or is removed before the return.
  bool opened = false;
  ui::testing::OnNextModal([&](ui::TForm* d) {
    opened = true;
    hook(d);
  });
  command();
  // A hook that never ran would still be waiting, with references to locals that are gone, and
  // would be handed the next dialog to open.
  if (!opened) ui::testing::ClearModalHooks();
  return opened;
}

}  // namespace

// One window serves all three periods, and its load is outside every timing. Each period opens the
// dialog afresh and times the button's click alone.
void Summaries() {
  TForm1* f = NewMainWindow();
  const int rows = Rentals(f);
  ReportFailures("summaries: load");
  static const char* const kPeriods[] = {"week", "month", "year"};
  // The lists in the controls hold ANSI text, so the type is converted before it is looked up, and
  // turned back with Utf8 for the output.
  const std::string type = ui::Ansi(u"Лыжи");
  for (int period = 0; period < 3; ++period) {
    const std::string name = std::string("summaries.") + kPeriods[period];
    std::vector<double> ms;
    std::string result;
    const bool opened = WithModal(
        [&] { f->BtnAverageClick(f->BtnAverage); },
        [&](ui::TForm* d) {
          auto* cmbTime = d->findChild<ui::TComboBox*>("CmbTime");
          auto* cmbType = d->findChild<ui::TComboBox*>("CmbType");
          auto* btnShow = d->findChild<ui::TButton*>("BtnShow");
          auto* lbResult = d->findChild<ui::TLabel*>("LbResult");
          if (!cmbTime || !cmbType || !btnShow || !lbResult) {
            Note(name + ": skipped, the dialog lacks CmbTime, CmbType, BtnShow or LbResult");
          } else if (cmbType->Items().IndexOf(type) < 0) {
            Note(name + ": skipped, the type list does not offer " + Utf8(type));
          } else {
            // The period's number doubles as the position in the dialog's list: 0 week, 1 month, 2
            // year, as in kPeriods. Both choices are made before the clock starts.
            cmbTime->SetItemIndex(period);
            cmbType->SetItemIndex(cmbType->Items().IndexOf(type));
            // The repetition happens inside the open dialog, so neither its opening nor its
            // closing is measured.
            ms = Repeat([&] {
              const auto start = Clock::now();
              btnShow->Click();
              return MsSince(start);
            });
            result = lbResult->Caption();
          }
          d->Close();
        });
    ReportFailures(name);
    // The three periods go through the same button, so the other two would fail alike: one note is
    // enough and the loop ends.
    if (!opened) {
      Note("summaries: skipped, BtnAverageClick opened no dialog (no summaries yet?)");
      break;
    }
    if (!result.empty()) {
      std::printf("VALUE\t%s\t%s\n", name.c_str(), Utf8(result).c_str());
      std::fflush(stdout);
    }
    // After a skip ms is empty and Result prints nothing, which leaves the note as the only output
    // for that period.
    Result(name, rows, ms);
  }
  DeleteMainWindow(f);
}

// Each pass yields two times, the whole command and the part after the dialog, so it has its own
// loop instead of Repeat. The rows reported are those before the first addition, though each pass
// leaves the table one rental longer.
void Add() {
  TForm1* f = NewMainWindow();
  const int rows = Rentals(f);
  std::vector<double> whole, afterClose;
  bool skipped = false;
  for (int i = 0; i < g.runs && !skipped; ++i) {
    const int before = f->Table->RowCount();
    Clock::time_point closed;
    const auto start = Clock::now();
    const bool opened = WithModal([&] { f->BtnAddClick(f->BtnAdd); },
                                  [&](ui::TForm* d) {
                                    // The editor is painted before the user can confirm it:
                                    // its paint is part of the whole command, not of what
                                    // follows the confirmation.
                                    QApplication::processEvents();
                                    auto* ok = d->findChild<ui::TButton*>("BtnOK");
                                    if (ok) {
                                      ok->Click();
                                    } else {
                                      Note("add: the record editor has no BtnOK");
                                      d->Close();
                                    }
                                    closed = Clock::now();
                                  });
    const double t = MsSince(start);
    // A time counts only if the table grew by exactly one row. This test also guards the use of
    // closed below, which is set only when a dialog opened.
    if (!opened || f->Table->RowCount() != before + 1) {
      Note(std::string("add: skipped, BtnAddClick ") +
           (opened ? "added no row" : "opened no dialog") + " (no record editor yet?)");
      skipped = true;
      break;
    }
    whole.push_back(t);
    afterClose.push_back(std::chrono::duration<double, std::milli>(Clock::now() - closed).count());
  }
  ReportFailures("add");
  Result("add", rows, whole);
  Result("add.after-dialog", rows, afterClose);
  DeleteMainWindow(f);
}

// Each run removes the rental at the top of the same window, so the register shrinks by one each
// time and must hold at least as many rentals as runs.
void Delete() {
  TForm1* f = NewMainWindow();
  const int rows = Rentals(f);
  if (rows < g.runs) {
    Note("delete: skipped, fewer rentals than runs");
    DeleteMainWindow(f);
    return;
  }
  const auto ms = Repeat([&]() -> double {
    const int before = f->Table->RowCount();
    // The rental below the one to be deleted is remembered by its text in column 4. The copy is
    // taken now, as the rows move up during the delete.
    const std::string second(f->Table->Cells(4, 3));
    f->Table->SetRow(2);
    QApplication::processEvents();  // the scroll into view is not the delete's cost
    const auto start = Clock::now();
    f->BtnDelClick(f->BtnDel);
    const double t = MsSince(start);
    // Two things must hold: one row fewer, and the text from row 3 now in row 2. The count alone
    // would not tell whether the right row went.
    if (f->Table->RowCount() != before - 1 || f->Table->Cells(4, 2) != second) {
      Note("delete: BtnDelClick did not remove the first rental");
      // A negative time stops Repeat, which still returns the runs measured before this one.
      return -1;
    }
    return t;
  });
  ReportFailures("delete");
  Result("delete", rows, ms);
  DeleteMainWindow(f);
}

}  // namespace bench
