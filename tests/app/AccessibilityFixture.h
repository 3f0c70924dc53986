#pragma once
// What the tests of the windows as a screen reader reads them share: the three rentals, the
// table's texts as a reader gets them, and the main window shown over them with the events
// the layer tells while an assistive technology listens.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "common/CodePageText.h"
#include "common/TestMain.h"
#include "core/FormatSettings.h"
#include "ui/Accessibility.h"
#include "ui/CalendarAccessible.h"
#include "ui/Controls.h"
#include "ui/Grids.h"

namespace accessibility_test {

using Rows = std::vector<std::vector<std::string>>;

// The three rentals, as a reader reads them.
inline const std::vector<std::string> kIvanov = {"19.06.2015 15:44:26", "3", "150", "Лыжи",
                                                 "Иванов Иван Иванович"};
inline const std::vector<std::string> kPetrova = {"18.06.2015", "12", "1000", "Коньки",
                                                  "Петрова Анна Сергеевна"};
inline const std::vector<std::string> kSidorov = {"20.06.2015 9:05:03", "1", "50", "Сноуборд",
                                                  "Сидоров Пётр Алексеевич"};

// The three rentals, five lines each, in the code page.
inline std::string DataFile() {
  std::string bytes;
  for (const std::vector<std::string>& rental : Rows{kIvanov, kPetrova, kSidorov})
    for (const std::string& cell : rental) bytes += Cp(cell) + "\r\n";
  return bytes;
}

inline QAccessibleInterface* Of(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

// The table's texts as a reader gets them: every row, cell by cell.
inline Rows Texts(QAccessibleTableInterface* table) {
  Rows rows;
  for (int r = 0; r < table->rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < table->columnCount(); ++c)
      row.push_back(table->cellAt(r, c)->text(QAccessible::Name).toStdString());
    rows.push_back(row);
  }
  return rows;
}

// Whether the events heard hold each of these, in this order.
inline testing::AssertionResult Has(const std::vector<std::string>& heard,
                                    const std::vector<std::string>& wanted) {
  auto at = heard.begin();
  for (const std::string& w : wanted) {
    at = std::find(at, heard.end(), w);
    if (at == heard.end()) {
      std::string all;
      for (const std::string& h : heard) all += " [" + h + "]";
      return testing::AssertionFailure() << "no " << w << " in order among" << all;
    }
  }
  return testing::AssertionSuccess();
}

// The main window, shown and active, over the three rentals; the events the layer tells while
// an assistive technology listens, caught as a reader would receive them.
class AccessibleMainWindow : public testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("data.txt", DataFile());
    WriteFileBytes("types.txt", Cp("Лыжи\r\nКоньки\r\nСноуборд\r\n"));
    window_ = std::make_unique<TForm1>(nullptr);
    Form1 = window_.get();
    window_->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    table_ = Of(window_->Table);
    ASSERT_NE(table_, nullptr);
    ASSERT_NE(table_->tableInterface(), nullptr);
    ui::testing::ListenToAccessibility(
        [](QAccessibleEvent* event) { Heard().push_back(Say(event)); });
  }
  void TearDown() override {
    ui::testing::ListenToAccessibility(nullptr);
    Heard().clear();
    Form1 = nullptr;
  }

  // An event as "type child" (the child's index among the table's children), or for a change
  // of the table "model type first..last".
  static std::string Say(QAccessibleEvent* event) {
    if (event->type() == QAccessible::TableModelChanged) {
      auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
      const char* kinds[] = {"ModelReset",      "DataChanged", "RowsInserted",
                             "ColumnsInserted", "RowsRemoved", "ColumnsRemoved"};
      return std::string("model ") + kinds[change->modelChangeType()] + " " +
             std::to_string(change->firstRow()) + ".." + std::to_string(change->lastRow());
    }
    const char* type = event->type() == QAccessible::Focus             ? "focus"
                       : event->type() == QAccessible::Selection       ? "selection"
                       : event->type() == QAccessible::SelectionWithin ? "selection-within"
                                                                       : "other";
    return std::string(type) + " " + std::to_string(event->child());
  }
  static std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
  }
  // The table's events heard since the last call, once its batched changes have been told.
  std::vector<std::string> TableEvents() {
    QApplication::processEvents();
    std::vector<std::string> events;
    for (const std::string& e : Heard())
      if (e.rfind("model", 0) == 0 || e.rfind("focus", 0) == 0 || e.rfind("selection", 0) == 0)
        events.push_back(e);
    Heard().clear();
    return events;
  }

  QAccessibleTableInterface* Table() const { return table_->tableInterface(); }
  void ClickRow(int gridRow, Qt::KeyboardModifiers modifiers = {}) const {
    const QRect cell = window_->Table->CellRect(0, gridRow);
    ASSERT_FALSE(cell.isEmpty());
    QTest::mouseClick(window_->Table->viewport(), Qt::LeftButton, modifiers, cell.center());
  }
  // The record editor opened by a command, with its name box set to name and confirmed.
  void ConfirmEditorWithName(const char* name) {
    ui::testing::OnNextModal([name](ui::TForm* f) {
      auto* editor = dynamic_cast<TAddRowDialog*>(f);
      editor->EditName->SetText(Cp(name));
      editor->BtnOK->Click();
    });
  }

  std::unique_ptr<TForm1> window_;
  QAccessibleInterface* table_ = nullptr;
};

}  // namespace accessibility_test
