#include "Unit2.h"

TAddRowDialog* AddRowDialog = nullptr;

TAddRowDialog::TAddRowDialog(ui::TObject* Owner) : ui::TForm(Owner) {
  setupUi(this);
  Loaded();
}
