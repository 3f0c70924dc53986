#include "Unit4.h"

TAverageDialog* AverageDialog = nullptr;

TAverageDialog::TAverageDialog(ui::TObject* Owner) : ui::TForm(Owner) {
  setupUi(this);
  Loaded();
}
