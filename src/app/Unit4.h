#pragma once
// The summaries dialog: the average rental duration of one equipment type.
#include "ui/Forms.h"
#include "ui/Grids.h"
#include "ui_Unit4.h"

class TAverageDialog : public ui::TForm, public Ui_TAverageDialog {
 public:
  explicit TAverageDialog(ui::TObject* Owner);

  // The main window's table the dialog works on; not owned.
  ui::TStringGrid* Grid = nullptr;
};

extern TAverageDialog* AverageDialog;
