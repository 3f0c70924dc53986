// Settings of the stored layouts that the windows must honour beyond place and size.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <memory>
#include <string>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit4.h"
#include "common/CodePageText.h"
#include "common/TestMain.h"
#include "ui/UiTestForm.h"

namespace {

// The rows of an open drop-down list are as high as its layout's item height says.
TEST(LayoutSettings, DropDownListsShowTheirItemsAtTheDesignedItemHeight) {
  WriteFileBytes("data.txt", "");
  WriteFileBytes("types.txt", Cp("Лыжи\r\nКоньки\r\n"));
  CapturedErrors errors;
  auto main = std::make_unique<TForm1>(nullptr);
  auto editor = std::make_unique<TAddRowDialog>(nullptr);
  auto summaries = std::make_unique<TAverageDialog>(nullptr);
  editor->Show();  // its show handler fills its type list
  struct Case {
    ui::TForm* form;
    ui::TComboBox* list;
    int itemHeight;
  } cases[] = {
      {main.get(), main->CmbSort, 13},
      {editor.get(), editor->CmbType, 20},
      {summaries.get(), summaries->CmbTime, 13},
      {summaries.get(), summaries->CmbType, 13},
  };
  for (const Case& c : cases) {
    const std::string name = c.list->objectName().toStdString();
    c.form->Show();
    QApplication::setActiveWindow(c.form);
    ASSERT_GE(c.list->count(), 2) << name;
    c.list->showPopup();
    QAbstractItemView* view = c.list->view();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 1000)) << name;
    for (int i = 0; i < c.list->count(); ++i)
      EXPECT_EQ(view->visualRect(view->model()->index(i, 0)).height(), c.itemHeight)
          << name << " item " << i;
    c.list->hidePopup();
    c.form->hide();
  }
  EXPECT_TRUE(errors.Texts.empty());
}

}  // namespace
