// Keys in the main window: Esc presses nothing there, also once the dialogs that commands made
// are hidden (they are the main window's children, with cancel buttons of their own).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "common/TestMain.h"
#include "ui/UiTestForm.h"

namespace {

TEST(MainWindowKeys, EscInTheMainWindowPressesNoHiddenDialogsCancelButton) {
  WriteFileBytes("data.txt", "a\r\nb\r\nc\r\nd\r\ne\r\n");
  WriteFileBytes("types.txt", "");
  CapturedErrors errors;
  TForm1 window(nullptr);
  Form1 = &window;
  window.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ui::testing::OnNextModal([](ui::TForm* f) { QTest::keyClick(f, Qt::Key_Escape); });
  QTest::mouseClick(window.BtnTypes, Qt::LeftButton);
  ui::testing::OnNextModal([](ui::TForm* f) { QTest::keyClick(f, Qt::Key_Escape); });
  QTest::mouseClick(window.BtnAdd, Qt::LeftButton);
  ASSERT_NE(TypeDialog, nullptr);
  ASSERT_NE(AddRowDialog, nullptr);
  TypeDialog->SetModalResult(ui::mrNone);
  AddRowDialog->SetModalResult(ui::mrNone);

  QApplication::setActiveWindow(&window);
  for (QWidget* w : {static_cast<QWidget*>(window.Table), static_cast<QWidget*>(window.BtnAdd),
                     static_cast<QWidget*>(window.CmbSort)}) {
    w->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w, Qt::Key_Escape);
  }
  EXPECT_EQ(TypeDialog->ModalResult(), ui::mrNone);
  EXPECT_EQ(AddRowDialog->ModalResult(), ui::mrNone);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.Table->RowCount(), 3);
  EXPECT_TRUE(errors.Texts.empty());
  Form1 = nullptr;
  TypeDialog = nullptr;
  AddRowDialog = nullptr;
}

}  // namespace
