#pragma once
// The type dialog: edits the list of equipment types kept in "types.txt", one name per line.
// Item 0 of ListTypes is the placeholder "Новый тип" from the layout; the names follow it.
#include <exception>

#include "core/TextFile.h"
#include "ui/Forms.h"
#include "ui_Unit3.h"

class TTypeDialog : public ui::TForm, public Ui_TTypeDialog {
  // The failure of reading "types.txt" when it left the list short of the file (anything but a
  // missing file): the save raises it again instead of writing over the file.
  std::exception_ptr readFailure_;
  // "types.txt" as the reading found it or the save wrote it (see TForm1).
  core::FileVersion typesVersion_;

 public:
  // Controls (from Unit3.ui): ListTypes, EditType, BtnAdd, BtnDel, BtnCancel, BtnOK.
  explicit TTypeDialog(ui::TObject* Owner);

  void FormCreate(ui::TObject* Sender);
  void EditTypeChange(ui::TObject* Sender);
  void BtnAddClick(ui::TObject* Sender);
  void ListTypesClick(ui::TObject* Sender);
  void BtnDelClick(ui::TObject* Sender);
  void BtnOKClick(ui::TObject* Sender);
};

extern ui::TFormVar<TTypeDialog> TypeDialog;

// Appends every non-empty line of "types.txt" to items, in file order, unchanged; the type
// lists of the record editor and the summaries come from here too. A failed read throws, the
// names read before it staying in items. With version, the file's version is kept there.
void AddTypeNames(ui::TStrings& items, core::FileVersion* version = nullptr);
