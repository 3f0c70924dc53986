#include "Unit4.h"

#include <string>

#include "RentalTable.h"
#include "Unit3.h"
#include "core/Convert.h"
#include "core/DateTimeText.h"
#include "core/DateUtils.h"
#include "core/PeriodStart.h"
#include "core/RentalScan.h"

ui::TFormVar<TAverageDialog> AverageDialog;

TAverageDialog::TAverageDialog(ui::TObject* Owner) : ui::TForm(Owner) {
  setupUi(this);
  OnCreate = ui::Bind(this, &TAverageDialog::FormCreate);
  BtnShow->OnClick = ui::Bind(this, &TAverageDialog::BtnShowClick);
  Loaded();
}

// Fills the type list from "types.txt".
void TAverageDialog::FormCreate(ui::TObject* /*Sender*/) { AddTypeNames(CmbType->Items()); }

// The average duration of the rentals of the chosen type from the period start through the
// start of today, both ends included.
void TAverageDialog::BtnShowClick(ui::TObject* /*Sender*/) {
  const core::TDateTime upper = core::Date();
  const int item = CmbTime->ItemIndex();
  const core::TDateTime start = core::PeriodStart(upper, item == 1   ? core::TPeriod::Month
                                                         : item == 2 ? core::TPeriod::Year
                                                                     : core::TPeriod::Week);

  // The type chosen is the empty text when none is.
  const std::string type = CmbType->Text();
  const int rows = Grid != nullptr ? Grid->RowCount() : 0;
  const core::TDurationSum sum = core::SumDurations(
      kFirstRentalRow, rows, start, upper, type,
      [this](int r) { return Grid->Cells(kStartCol, r); },
      [this](int r) { return Grid->Cells(kTypeCol, r); },
      [this](int r) { return Grid->Cells(kDurationCol, r); });

  // The average of the rows scanned before the stop; the caption stays as it was when the scan
  // stopped at its first row or the table holds no rentals.
  if (sum.Stop > kFirstRentalRow)
    LbResult->SetCaption(sum.Count == 0 ? "0" : core::FloatToStr(sum.Sum / sum.Count));
  // A row that stopped the scan: reading its texts again with the converters that throw raises
  // its failure.
  if (sum.Stop < rows) {
    core::StrToDateTime(Grid->Cells(kStartCol, sum.Stop));
    core::StrToFloat(Grid->Cells(kDurationCol, sum.Stop));
  }
}
