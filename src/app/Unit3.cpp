#include "Unit3.h"

#include <string>

#include "core/TextFile.h"
#include "ui/Accessibility.h"
#include "ui/Classes.h"

ui::TFormVar<TTypeDialog> TypeDialog;

// ListTypes's entries: the placeholder first, the type names from here on.
constexpr int kFirstNameItem = 1;

TTypeDialog::TTypeDialog(ui::TObject* Owner) : ui::TForm(Owner) {
  setupUi(this);
  OnCreate = ui::Bind(this, &TTypeDialog::FormCreate);
  EditType->OnChange = ui::Bind(this, &TTypeDialog::EditTypeChange);
  BtnAdd->OnClick = ui::Bind(this, &TTypeDialog::BtnAddClick);
  ListTypes->OnClick = ui::Bind(this, &TTypeDialog::ListTypesClick);
  BtnDel->OnClick = ui::Bind(this, &TTypeDialog::BtnDelClick);
  BtnOK->OnClick = ui::Bind(this, &TTypeDialog::BtnOKClick);
  Loaded();
}

void AddTypeNames(ui::TStrings& items) {
  core::TextFile file("types.txt");
  file.Reset();
  AddTypeNames(items, file);
  file.Close();
}

void AddTypeNames(ui::TStrings& items, core::TextFile& file) {
  std::string line;
  while (!file.Eof()) {
    file.ReadLn(line);
    if (!line.empty()) items.Add(line);
  }
}

// The names of "types.txt" follow the placeholder. A list not read whole is never saved over
// the file (BtnOKClick, ui::TLoadedFile).
void TTypeDialog::FormCreate(ui::TObject* /*Sender*/) {
  typesFile_.Read([this](core::TextFile& file) { AddTypeNames(ListTypes->Items(), file); });
}

// The user selected an entry: a name goes into the edit box; the placeholder or no selection
// empties it.
void TTypeDialog::ListTypesClick(ui::TObject* /*Sender*/) {
  const int i = ListTypes->ItemIndex();
  if (i >= kFirstNameItem)
    EditType->SetText(ListTypes->Items().Strings(i));
  else
    EditType->SetText("");
}

// Live rename: every change of the text renames the selected name. An empty text renames
// nothing, so a name erased to nothing keeps its first character.
void TTypeDialog::EditTypeChange(ui::TObject* /*Sender*/) {
  const std::string text = EditType->Text();
  if (text.empty()) return;
  const int i = ListTypes->ItemIndex();
  if (i >= kFirstNameItem) ListTypes->Items().SetStrings(i, text);
}

// Appends the typed text as the last entry (duplicates allowed) and empties the edit box.
void TTypeDialog::BtnAddClick(ui::TObject* /*Sender*/) {
  const std::string text = EditType->Text();
  if (text.empty()) return;
  ListTypes->Items().Add(text);
  EditType->SetText("");
  // Heard without the focus leaving the button, as nothing on screen says it.
  ui::TellReaders(ListTypes, ui::Ansi(u"Добавлен тип ") + text);
}

// Removes the selected name; the placeholder is never removed. The edit box keeps its text.
void TTypeDialog::BtnDelClick(ui::TObject* /*Sender*/) {
  const int i = ListTypes->ItemIndex();
  if (i < kFirstNameItem) return;
  const std::string name = ListTypes->Items().Strings(i);
  ListTypes->Items().Delete(i);
  ListTypes->SetItemIndex(-1);
  ui::TellReaders(ListTypes, ui::Ansi(u"Удалён тип ") + name + ui::Ansi(u", ни один не выбран"));
}

// Writes the names, from the first name entry to the last, one per line. The old file is replaced
// only once everything is written, and never after a reading that failed other than on a missing
// file, whose failure is shown instead; the button's modal result closes the dialog whether this
// succeeds or not. A file another program changed since it was read is replaced only when the
// user says so; otherwise nothing is written and the dialog stays open with its list.
void TTypeDialog::BtnOKClick(ui::TObject* /*Sender*/) {
  const bool saved = typesFile_.Save(this, [this](core::TextFile& file) {
    for (int i = kFirstNameItem; i < ListTypes->Items().Count(); ++i)
      file.WriteLn(ListTypes->Items().Strings(i));
  });
  if (!saved) SetModalResult(ui::mrNone);
}
