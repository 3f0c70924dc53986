// The real error box over a modal dialog: raised by a button that carries a modal result, it
// waits over the dialog, a child of it, and the dialog closes only once the box is answered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <string>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "common/TestMain.h"
#include "core/FaultInjection.h"
#include "ui/UiTestForm.h"

namespace {

TEST(ErrorBoxOverDialogs, AFailedSaveInTheTypeDialogWaitsOverTheDialogWhichThenCloses) {
  WriteFileBytes("data.txt", "");
  WriteFileBytes("types.txt", "a\r\n");
  RealErrorBox real;
  ui::testing::SetExeName("/usr/bin/prokat");
  TForm1 window(nullptr);
  Form1 = &window;
  window.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  TTypeDialog* dialog = nullptr;
  bool boxSeen = false, dialogUpUnderTheBox = false, boxOfTheDialog = false;
  std::string text, caption;
  ui::testing::OnNextModal([&](ui::TForm* f) {
    dialog = dynamic_cast<TTypeDialog*>(f);
    ASSERT_NE(dialog, nullptr);
    core::testing::SetFaultHook(
        [](core::SysCall call) { return call == core::SysCall::Write ? ENOSPC : 0; });
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      boxSeen = true;
      text = box->text().toStdString();
      caption = box->windowTitle().toStdString();
      dialogUpUnderTheBox = dialog->isVisible() && dialog->Modal();
      boxOfTheDialog = box->parentWidget() == dialog;
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);
  });
  QTest::mouseClick(window.BtnTypes, Qt::LeftButton);
  core::testing::SetFaultHook(nullptr);
  ui::testing::SetExeName("");
  Form1 = nullptr;

  EXPECT_TRUE(boxSeen);
  EXPECT_EQ(text, "I/O error 112.");
  EXPECT_EQ(caption, "prokat");
  EXPECT_TRUE(dialogUpUnderTheBox);
  EXPECT_TRUE(boxOfTheDialog);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->ModalResult(), ui::mrOk);
  EXPECT_EQ(ReadFileBytes("types.txt"), "a\r\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 1000));
}

// A failure of the editor's show handler: the box comes first, over the main window; then the
// editor opens as usual, active, with the focus in its first control.
TEST(ErrorBoxOverDialogs, TheEditorsShowHandlerBoxComesFirstThenTheEditorWithTheFocus) {
  WriteFileBytes("data.txt", "");  // and no types.txt
  RealErrorBox real;
  TForm1 window(nullptr);
  Form1 = &window;
  window.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  std::string text;
  bool editorHiddenUnderTheBox = false, boxOfTheMainWindow = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    text = box->text().toStdString();
    editorHiddenUnderTheBox = AddRowDialog != nullptr && !AddRowDialog->isVisible();
    boxOfTheMainWindow = box->parentWidget() == &window;
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  bool active = false;
  QWidget* focus = nullptr;
  ui::testing::OnNextModal([&](ui::TForm* f) {
    active = QTest::qWaitFor([f] { return QApplication::activeWindow() == f; }, 1000);
    focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : f, Qt::Key_Escape);
  });
  QTest::mouseClick(window.BtnAdd, Qt::LeftButton);
  Form1 = nullptr;

  EXPECT_EQ(text, "File not found.");
  EXPECT_TRUE(editorHiddenUnderTheBox);
  EXPECT_TRUE(boxOfTheMainWindow);  // the window the editor is opened from
  ASSERT_NE(AddRowDialog, nullptr);
  EXPECT_TRUE(active);
  EXPECT_EQ(focus, AddRowDialog->Picker);
  EXPECT_EQ(AddRowDialog->ModalResult(), ui::mrCancel);
  EXPECT_EQ(window.Table->RowCount(), 2);
  AddRowDialog = nullptr;
}

}  // namespace
