#include "Unit1.h"

#include <exception>
#include <string>
#include <string_view>

#include "RentalTable.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "core/Convert.h"
#include "core/DateTimeText.h"
#include "core/TextFile.h"
#include "ui/Application.h"
#include "ui/GridAccessible.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(ui::TObject* Owner) : ui::TForm(Owner) {
  setupUi(this);
  OnCreate = ui::Bind(this, &TForm1::FormCreate);
  BtnAdd->OnClick = ui::Bind(this, &TForm1::BtnAddClick);
  BtnTypes->OnClick = ui::Bind(this, &TForm1::BtnTypesClick);
  BtnEdit->OnClick = ui::Bind(this, &TForm1::BtnEditClick);
  BtnDel->OnClick = ui::Bind(this, &TForm1::BtnDelClick);
  BtnSave->OnClick = ui::Bind(this, &TForm1::BtnSaveClick);
  BtnSort->OnClick = ui::Bind(this, &TForm1::BtnSortClick);
  BtnAverage->OnClick = ui::Bind(this, &TForm1::BtnAverageClick);
  Loaded();
}

bool LoadDataWhileShown = false;

namespace {

// The rentals of "data.txt", open for reading, appended to rows: one row per started group of
// five lines, its lines in column order.
void ReadRentals(core::TextFile& file, core::CellStore& rows) {
  // A big register is read on several cores at once, straight into rows; a file that cannot be
  // split so (or a failed read) goes the loop's way.
  if (rows.AppendRows(file.SplitLines(kRentalCols))) return;
  std::string_view line;  // a view of the file's buffer, copied into the table at once
  // The end is asked for only before each rental: a short last group still makes a row.
  while (!file.Eof()) {
    const int r = rows.RowCount();
    rows.SetRowCount(r + 1);
    for (int k = 0; k < kRentalCols; ++k) {
      file.ReadLn(line);
      rows.Set(k, r, line);
    }
  }
}

}  // namespace

// Sets up the table, then loads "data.txt". A file that cannot be opened fails here; with
// LoadDataWhileShown the rest of the load goes on while the window is shown, and its failure is
// raised when it ends. A register not read whole is never saved over (BtnSaveClick,
// ui::TLoadedFile).
void TForm1::FormCreate(ui::TObject* /*Sender*/) {
  static const char16_t* const kTitles[kRentalCols] = {
      u"Дата, время", u"Продолжительность", u"Цена часа", u"Тип инвентаря", u"ФИО арендатора"};
  static const int kWidths[kRentalCols] = {100, 110, 60, 100, 200};
  for (int k = 0; k < kRentalCols; ++k) {
    Table->SetCells(k, kTitleRow, ui::Ansi(kTitles[k]));
    Table->SetColWidths(k, kWidths[k]);
  }

  const std::shared_ptr<core::TextFile> file = dataFile_.OpenForReading();
  const auto failed = [this](std::exception_ptr failure) {
    if (failure) dataFile_.ReadFailed(failure);
  };
  try {
    Table->LoadRows(
        [file](core::CellStore& rows) {
          ReadRentals(*file, rows);
          file->Close();
        },
        failed, LoadDataWhileShown);
  } catch (...) {
    failed(std::current_exception());  // a load that could not even start (no memory left)
  }
}

// Every command acts on the whole table: while the load goes on, it first waits for it, and a
// failure of the load ends the command.
void TForm1::WaitForLoad() { Table->FinishLoading(); }

// Writes the rentals, from the first rental row to the last, five lines each. The file is replaced
// only once all is written; never after a load that failed other than on a missing file, whose
// failure is shown instead; and a register another program changed since it was loaded or saved
// only when the user says so (otherwise nothing is written and the table stays as it is).
void TForm1::BtnSaveClick(ui::TObject* /*Sender*/) {
  WaitForLoad();
  // Each cell a line; rows that still lie as they were loaded go out in large blocks.
  dataFile_.Save(this,
                 [this](core::TextFile& file) { Table->Store().WriteRows(kFirstRentalRow, file); });
}

// Deletes the current rental; nothing when the current row is the spacer row.
void TForm1::BtnDelClick(ui::TObject* /*Sender*/) {
  WaitForLoad();
  const int c = Table->Row();
  if (c < kFirstRentalRow) return;
  Table->DeleteRow(c);        // the rows below move up; a current last row moves up with them
  ui::TellCurrentRow(Table);  // heard without the focus leaving the button
}

