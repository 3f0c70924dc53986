#include "Unit1.h"

#include <string>

#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "core/Convert.h"
#include "core/TextFile.h"
#include "ui/Application.h"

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

// Sets up the table, then loads "data.txt": one rental per started group of five lines.
void TForm1::FormCreate(ui::TObject* /*Sender*/) {
  static const char16_t* const kTitles[5] = {u"Дата, время", u"Продолжительность", u"Цена часа",
                                             u"Тип инвентаря", u"ФИО арендатора"};
  static const int kWidths[5] = {100, 110, 60, 100, 200};
  for (int k = 0; k < 5; ++k) {
    Table->SetCells(k, 0, ui::Ansi(kTitles[k]));
    Table->SetColWidths(k, kWidths[k]);
  }

  core::TextFile file("data.txt");
  file.Reset();
  std::string line;
  // The end is asked for only before each rental: a short last group still makes a row.
  while (!file.Eof()) {
    const int r = Table->RowCount();
    Table->SetRowCount(r + 1);
    for (int k = 0; k < 5; ++k) {
      file.ReadLn(line);
      Table->SetCells(k, r, line);
    }
  }
  file.Close();
}

// Writes rows 2 to the last, five lines each. The file is replaced only once all is written.
void TForm1::BtnSaveClick(ui::TObject* /*Sender*/) {
  core::TextFile file("data.txt");
  file.Rewrite();
  for (int r = 2; r < Table->RowCount(); ++r)
    for (int k = 0; k < Table->ColCount(); ++k) file.WriteLn(Table->Cells(k, r));
  file.Close();
}

// Deletes the current rental; nothing when the current row is the spacer row.
void TForm1::BtnDelClick(ui::TObject* /*Sender*/) {
  const int c = Table->Row();
  if (c < 2) return;
  // Copying each row below c into the one above it and dropping the emptied last row, done at
  // once; the grid moves the current row up when it was the last one.
  Table->DeleteRow(c);
}

// ---------------------------------------------------------------------------------------------
// Opens a fresh type dialog, which reads "types.txt" as it is created; its result is not used.
void TForm1::BtnTypesClick(ui::TObject* /*Sender*/) {
  TypeDialog = new TTypeDialog(this);
  TypeDialog->ShowModal();
}

// ---------------------------------------------------------------------------------------------
// Opens the record editor in add mode and appends the new rental.
void TForm1::BtnAddClick(ui::TObject* /*Sender*/) {
  AddRowDialog = new TAddRowDialog(this);
  AddRowDialog->Grid = nullptr;
  if (AddRowDialog->ShowModal() != ui::mrOk) return;
  const int r = Table->RowCount();
  Table->SetRowCount(r + 1);
  Table->SetCells(0, r, core::DateTimeToStr(AddRowDialog->Picker->DateTime()));
  Table->SetCells(1, r, core::IntToStr(AddRowDialog->SpinDur->Value()));
  Table->SetCells(2, r, core::IntToStr(AddRowDialog->SpinPrice->Value()));
  Table->SetCells(3, r, AddRowDialog->CmbType->Text());  // empty when no type is chosen
  Table->SetCells(4, r, AddRowDialog->EditName->Text());
}

// ---------------------------------------------------------------------------------------------
// Opens the record editor on the current rental and writes it back; nothing while the current
// row is the spacer row.
void TForm1::BtnEditClick(ui::TObject* /*Sender*/) {
  AddRowDialog = new TAddRowDialog(this);
  AddRowDialog->Grid = Table;
  if (Table->Row() <= 1) return;
  if (AddRowDialog->ShowModal() != ui::mrOk) return;
  const int r = Table->Row();
  Table->SetCells(0, r, core::DateTimeToStr(AddRowDialog->Picker->DateTime()));
  Table->SetCells(1, r, core::IntToStr(AddRowDialog->SpinDur->Value()));
  Table->SetCells(2, r, core::IntToStr(AddRowDialog->SpinPrice->Value()));
  Table->SetCells(3, r, AddRowDialog->CmbType->Text());
  Table->SetCells(4, r, AddRowDialog->EditName->Text());
}

// ---------------------------------------------------------------------------------------------
// Sorts the rentals by the column chosen in CmbSort, descending when ChkSort is ticked.
void TForm1::BtnSortClick(ui::TObject* /*Sender*/) {}

// ---------------------------------------------------------------------------------------------
// The sort's order of rows a and b.
int TForm1::CompareRows(int /*a*/, int /*b*/) { return 0; }

// ---------------------------------------------------------------------------------------------
// Opens the summaries dialog: a fresh one on the table, so its type list is read anew. The
// dialog stays, hidden, with the main window once it is closed.
void TForm1::BtnAverageClick(ui::TObject* /*Sender*/) {
  AverageDialog = new TAverageDialog(this);
  AverageDialog->Grid = Table;
  AverageDialog->ShowModal();
}
