#pragma once
// The type dialog: edits the list of equipment types kept in "types.txt", one name per line.
// Item 0 of ListTypes is the placeholder "Новый тип" from the layout; the names follow it.
#include "core/TextFile.h"
#include "ui/Forms.h"
#include "ui/LoadedFile.h"
#include "ui_Unit3.h"

class TTypeDialog : public ui::TForm, public Ui_TTypeDialog {
  // "types.txt": the version the reading found or the save wrote, and the reading's failure
  // that the save raises again.
  ui::TLoadedFile typesFile_{"types.txt"};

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
// names read before it staying in items.
void AddTypeNames(ui::TStrings& items);
// The same from the type list file open for reading, up to its end; the caller closes it.
void AddTypeNames(ui::TStrings& items, core::TextFile& file);
