#include "Unit4.h"

#include <string>
#include <string_view>

#include "core/Convert.h"
#include "core/DateUtils.h"
#include "core/TextFile.h"

TAverageDialog* AverageDialog = nullptr;

TAverageDialog::TAverageDialog(ui::TObject* Owner) : ui::TForm(Owner) {
  setupUi(this);
  OnCreate = ui::Bind(this, &TAverageDialog::FormCreate);
  BtnShow->OnClick = ui::Bind(this, &TAverageDialog::BtnShowClick);
  Loaded();
}

// Fills the type list from "types.txt": every non-empty line, in file order, unchanged.
void TAverageDialog::FormCreate(ui::TObject* /*Sender*/) {
  core::TextFile file("types.txt");
  file.Reset();
  std::string line;
  while (!file.Eof()) {
    file.ReadLn(line);
    if (line.empty()) continue;
    CmbType->Items().Add(line);
  }
  file.Close();
}

// The average duration of the rentals of the chosen type from the period start through the
// start of today, both ends included.
void TAverageDialog::BtnShowClick(ui::TObject* /*Sender*/) {
  // The period start: step back from today until the day just passed is a Monday (week), the
  // first of a month (month) or 1 January (year), then one day on again.
  const core::TDateTime upper = core::Date();
  core::TDateTime d = upper;
  int target = 1;
  int v;
  do {
    switch (CmbTime->ItemIndex()) {
      case 1:
        v = core::DayOf(d);
        break;
      case 2:
        v = core::DayOfTheYear(d);
        break;
      default:
        v = core::DayOfWeek(d);  // Sunday 1, Monday 2
        target = 2;
        break;
    }
    d = core::IncDay(d, -1);
  } while (v != target);
  const core::TDateTime start = core::IncDay(d, 1);

  const std::string type = CmbType->Text();  // empty when no type is chosen
  double sum = 0;
  int count = 0;

  // The caption goes to the label after every row, and a failure leaves the one of the rows
  // before it. The label is repainted only once the click has been handled, so writing the
  // caption once, when the scan ends or fails, shows exactly the same; it spares a number
  // conversion and a label resize per row.
  struct CaptionOnExit {
    ui::TLabel* label;
    const double& total;
    const int& counted;
    bool rowDone = false;
    ~CaptionOnExit() {
      if (rowDone) label->SetCaption(counted == 0 ? "0" : core::FloatToStr(total / counted));
    }
  } caption{LbResult, sum, count};

  const int rows = Grid != nullptr ? Grid->RowCount() : 0;
  for (int r = 2; r < rows; ++r) {
    const core::TDateTime t = core::StrToDateTime(Grid->Cells(0, r));
    if (start <= t && t <= upper && Grid->Cells(3, r) == std::string_view(type)) {
      sum += core::StrToFloat(Grid->Cells(1, r));
      ++count;
    }
    caption.rowDone = true;
  }
}