// ---------------------------------------------------------------------------------------------
// Opens a fresh type dialog, which reads "types.txt" as it is created; its result is not used.
// It replaces the last command's dialog, which is deleted rather than kept hidden to the end:
// each kept one would hold half a megabyte and slow down every later one.
void TForm1::BtnTypesClick(ui::TObject* /*Sender*/) {
  WaitForLoad();
  ui::FreeAndNil(TypeDialog);
  TypeDialog = new TTypeDialog(this);
  TypeDialog->ShowModal();
}

// ---------------------------------------------------------------------------------------------
// Opens the record editor in add mode and appends the new rental.
void TForm1::BtnAddClick(ui::TObject* /*Sender*/) {
  WaitForLoad();
  ui::FreeAndNil(AddRowDialog);  // the last command's editor (see BtnTypesClick)
  AddRowDialog = new TAddRowDialog(this);
  AddRowDialog->Grid = nullptr;
  if (AddRowDialog->ShowModal() != ui::mrOk) return;
  const int r = Table->RowCount();
  Table->SetRowCount(r + 1);
  SetRowFromEditor(r);
}

// ---------------------------------------------------------------------------------------------
// Opens the record editor on the current rental and writes it back; nothing while the current
// row is the spacer row.
void TForm1::BtnEditClick(ui::TObject* /*Sender*/) {
  WaitForLoad();
  ui::FreeAndNil(AddRowDialog);
  AddRowDialog = new TAddRowDialog(this);
  AddRowDialog->Grid = Table;
  if (Table->Row() < kFirstRentalRow) return;
  if (AddRowDialog->ShowModal() != ui::mrOk) return;
  SetRowFromEditor(Table->Row());
}

// The record editor's five values into row r, in column order.
void TForm1::SetRowFromEditor(int r) {
  Table->SetCells(kStartCol, r, core::DateTimeToStr(AddRowDialog->Picker->DateTime()));
  Table->SetCells(kDurationCol, r, core::IntToStr(AddRowDialog->SpinDur->Value()));
  Table->SetCells(kPriceCol, r, core::IntToStr(AddRowDialog->SpinPrice->Value()));
  Table->SetCells(kTypeCol, r, AddRowDialog->CmbType->Text());  // empty when no type is chosen
  Table->SetCells(kNameCol, r, AddRowDialog->EditName->Text());
}

// ---------------------------------------------------------------------------------------------
// Sorts the rentals stably in CompareRows's order (the column chosen in CmbSort, descending when
// ChkSort is ticked), each key read once and each row moved once. A number cell that is not a
// number text stops it before any row moves, naming the first bad cell in table order.
void TForm1::BtnSortClick(ui::TObject* /*Sender*/) {
  WaitForLoad();
  // The spacer row holds no rental, and stays empty whatever happens below.
  for (int k = 0; k < kRentalCols; ++k) Table->SetCells(k, kSpacerRow, "");
  const int col = CmbSort->ItemIndex();
  Table->SortRows(kFirstRentalRow, col, col == kDurationCol || col == kPriceCol,
                  ChkSort->Checked());
  ui::TellCurrentRow(Table);  // the current row holds another rental now
}

// ---------------------------------------------------------------------------------------------
// The sort's order of rows a and b: the column chosen in CmbSort, numbers for the duration and
// the price (the cell of row a read first, so its text is named when both are bad), text
// order by unsigned byte codes for the others; negated when ChkSort is ticked. The sort
// command orders by keys read once (core::SortRows) in exactly this order.
int TForm1::CompareRows(int a, int b) {
  const int col = CmbSort->ItemIndex();
  int result;
  if (col == kDurationCol || col == kPriceCol) {
    const int x = core::StrToInt(Table->Cells(col, a));
    const int y = core::StrToInt(Table->Cells(col, b));
    result = x < y ? -1 : (x > y ? 1 : 0);
  } else {
    const int order = core::CompareStr(Table->Cells(col, a), Table->Cells(col, b));
    result = order > 0 ? 1 : (order < 0 ? -1 : 0);
  }
  return ChkSort->Checked() ? -result : result;
}

// ---------------------------------------------------------------------------------------------
// Opens the summaries dialog: a fresh one on the table, so its type list is read anew. It
// stays, hidden, until the next one replaces it (see BtnTypesClick).
void TForm1::BtnAverageClick(ui::TObject* /*Sender*/) {
  WaitForLoad();
  ui::FreeAndNil(AverageDialog);
  AverageDialog = new TAverageDialog(this);
  AverageDialog->Grid = Table;
  AverageDialog->ShowModal();
}
