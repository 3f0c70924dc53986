// The type dialog: its layout, and what its controls do to the list: selecting, the live
// rename and its meeting with adding and deleting, and what the edit box takes.
#include "app/TypeDialogFixture.h"

namespace type_dialog_test {
namespace {

// --- Layout ---

TEST_F(TypeListDialog, LayoutIsTheStoredOne) {
  WriteFileBytes("types.txt", "");
  TTypeDialog d(nullptr);
  EXPECT_EQ(d.Caption(), Cp(u"Типы инвентаря"));
  EXPECT_EQ(d.ClientWidth(), 309);
  EXPECT_EQ(d.ClientHeight(), 205);
  EXPECT_EQ(d.pos(), QPoint(231, 280));
  EXPECT_EQ(d.minimumSize(), d.maximumSize());  // dialog border: fixed size
  EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);

  struct Control {
    QWidget* widget;
    const char* name;
    QRect geometry;
    std::u16string_view caption;
  } controls[] = {
      {d.ListTypes, "ListTypes", {152, 16, 145, 169}, u""},
      {d.EditType, "EditType", {8, 16, 137, 21}, u""},
      {d.BtnAdd, "BtnAdd", {8, 40, 137, 25}, u"Добавить тип"},
      {d.BtnDel, "BtnDel", {8, 80, 137, 25}, u"Удалить тип"},
      {d.BtnCancel, "BtnCancel", {8, 120, 137, 25}, u"Закрыть без изменений"},
      {d.BtnOK, "BtnOK", {8, 160, 137, 25}, u"Сохранить изменения"},
  };
  for (const Control& c : controls) {
    EXPECT_EQ(c.widget->objectName(), c.name);
    EXPECT_EQ(c.widget->geometry(), c.geometry) << c.name;
    if (auto* button = dynamic_cast<ui::TButton*>(c.widget)) {
      EXPECT_EQ(button->Caption(), Cp(c.caption)) << c.name;
      EXPECT_FALSE(button->isDefault() || button->autoDefault()) << c.name;
    }
  }
  // Tab order follows the table above: the focus chain from the list on, controls only.
  std::vector<QWidget*> chain, designed;
  for (const Control& c : controls) designed.push_back(c.widget);
  QWidget* w = d.ListTypes;
  do {
    if (std::find(designed.begin(), designed.end(), w) != designed.end()) chain.push_back(w);
    w = w->nextInFocusChain();
  } while (w != d.ListTypes && chain.size() < designed.size());
  EXPECT_EQ(chain, designed);

  EXPECT_EQ(d.BtnCancel->ModalResult(), ui::mrCancel);
  EXPECT_TRUE(d.BtnCancel->Cancel());
  EXPECT_EQ(d.BtnOK->ModalResult(), ui::mrOk);
  EXPECT_FALSE(d.BtnOK->Cancel());
  for (ui::TButton* b : {d.BtnAdd, d.BtnDel}) {
    EXPECT_EQ(b->ModalResult(), ui::mrNone);
    EXPECT_FALSE(b->Cancel());
  }
  EXPECT_EQ(d.ListTypes->selectionMode(), QAbstractItemView::SingleSelection);
  // Items 13 pixels high, as laid out: the design font's line height gives it.
  d.ListTypes->Items().Add("a");
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(d.ListTypes->visualItemRect(d.ListTypes->item(i)).height(), 13) << i;
  d.ListTypes->Items().Delete(1);
  EXPECT_FALSE(d.ListTypes->isSortingEnabled());
  EXPECT_GE(d.EditType->MaxLength(), 1 << 30);  // no length limit to speak of

  EXPECT_EQ(Items(d), List({}));
  EXPECT_EQ(d.ListTypes->ItemIndex(), -1);
  EXPECT_EQ(d.EditType->Text(), "");
  EXPECT_TRUE(errors.Texts.empty());
}

// --- Selecting, live rename, adding and deleting, through the controls ---

TEST_F(TypeDialogShown, SelectingANameCopiesItAndThePlaceholderEmptiesTheEditBox) {
  ClickItem(*dialog, 2);
  EXPECT_EQ(dialog->ListTypes->ItemIndex(), 2);
  EXPECT_EQ(dialog->EditType->Text(), Cp(u"Коньки"));
  // The keyboard selects too.
  dialog->ListTypes->setFocus();
  QTest::keyClick(dialog->ListTypes, Qt::Key_Up);
  EXPECT_EQ(dialog->ListTypes->ItemIndex(), 1);
  EXPECT_EQ(dialog->EditType->Text(), Cp(u"Лыжи"));
  ClickItem(*dialog, 0);
  EXPECT_EQ(dialog->EditType->Text(), "");
  // Copying a name back and forth wrote the same texts back: nothing was renamed.
  EXPECT_EQ(Items(*dialog), List({u"Лыжи", u"Коньки"}));
}

TEST_F(TypeDialogShown, TypingRenamesTheSelectedNameKeystrokeByKeystrokeAndErasingKeepsOneChar) {
  ClickItem(*dialog, 1);
  IntoEdit(*dialog);
  Names seen;
  for (char16_t ch : std::u16string_view(u"ые")) {
    Type(dialog->EditType, std::u16string_view(&ch, 1));
    seen.push_back(Items(*dialog)[1]);
  }
  EXPECT_EQ(seen, (Names{Cp(u"Лыжиы"), Cp(u"Лыжиые")}));
  EXPECT_EQ(Items(*dialog), List({u"Лыжиые", u"Коньки"}));
  EXPECT_EQ(dialog->ListTypes->ItemIndex(), 1);  // the rename keeps the selection

  seen.clear();
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(dialog->EditType, Qt::Key_Backspace);
    seen.push_back(Items(*dialog)[1]);
  }
  EXPECT_EQ(seen, (Names{Cp(u"Лыжиы"), Cp(u"Лыжи"), Cp(u"Лыж"), Cp(u"Лы"), Cp(u"Л"), Cp(u"Л")}));
  EXPECT_EQ(dialog->EditType->Text(), "");
  EXPECT_EQ(Items(*dialog), List({u"Л", u"Коньки"}));
  EXPECT_EQ(dialog->ListTypes->ItemIndex(), 1);
}

