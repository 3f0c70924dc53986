// The type dialog's list as the user handles it: a single-selection list that the user can move
// through but not empty, since only a deletion leaves no name selected.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "Unit3.h"
#include "common/CodePageText.h"
#include "common/TestMain.h"
#include "ui/UiTestForm.h"

namespace {

// The type dialog over the types "Лыжи" and "Коньки", shown and active, and what the error box
// would have shown since it was made.
struct ShownTypeDialog {
  ShownTypeDialog() {
    WriteFileBytes("types.txt", Cp("Лыжи\r\nКоньки\r\n"));
    dialog = std::make_unique<TTypeDialog>(nullptr);
    dialog->Show();
    QApplication::setActiveWindow(dialog.get());
  }
  CapturedErrors errors;
  std::unique_ptr<TTypeDialog> dialog;
};

void ClickItem(TTypeDialog& d, int index, Qt::KeyboardModifiers modifiers = {}) {
  QTest::mouseClick(d.ListTypes->viewport(), Qt::LeftButton, modifiers,
                    d.ListTypes->visualItemRect(d.ListTypes->item(index)).center());
}

// Each case selects "Коньки" by a click, then does what the user does; the name stays selected
// and in the edit box, and typing still renames it.
TEST(TypeListSelection, TheUserCannotClearTheSelection) {
  struct Case {
    const char* what;
    std::function<void(TTypeDialog&)> act;
  } cases[] = {
      {"Ctrl+click on the selected name",
       [](TTypeDialog& d) { ClickItem(d, 2, Qt::ControlModifier); }},
      {"Ctrl+Space on the selected name",
       [](TTypeDialog& d) { QTest::keyClick(d.ListTypes, Qt::Key_Space, Qt::ControlModifier); }},
      {"a click below the last name",
       [](TTypeDialog& d) {
         const QRect last = d.ListTypes->visualItemRect(d.ListTypes->item(2));
         QTest::mouseClick(d.ListTypes->viewport(), Qt::LeftButton, {},
                           QPoint(last.center().x(), last.bottom() + 40));
       }},
  };
  for (const Case& c : cases) {
    ShownTypeDialog shown;
    TTypeDialog& d = *shown.dialog;
    ClickItem(d, 2);
    ASSERT_EQ(d.ListTypes->ItemIndex(), 2) << c.what;
    ASSERT_EQ(d.EditType->Text(), Cp("Коньки")) << c.what;

    c.act(d);
    EXPECT_EQ(d.ListTypes->ItemIndex(), 2) << c.what;
    EXPECT_EQ(d.EditType->Text(), Cp("Коньки")) << c.what;
    QTest::mouseClick(d.EditType, Qt::LeftButton);
    QTest::keyClick(d.EditType, Qt::Key_End);
    QTest::keyClick(d.EditType, Qt::Key_X);
    EXPECT_EQ(d.ListTypes->Items().Strings(2), Cp("Конькиx")) << c.what;
    EXPECT_TRUE(shown.errors.Texts.empty()) << c.what;
  }
}

// Moving to another name by click or key still works as before.
TEST(TypeListSelection, ClicksAndArrowKeysStillMoveTheSelection) {
  ShownTypeDialog shown;
  TTypeDialog& d = *shown.dialog;
  ClickItem(d, 1);
  EXPECT_EQ(d.EditType->Text(), Cp("Лыжи"));
  ClickItem(d, 2, Qt::ControlModifier);
  EXPECT_EQ(d.ListTypes->ItemIndex(), 2);
  EXPECT_EQ(d.EditType->Text(), Cp("Коньки"));
  QTest::keyClick(d.ListTypes, Qt::Key_Up);
  EXPECT_EQ(d.ListTypes->ItemIndex(), 1);
  EXPECT_EQ(d.EditType->Text(), Cp("Лыжи"));
  ClickItem(d, 0);
  EXPECT_EQ(d.ListTypes->ItemIndex(), 0);
  EXPECT_EQ(d.EditType->Text(), "");
  EXPECT_TRUE(shown.errors.Texts.empty());
}

}  // namespace
