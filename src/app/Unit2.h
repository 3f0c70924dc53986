#pragma once
// The record editor: adds a rental, or edits the current one of Grid.
#include "ui/Forms.h"
#include "ui/Grids.h"
#include "ui_Unit2.h"

class TAddRowDialog : public ui::TForm, public Ui_TAddRowDialog {
 public:
  // Controls (from Unit2.ui): Picker, Label1 to Label5, SpinDur, SpinPrice, CmbType, EditName,
  // BtnOK (modal result 1), BtnCancel (modal result 2, Esc).
  explicit TAddRowDialog(ui::TObject* Owner);

  // Bound to the show event: runs each time the editor is shown, not when it is created.
  void FormCreate(ui::TObject* Sender);

  // The main window's table the dialog works on; not owned. nullptr: add mode.
  ui::TStringGrid* Grid = nullptr;
};

extern ui::TFormVar<TAddRowDialog> AddRowDialog;