TEST_F(TypeDialogShown, TypingANewNameOverASelectedOneAndAddingLeavesItTwiceAndTheOldGone) {
  ClickItem(*dialog, 1);
  IntoEdit(*dialog);
  QTest::keyClick(dialog->EditType, Qt::Key_A, Qt::ControlModifier);  // select all
  Type(dialog->EditType, u"Сани");
  EXPECT_EQ(Items(*dialog), List({u"Сани", u"Коньки"}));
  Click(dialog->BtnAdd);
  EXPECT_EQ(Items(*dialog), List({u"Сани", u"Коньки", u"Сани"}));
  EXPECT_EQ(dialog->EditType->Text(), "");
  EXPECT_EQ(dialog->ListTypes->ItemIndex(), 1);
}

TEST_F(TypeDialogShown, ThePlaceholderIsNeitherRenamedNorDeletedAndAddingAppends) {
  for (int placeholderOrNothing : {0, -1}) {
    SCOPED_TRACE(placeholderOrNothing);
    WriteFileBytes("types.txt", Cp(u"Лыжи\r\n"));
    TTypeDialog d(nullptr);
    d.Show();
    if (placeholderOrNothing == 0) {
      ClickItem(d, 1);
      ASSERT_EQ(d.EditType->Text(), Cp(u"Лыжи"));
      ClickItem(d, 0);
      EXPECT_EQ(d.EditType->Text(), "");
    }
    // Otherwise nothing is selected, as the dialog opens: the user cannot take a selection
    // away, only a deletion does.
    EXPECT_EQ(d.ListTypes->ItemIndex(), placeholderOrNothing);

    IntoEdit(d);
    Type(d.EditType, u"Сани");
    EXPECT_EQ(Items(d), List({u"Лыжи"}));
    Click(d.BtnDel);
    EXPECT_EQ(Items(d), List({u"Лыжи"}));
    EXPECT_EQ(d.EditType->Text(), Cp(u"Сани"));
    Click(d.BtnAdd);
    EXPECT_EQ(Items(d), List({u"Лыжи", u"Сани"}));
    EXPECT_EQ(d.EditType->Text(), "");
    EXPECT_EQ(d.ListTypes->ItemIndex(), placeholderOrNothing);
    Click(d.BtnAdd);  // with an empty edit box: nothing
    EXPECT_EQ(Items(d), List({u"Лыжи", u"Сани"}));
  }
}

TEST_F(TypeDialogShown, DeletingWithNothingSelectedDoesNothing) {
  ASSERT_EQ(dialog->ListTypes->ItemIndex(), -1);
  Click(dialog->BtnDel);
  EXPECT_EQ(Items(*dialog), List({u"Лыжи", u"Коньки"}));
  EXPECT_EQ(dialog->ListTypes->ItemIndex(), -1);
}

TEST_F(TypeDialogShown, AfterADeletionTheEditBoxKeepsTheNameWhichRenamesNothingAndCanBeAddedBack) {
  ClickItem(*dialog, 1);
  Click(dialog->BtnDel);
  EXPECT_EQ(Items(*dialog), List({u"Коньки"}));
  EXPECT_EQ(dialog->ListTypes->ItemIndex(), -1);
  EXPECT_EQ(dialog->EditType->Text(), Cp(u"Лыжи"));
  IntoEdit(*dialog);
  Type(dialog->EditType, u"!");
  EXPECT_EQ(Items(*dialog), List({u"Коньки"}));
  Click(dialog->BtnAdd);
  EXPECT_EQ(Items(*dialog), List({u"Коньки", u"Лыжи!"}));
}

TEST_F(TypeDialogShown, TheEditBoxTakesOnlyWhatALineOfTheFileCanHold) {
  IntoEdit(*dialog);
  // Characters outside the code page are refused as they are typed; € is in it.
  Type(dialog->EditType, u"Сани€中");
  EXPECT_EQ(dialog->EditType->Text(), Cp(u"Сани€"));
  // A pasted text with a line break or Ctrl-Z would come back from the file as other names
  // (or end the file early): refused whole.
  for (std::u16string_view bad : {u"a\nb", u"a\r\nb", u"a\rb",
                                  u"\x1A"
                                  u"b"}) {
    QApplication::clipboard()->setText(QString::fromUtf16(bad.data(), std::ssize(bad)));
    QTest::keyClick(dialog->EditType, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog->EditType->Text(), Cp(u"Сани€"));
  }
  QApplication::clipboard()->setText(QString::fromUtf16(u" x "));
  QTest::keyClick(dialog->EditType, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(dialog->EditType->Text(), Cp(u"Сани€ x "));
}

}  // namespace
}  // namespace type_dialog_test
