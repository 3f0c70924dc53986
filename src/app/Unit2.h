#pragma once
// The record editor: adds a rental, or edits the current one of Grid.
#include "ui/Forms.h"
#include "ui/Grids.h"
#include "ui_Unit2.h"

class TAddRowDialog : public ui::TForm, public Ui_TAddRowDialog {
 public:
  explicit TAddRowDialog(ui::TObject* Owner);

  // The main window's table the dialog works on; not owned.
  ui::TStringGrid* Grid = nullptr;
};

extern TAddRowDialog* AddRowDialog;
