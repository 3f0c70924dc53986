#include "Unit2.h"

#include <string>

#include "RentalTable.h"
#include "Unit3.h"
#include "core/Convert.h"
#include "core/DateTimeText.h"
#include "ui/StrUtils.h"

ui::TFormVar<TAddRowDialog> AddRowDialog;

TAddRowDialog::TAddRowDialog(ui::TObject* Owner) : ui::TForm(Owner) {
  setupUi(this);
  OnShow = ui::Bind(this, &TAddRowDialog::FormCreate);
  Loaded();
}

// Reads the type list; in edit mode then sets the controls from the current row, in column
// order. A failure ends the handler there: the controls not yet set keep their initial values.
void TAddRowDialog::FormCreate(ui::TObject* /*Sender*/) {
  AddTypeNames(CmbType->Items());
  if (Grid == nullptr) return;
  const int r = Grid->Row();
  Picker->SetDateTime(core::StrToDateTime(Grid->Cells(kStartCol, r)));
  // The spin edits bring the numbers into their bounds, 1 to 1000000.
  SpinDur->SetValue(core::StrToInt(Grid->Cells(kDurationCol, r)));
  SpinPrice->SetValue(core::StrToInt(Grid->Cells(kPriceCol, r)));
  const std::string type(Grid->Cells(kTypeCol, r));
  for (int i = 0; i < CmbType->Items().Count(); ++i)
    if (ui::AnsiSameText(CmbType->Items().Strings(i), type)) {
      CmbType->SetItemIndex(i);
      break;
    }
  EditName->SetText(Grid->Cells(kNameCol, r));
}
