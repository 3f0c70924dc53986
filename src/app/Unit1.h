#pragma once
// The main window: the rental table, loading and saving it, deleting, sorting, and the
// commands that open the dialogs.
#include "ui/Forms.h"
#include "ui/LoadedFile.h"
#include "ui_Unit1.h"

class TForm1 : public ui::TForm, public Ui_TForm1 {
  // "data.txt": the version the load found or the last save wrote, and the load's failure
  // that every save raises again.
  ui::TLoadedFile dataFile_{"data.txt"};

 public:
  // Controls (from Unit1.ui): Table, BtnAdd, BtnTypes, BtnEdit, BtnDel, BtnSave, BtnSort,
  // CmbSort, ChkSort, BtnAverage.
  explicit TForm1(ui::TObject* Owner);

  void FormCreate(ui::TObject* Sender);
  void BtnAddClick(ui::TObject* Sender);
  void BtnTypesClick(ui::TObject* Sender);
  void BtnEditClick(ui::TObject* Sender);
  void BtnDelClick(ui::TObject* Sender);
  void BtnSaveClick(ui::TObject* Sender);
  void BtnSortClick(ui::TObject* Sender);
  void BtnAverageClick(ui::TObject* Sender);

  // Not a handler: the sort's order of rows a and b, negative, zero or positive as a comes
  // before b, ties with it or comes after it. It is the one written form of that order:
  // BtnSortClick orders the rentals exactly as it compares them (by keys read once), and the
  // reference insertion sorts of the tests and the benchmark call it.
  int CompareRows(int a, int b);

 private:
  // The add and edit commands' last step: the record editor's values into row r.
  void SetRowFromEditor(int r);
  // The first step of every command: the load ended, the table whole.
  void WaitForLoad();
};

extern TForm1* Form1;

// Whether the main window's creation only starts the load of "data.txt", which then goes on
// while the window is shown (the program's start-up sets it, so that the window is up at once
// whatever the register's size); otherwise the creation ends with the table loaded.
extern bool LoadDataWhileShown;
