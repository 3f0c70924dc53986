#pragma once
// What the tests of the type dialog share: the list as the user sees it, clicks and keys
// into the dialog's controls, the dialog shown modally, and the fixtures of a dialog shown
// plainly and of the errors its box would have shown.
#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/file.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "common/CodePageText.h"
#include "common/Posix.h"
#include "common/TestMain.h"
#include "core/FaultInjection.h"
#include "ui/Application.h"
#include "ui/UiTestForm.h"

namespace type_dialog_test {

using Names = std::vector<std::string>;

inline std::string Placeholder() { return Cp(u"Новый тип"); }

inline Names Items(const TTypeDialog& d) {
  Names names;
  for (int i = 0; i < d.ListTypes->Items().Count(); ++i)
    names.push_back(d.ListTypes->Items().Strings(i));
  return names;
}

// The list as the user sees it: the placeholder, then the names.
inline Names List(std::initializer_list<std::u16string_view> names) {
  Names all{Placeholder()};
  for (auto n : names) all.push_back(Cp(n));
  return all;
}

inline void ClickItem(TTypeDialog& d, int index) {
  QListWidgetItem* item = d.ListTypes->item(index);
  d.ListTypes->scrollToItem(item);
  QTest::mouseClick(d.ListTypes->viewport(), Qt::LeftButton, {},
                    d.ListTypes->visualItemRect(item).center());
}

// Puts the caret at the end of the edit box, as a click into it and End would.
inline void IntoEdit(TTypeDialog& d) {
  QTest::mouseClick(d.EditType, Qt::LeftButton);
  QTest::keyClick(d.EditType, Qt::Key_End);
}

// One key press per character (QTest::keyClicks would squeeze them through Latin-1).
inline void Type(QWidget* w, std::u16string_view text) {
  for (char16_t ch : text)
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(QChar(ch)), Qt::NoModifier);
}

inline void Click(ui::TButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Shows the dialog modally and runs act once it is up; act must end the dialog. A dialog left
// open is cancelled with a failure instead of hanging the test.
inline int RunModal(TTypeDialog& d, const std::function<void(TTypeDialog&)>& act) {
  ui::testing::OnNextModal([&](ui::TForm* f) {
    EXPECT_EQ(f, &d);
    act(d);
    if (d.ModalResult() == ui::mrNone) {
      ADD_FAILURE() << "the dialog was left open";
      d.SetModalResult(99);
    }
  });
  return d.ShowModal();
}

class TypeListDialog : public ::testing::Test {
 protected:
  void TearDown() override { ui::testing::ClearModalHooks(); }
  CapturedErrors errors;
};

// A dialog shown plainly, for the tests of what the controls do to the list.
class TypeDialogShown : public TypeListDialog {
 protected:
  void SetUp() override {
    WriteFileBytes("types.txt", Cp(u"Лыжи\r\nКоньки\r\n"));
    dialog = std::make_unique<TTypeDialog>(nullptr);
    dialog->Show();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_EQ(Items(*dialog), List({u"Лыжи", u"Коньки"}));
  }
  void TearDown() override {
    dialog.reset();
    TypeListDialog::TearDown();
    EXPECT_TRUE(errors.Texts.empty()) << errors.Texts.front();
  }
  std::unique_ptr<TTypeDialog> dialog;
};

}  // namespace type_dialog_test
