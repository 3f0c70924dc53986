#pragma once
// The summaries dialog: the average rental duration of one equipment type from the start of the
// current week, month or year up to the start of today.
#include "ui/Forms.h"
#include "ui/Grids.h"
#include "ui_Unit4.h"

class TAverageDialog : public ui::TForm, public Ui_TAverageDialog {
 public:
  // Controls (from Unit4.ui): BtnShow, CmbTime, CmbType, Label1, Label2, LbResult.
  explicit TAverageDialog(ui::TObject* Owner);

  void FormCreate(ui::TObject* Sender);
  void BtnShowClick(ui::TObject* Sender);

  // The main window's table the dialog reads, set by the command that opens it; not owned.
  // Unset in the instance made at start-up, which is never shown.
  ui::TStringGrid* Grid = nullptr;
};

extern ui::TFormVar<TAverageDialog> AverageDialog;
