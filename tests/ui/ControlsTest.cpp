// The controls: texts in the code page, the edit box's change event and refusal of characters,
// the list box's click only for the user's changes, the drop-down list and the check box.
#include <gtest/gtest.h>

#include <QTest>

#include "ui/UiTestForm.h"

namespace {

// Types text into a control as key presses, one character each (QTest::keyClicks would squeeze
// them through Latin-1).
void Type(QWidget* w, const QString& text) {
  for (QChar ch : text)
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

class Controls : public testing::Test {
 protected:
  void SetUp() override {
    form.Show();
    QApplication::setActiveWindow(&form);
  }
  TTestForm form;
};

// A long text set by code shows its beginning (the record editor's name box in edit mode);
// typing still goes where the user puts the cursor.
TEST_F(Controls, EditShowsTheBeginningOfATextSetByCode) {
  const std::string longName(80, 'x');
  form.Edit->SetText(longName + "END");
  EXPECT_EQ(form.Edit->cursorPosition(), 0);
  form.Edit->setFocus();
  form.Edit->end(false);
  Type(form.Edit, "!");
  EXPECT_EQ(form.Edit->Text(), longName + "END!");
}

TEST_F(Controls, EditChangeFiresOnEveryChangeTypedOrSetButNotForTheSameText) {
  std::vector<std::string> seen;
  form.Edit->OnChange = [&](ui::TObject* sender) {
    EXPECT_EQ(sender, static_cast<ui::TObject*>(form.Edit));
    seen.push_back(form.Edit->Text());
  };
  form.Edit->setFocus();
  Type(form.Edit, QString::fromUtf8("Ёж"));
  EXPECT_EQ(seen, (std::vector<std::string>{"\xA8", "\xA8\xE6"}));  // Windows-1251 bytes

  seen.clear();
  form.Edit->SetText("abc");
  form.Edit->SetText("abc");
  form.Edit->SetText("");
  form.Edit->SetText("");
  QTest::keyClick(form.Edit, Qt::Key_Backspace);  // nothing to delete: no change
  EXPECT_EQ(seen, (std::vector<std::string>{"abc", ""}));
}

TEST_F(Controls, EditRefusesCharactersOutsideTheCodePage) {
  int changes = 0;
  form.Edit->OnChange = [&](ui::TObject*) { ++changes; };
  form.Edit->setFocus();
  Type(form.Edit, "a");
  Type(form.Edit, QString::fromUtf8("é中€"));  // é and 中 are not in Windows-1251; € is (0x88)
  Type(form.Edit, "b");
  EXPECT_EQ(form.Edit->Text(),
            "a\x88"
            "b");
  EXPECT_EQ(changes, 3);
  // Text set by code is bytes of the code page and comes back unchanged, any byte included.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  form.Edit->SetText(all);
  EXPECT_EQ(form.Edit->Text(), all);
}

TEST_F(Controls, ListBoxClickFiresOnlyForSelectionChangesTheUserMakes) {
  int clicks = 0;
  form.List->OnClick = [&](ui::TObject*) { ++clicks; };
  for (const char* t : {"\xCB\xFB\xE6\xE8", "b", "c"}) form.List->Items().Add(t);  // Лыжи
  form.List->SetItemIndex(1);
  EXPECT_EQ(form.List->ItemIndex(), 1);
  form.List->Items().Insert(0, "first");
  form.List->Items().Delete(0);
  form.List->Items().SetStrings(2, "C");
  form.List->SetItemIndex(-1);
  EXPECT_EQ(form.List->ItemIndex(), -1);
  form.List->setFocus();  // gaining the focus chooses nothing
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(form.List->ItemIndex(), -1);

  const QRect second = form.List->visualItemRect(form.List->item(1));
  QTest::mouseClick(form.List->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(form.List->ItemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  QTest::keyClick(form.List, Qt::Key_Down);
  EXPECT_EQ(form.List->ItemIndex(), 2);
  EXPECT_EQ(clicks, 2);
  QTest::keyClick(form.List, Qt::Key_Up);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(form.List->ItemIndex(), 1);

  form.List->Items().Clear();
  EXPECT_EQ(form.List->ItemIndex(), -1);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(form.List->Items().Count(), 0);
}

TEST_F(Controls, ListItemsHoldBytesOfTheCodePage) {
  ui::TStrings& items = form.List->Items();
  EXPECT_EQ(items.Add("\xCB\xFB\xE6\xE8"), 0);
  EXPECT_EQ(items.Add(" b "), 1);
  EXPECT_EQ(form.List->item(0)->text(), QString::fromUtf8("Лыжи"));
  EXPECT_EQ(items.Strings(0), "\xCB\xFB\xE6\xE8");
  EXPECT_EQ(items.Strings(1), " b ");
  EXPECT_EQ(items.IndexOf(" b "), 1);
  EXPECT_EQ(items.IndexOf("b"), -1);
}

TEST_F(Controls, DropDownListReadsAsEmptyWhenNothingIsChosen) {
  int changes = 0;
  form.Combo->OnChange = [&](ui::TObject*) { ++changes; };
  EXPECT_EQ(form.Combo->ItemIndex(), -1);
  EXPECT_EQ(form.Combo->Text(), "");
  form.Combo->Items().Add("one");
  form.Combo->Items().Add("\xF2\xE2\xEE");
  form.Combo->SetItemIndex(1);
  EXPECT_EQ(form.Combo->Text(), "\xF2\xE2\xEE");
  form.Combo->SetItemIndex(-1);
  EXPECT_EQ(form.Combo->Text(), "");
  EXPECT_EQ(changes, 0);  // set by code
  EXPECT_FALSE(form.Combo->isEditable());
  form.Combo->setFocus();
  QTest::keyClick(form.Combo, Qt::Key_Down);  // the user picks an item
  EXPECT_EQ(form.Combo->ItemIndex(), 0);
  EXPECT_EQ(changes, 1);
}

TEST_F(Controls, ButtonAndCheckBoxCaptionsAreBytesOfTheCodePage) {
  form.BtnPlain->SetCaption("\xC4\xEE\xE1\xE0\xE2\xE8\xF2\xFC");  // Добавить
  EXPECT_EQ(form.BtnPlain->text(), QString::fromUtf8("Добавить"));
  EXPECT_EQ(form.BtnPlain->Caption(), "\xC4\xEE\xE1\xE0\xE2\xE8\xF2\xFC");
  EXPECT_FALSE(form.BtnPlain->autoDefault());
  EXPECT_FALSE(form.BtnPlain->isDefault());

  ui::TCheckBox box(&form);
  int clicks = 0;
  box.OnClick = [&](ui::TObject*) { ++clicks; };
  EXPECT_FALSE(box.Checked());
  box.SetChecked(true);
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(clicks, 1);

  ui::TLabel label(&form);
  label.SetCaption("12,5");
  EXPECT_EQ(label.Caption(), "12,5");
  EXPECT_EQ(label.size(), label.sizeHint());  // sizes itself to its text
}

TEST_F(Controls, ADisabledButtonCannotBeClicked) {
  int clicks = 0;
  form.BtnPlain->OnClick = [&](ui::TObject*) { ++clicks; };
  form.BtnPlain->SetEnabled(false);
  form.BtnPlain->Click();
  QTest::mouseClick(form.BtnPlain, Qt::LeftButton);
  EXPECT_EQ(clicks, 0);
  form.BtnPlain->SetEnabled(true);
  form.BtnPlain->Click();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
