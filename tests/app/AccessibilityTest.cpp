// The four windows as a screen reader reads them, through Qt's accessibility interfaces on the
// live widgets: the rental table (counts, headers, cell texts after load, sort, add, edit and
// delete; the current row focused, the highlight selected; the events that tell a reader of
// each change), the windows' roles and kinds, and the state every control tells.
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

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The three rentals, as a reader reads them.
const std::vector<std::string> kIvanov = {"19.06.2015 15:44:26", "3", "150", "Лыжи",
                                          "Иванов Иван Иванович"};
const std::vector<std::string> kPetrova = {"18.06.2015", "12", "1000", "Коньки",
                                           "Петрова Анна Сергеевна"};
const std::vector<std::string> kSidorov = {"20.06.2015 9:05:03", "1", "50", "Сноуборд",
                                           "Сидоров Пётр Алексеевич"};

// The three rentals, five lines each, in the code page.
std::string DataFile() {
  std::string bytes;
  for (const std::vector<std::string>& rental : Rows{kIvanov, kPetrova, kSidorov})
    for (const std::string& cell : rental) bytes += Cp(cell) + "\r\n";
  return bytes;
}

QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// The table's texts as a reader gets them: every row, cell by cell.
Rows Texts(QAccessibleTableInterface* table) {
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
testing::AssertionResult Has(const std::vector<std::string>& heard,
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

TEST_F(AccessibleMainWindow, TheTableHasTheRowsColumnsHeadersAndTextsOfTheGrid) {
  EXPECT_EQ(table_->role(), QAccessible::Table);
  // Named for what it holds, not like the window around it.
  EXPECT_EQ(table_->text(QAccessible::Name).toStdString(), "Записи аренды");
  EXPECT_EQ(Table()->rowCount(), 3);  // the rentals; the spacer row is none of them
  EXPECT_EQ(Table()->columnCount(), 5);
  EXPECT_EQ(Texts(Table()), (Rows{kIvanov, kPetrova, kSidorov}));

  const char* titles[] = {"Дата, время", "Продолжительность", "Цена часа", "Тип инвентаря",
                          "ФИО арендатора"};
  for (int c = 0; c < 5; ++c) {
    QAccessibleTableCellInterface* cell = Table()->cellAt(1, c)->tableCellInterface();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->rowIndex(), 1);
    EXPECT_EQ(cell->columnIndex(), c);
    EXPECT_EQ(cell->table(), table_);
    const QList<QAccessibleInterface*> headers = cell->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers.front()->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(headers.front()->text(QAccessible::Name).toStdString(), titles[c]);
    EXPECT_EQ(Table()->columnDescription(c).toStdString(), titles[c]);
  }

  // The children: the headers first, then the spacer row's stand-in, then the cells row by
  // row; each the same interface however it is reached.
  EXPECT_EQ(table_->childCount(), 5 + 1 + 3 * 5);
  EXPECT_EQ(table_->child(0)->text(QAccessible::Name).toStdString(), titles[0]);
  EXPECT_EQ(table_->child(6 + 5 * 1 + 4), Table()->cellAt(1, 4));
  EXPECT_EQ(table_->indexOfChild(Table()->cellAt(2, 2)), 6 + 5 * 2 + 2);
  EXPECT_EQ(Table()->cellAt(3, 0), nullptr);  // past the last row
  EXPECT_EQ(Table()->cellAt(-1, 0), nullptr);
  EXPECT_EQ(Table()->cellAt(0, 5), nullptr);
  EXPECT_EQ(table_->child(21), nullptr);

  // The stand-in: no row of the table, no header, and a text that says no rental is chosen.
  QAccessibleInterface* spacer = table_->child(5);
  ASSERT_NE(spacer, nullptr);
  EXPECT_EQ(spacer->text(QAccessible::Name).toStdString(), "нет записи");
  EXPECT_EQ(table_->indexOfChild(spacer), 5);
  ASSERT_NE(spacer->tableCellInterface(), nullptr);
  EXPECT_EQ(spacer->tableCellInterface()->rowIndex(), -1);
  EXPECT_TRUE(spacer->tableCellInterface()->columnHeaderCells().isEmpty());
}

TEST_F(AccessibleMainWindow, AnEmptyRegisterHasNoRowsAndTheStandInOfTheSpacerRow) {
  WriteFileBytes("data.txt", "");
  TForm1 empty(nullptr);
  QAccessibleInterface* table = Of(empty.Table);
  ASSERT_NE(table->tableInterface(), nullptr);
  EXPECT_EQ(table->tableInterface()->rowCount(), 0);
  EXPECT_EQ(table->tableInterface()->cellAt(0, 0), nullptr);
  EXPECT_EQ(table->tableInterface()->selectedRowCount(), 0);
  EXPECT_TRUE(table->tableInterface()->selectedRows().isEmpty());
  EXPECT_EQ(table->childCount(), 5 + 1);
  EXPECT_EQ(table->child(5)->text(QAccessible::Name).toStdString(), "нет записи");
}

TEST_F(AccessibleMainWindow, EachCellStandsWhereItIsPaintedAndPointingAtItFindsIt) {
  struct Place {
    int gridRow, column, child;
  } places[] = {{0, 0, 0},  {0, 2, 2},  {0, 4, 4}, {1, 0, 5},  // headers, the spacer's stand-in
                {3, 0, 11}, {3, 2, 13}, {3, 4, 15}};           // Petrova's rental
  for (const auto& [r, c, index] : places) {
    QAccessibleInterface* cell = table_->child(index);
    ASSERT_NE(cell, nullptr) << index;
    const QRect painted = window_->Table->CellRect(c, r);
    const QRect onScreen(window_->Table->viewport()->mapToGlobal(painted.topLeft()),
                         painted.size());
    EXPECT_EQ(cell->rect(), onScreen) << r << "," << c;
    EXPECT_EQ(table_->childAt(onScreen.center().x(), onScreen.center().y()), cell);
    EXPECT_FALSE(cell->state().offscreen);
  }
}

TEST_F(AccessibleMainWindow, TheCurrentRowIsFocusedAndTheHighlightSelected) {
  window_->Table->setFocus(Qt::TabFocusReason);
  TableEvents();
  // At start the spacer row is current: its stand-in is focused, and no rental is selected.
  QAccessibleInterface* spacer = table_->child(5);
  EXPECT_EQ(table_->focusChild(), spacer);
  EXPECT_TRUE(spacer->state().focused);
  EXPECT_TRUE(Table()->selectedRows().isEmpty());
  EXPECT_EQ(Table()->selectedRowCount(), 0);
  EXPECT_TRUE(Table()->selectedCells().isEmpty());

  ClickRow(3);  // Petrova's rental, the table's row 1
  QAccessibleInterface* focused = table_->focusChild();
  ASSERT_EQ(focused, Table()->cellAt(1, 0));
  EXPECT_TRUE(focused->state().focused);
  EXPECT_TRUE(focused->state().selected);
  EXPECT_FALSE(Table()->cellAt(0, 0)->state().focused);
  EXPECT_FALSE(spacer->state().focused);
  EXPECT_EQ(Table()->selectedRows(), QList<int>{1});
  EXPECT_TRUE(Table()->isRowSelected(1));
  EXPECT_EQ(TableEvents(),
            (std::vector<std::string>{"focus 11", "selection-within -1", "selection 11"}));

  // Shift-click stretches the highlight; the current row stays.
  ClickRow(4, Qt::ShiftModifier);
  EXPECT_EQ(Table()->selectedRows(), (QList<int>{1, 2}));
  EXPECT_EQ(Table()->selectedRowCount(), 2);
  EXPECT_EQ(Table()->selectedCellCount(), 10);
  EXPECT_EQ(Table()->selectedCells().size(), 10);
  EXPECT_TRUE(Table()->cellAt(2, 3)->state().selected);
  EXPECT_FALSE(Table()->cellAt(0, 3)->state().selected);
  EXPECT_EQ(table_->focusChild(), Table()->cellAt(1, 0));
  EXPECT_EQ(TableEvents(), (std::vector<std::string>{"selection-within -1", "selection 16"}));

  // The cursor keys move the current row; a reader selecting a row makes it current.
  QTest::keyClick(window_->Table, Qt::Key_Down);
  EXPECT_EQ(table_->focusChild(), Table()->cellAt(2, 0));
  EXPECT_EQ(window_->Table->Row(), 4);
  EXPECT_EQ(TableEvents(),
            (std::vector<std::string>{"focus 16", "selection-within -1", "selection 16"}));
  EXPECT_TRUE(Table()->selectRow(0));
  EXPECT_EQ(window_->Table->Row(), 2);
  EXPECT_EQ(Table()->selectedRows(), QList<int>{0});
  EXPECT_FALSE(Table()->selectRow(3));
  EXPECT_FALSE(Table()->selectRow(-1));

  // Home goes back to the spacer row: the stand-in is announced. A highlight stretched from
  // there over the first rental holds that rental alone.
  TableEvents();
  QTest::keyClick(window_->Table, Qt::Key_Home);
  EXPECT_EQ(window_->Table->Row(), 1);
  EXPECT_EQ(table_->focusChild(), spacer);
  EXPECT_EQ(TableEvents(),
            (std::vector<std::string>{"focus 5", "selection-within -1", "selection 5"}));
  QTest::keyClick(window_->Table, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Table()->selectedRows(), QList<int>{0});
  EXPECT_EQ(Table()->selectedCellCount(), 5);
  EXPECT_EQ(table_->focusChild(), spacer);

  // Without the focus no cell is focused.
  window_->BtnSave->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(table_->focusChild(), nullptr);
  EXPECT_FALSE(spacer->state().focused);
  EXPECT_FALSE(Table()->cellAt(2, 0)->state().focused);
}

TEST_F(AccessibleMainWindow, SortAddEditAndDeleteShowInTheTableAndAreTold) {
  window_->Table->setFocus(Qt::TabFocusReason);
  ClickRow(2);
  TableEvents();

  // Sort by the renter's name, descending: the rows a reader reads are the sorted ones, and
  // the current row (still the first rental row) is announced afresh.
  window_->CmbSort->SetItemIndex(4);
  window_->ChkSort->SetChecked(true);
  window_->BtnSort->Click();
  EXPECT_EQ(Texts(Table()), (Rows{kSidorov, kPetrova, kIvanov}));
  EXPECT_EQ(TableEvents(), (std::vector<std::string>{"model ModelReset 0..2", "focus 6",
                                                     "selection-within -1", "selection 6"}));

  // Add: a new last row. (The grid getting the focus back from the dialog is announced too.)
  ConfirmEditorWithName("Кузнецова Мария Олеговна");
  window_->BtnAdd->Click();
  ASSERT_EQ(Table()->rowCount(), 4);
  EXPECT_EQ(Texts(Table())[3], (std::vector<std::string>{"19.06.2015 15:44:26", "10", "10", "пусто",
                                                         "Кузнецова Мария Олеговна"}));
  EXPECT_TRUE(Has(TableEvents(), {"model RowsInserted 3..3"}));

  // Edit the current row (the first rental, Sidorov's): the new texts, and the current row
  // announced (once the grid has the focus back, which may come first).
  ConfirmEditorWithName("Сидорова Ольга");
  window_->BtnEdit->Click();
  EXPECT_EQ(Table()->cellAt(0, 4)->text(QAccessible::Name).toStdString(), "Сидорова Ольга");
  EXPECT_EQ(Table()->cellAt(0, 3)->text(QAccessible::Name).toStdString(), "Сноуборд");
  const std::vector<std::string> edited = TableEvents();
  EXPECT_TRUE(Has(edited, {"model DataChanged 0..3"}));
  EXPECT_TRUE(Has(edited, {"focus 6"}));

  // Delete it: the rows below move up, and the current row (the same number) is announced.
  QApplication::processEvents();
  TableEvents();
  window_->BtnDel->Click();
  EXPECT_EQ(Table()->rowCount(), 3);
  EXPECT_EQ(Texts(Table())[0], kPetrova);
  EXPECT_EQ(TableEvents(), (std::vector<std::string>{"model ModelReset 0..2", "focus 6",
                                                     "selection-within -1", "selection 6"}));
}

TEST_F(AccessibleMainWindow, ACellHandedOutBeforeAChangeIsDroppedWithIt) {
  // Under a listening reader Qt hands the table's changes to the table, which lets go of the
  // cells it made; a reader then asks again and reads the new texts.
  QAccessibleInterface* before = Table()->cellAt(0, 4);
  const QAccessible::Id id = QAccessible::uniqueId(before);
  QAccessibleTableModelChangeEvent reset(window_->Table,
                                         QAccessibleTableModelChangeEvent::ModelReset);
  Table()->modelChange(&reset);
  EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
  EXPECT_EQ(Table()->cellAt(0, 4)->text(QAccessible::Name).toStdString(), kIvanov[4]);

  // Rows appended leave the cells as they were.
  QAccessibleInterface* kept = Table()->cellAt(1, 0);
  QAccessibleTableModelChangeEvent added(window_->Table,
                                         QAccessibleTableModelChangeEvent::RowsInserted);
  Table()->modelChange(&added);
  EXPECT_EQ(Table()->cellAt(1, 0), kept);
}

TEST_F(AccessibleMainWindow, AReaderWalkingAllTheRowsLeavesAFewThousandCellsAtMost) {
  window_->Table->SetRowCount(2 + 2000);  // 10,000 cells
  std::vector<QAccessible::Id> handedOut;
  for (int r = 0; r < Table()->rowCount(); ++r)
    for (int c = 0; c < 5; ++c) handedOut.push_back(QAccessible::uniqueId(Table()->cellAt(r, c)));
  const auto kept = std::count_if(handedOut.begin(), handedOut.end(), [](QAccessible::Id id) {
    return QAccessible::accessibleInterface(id) != nullptr;
  });
  EXPECT_GT(kept, 0);
  EXPECT_LE(kept, 4096);
  // The last one asked for is kept, and asking again gives it.
  EXPECT_EQ(Table()->cellAt(Table()->rowCount() - 1, 4),
            QAccessible::accessibleInterface(handedOut.back()));
}

TEST_F(AccessibleMainWindow, TheMainWindowIsAFrameAndEachDialogAModalDialogOverIt) {
  EXPECT_EQ(Of(window_.get())->role(), QAccessible::Window);
  EXPECT_FALSE(Of(window_.get())->state().modal);

  struct Opened {
    std::string name;
    QAccessible::Role role = QAccessible::NoRole;
    bool modal = false;
    bool transientForMain = false;
    Qt::WindowFlags flags;
  };
  std::vector<Opened> opened;
  auto look = [&](ui::TForm* f) {
    Opened o;
    o.name = f->objectName().toStdString();
    o.role = Of(f)->role();
    o.modal = Of(f)->state().modal;
    o.transientForMain = f->windowHandle() != nullptr &&
                         f->windowHandle()->transientParent() == window_->windowHandle();
    o.flags = f->windowFlags();
    opened.push_back(o);
    f->Close();
  };
  ClickRow(2);
  for (ui::TButton* command :
       {window_->BtnAdd, window_->BtnEdit, window_->BtnTypes, window_->BtnAverage}) {
    ui::testing::OnNextModal(look);
    command->Click();
  }
  ASSERT_EQ(opened.size(), 4u);
  for (const Opened& o : opened) {
    EXPECT_EQ(o.role, QAccessible::Dialog) << o.name;
    EXPECT_TRUE(o.modal) << o.name;
    EXPECT_TRUE(o.transientForMain) << o.name;
    EXPECT_EQ(o.flags & Qt::WindowType_Mask, Qt::Dialog) << o.name;
    EXPECT_TRUE(o.flags & Qt::WindowCloseButtonHint) << o.name;
    EXPECT_FALSE(o.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) << o.name;
  }
}

TEST_F(AccessibleMainWindow, EveryControlOfTheEditorTellsItsState) {
  window_->Table->SetCells(1, 3, "5000000");  // Petrova's duration, beyond the spin's bound
  ClickRow(3);
  struct Told {
    std::string pickerName, pickerText, buttonName;
    double duration = 0, price = 0, typed = 0;
    std::string durationText, typedText, fieldText, type;
    double maximum = 0, minimum = 0, step = 0;
  } told;
  ui::testing::OnNextModal([&](ui::TForm* f) {
    auto* editor = dynamic_cast<TAddRowDialog*>(f);
    QAccessibleInterface* picker = Of(editor->Picker);
    told.pickerName = picker->text(QAccessible::Name).toStdString();
    QAccessibleTextInterface* text = picker->textInterface();
    told.pickerText = text->text(0, text->characterCount()).toStdString();
    for (QToolButton* button : editor->Picker->findChildren<QToolButton*>())
      told.buttonName = Of(button)->text(QAccessible::Name).toStdString();
    QAccessibleValueInterface* duration = Of(editor->SpinDur)->valueInterface();
    told.duration = duration->currentValue().toDouble();
    told.durationText = Of(editor->SpinDur)->text(QAccessible::Value).toStdString();
    told.maximum = duration->maximumValue().toDouble();
    told.minimum = duration->minimumValue().toDouble();
    told.step = duration->minimumStepSize().toDouble();
    told.price = Of(editor->SpinPrice)->valueInterface()->currentValue().toDouble();
    told.type = Of(editor->CmbType)->text(QAccessible::Value).toStdString();
    // Typed by the user: the value follows what the field shows.
    editor->SpinPrice->setFocus(Qt::TabFocusReason);
    QTest::keyClick(editor->SpinPrice, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->SpinPrice, "275");
    told.typed = Of(editor->SpinPrice)->valueInterface()->currentValue().toDouble();
    told.typedText = Of(editor->SpinPrice)->text(QAccessible::Value).toStdString();
    QAccessibleTextInterface* field = Of(editor->SpinPrice)->textInterface();
    told.fieldText = field != nullptr ? field->text(0, field->characterCount()).toStdString() : "";
    f->Close();
  });
  window_->BtnEdit->Click();
  EXPECT_EQ(told.pickerName, "Дата и время");
  EXPECT_EQ(told.pickerText, "2015.06.18 12:00:00");  // midnight on the 12-hour clock
  EXPECT_EQ(told.buttonName, "Календарь");
  EXPECT_EQ(told.duration, 1000000);
  EXPECT_EQ(told.durationText, "1000000");
  EXPECT_EQ(told.minimum, 1);
  EXPECT_EQ(told.maximum, 1000000);
  EXPECT_EQ(told.step, 1);
  EXPECT_EQ(told.price, 1000);
  EXPECT_EQ(told.type, "Коньки");
  EXPECT_EQ(told.typed, 275);
  EXPECT_EQ(told.typedText, "275");
  EXPECT_EQ(told.fieldText, "275");
  EXPECT_EQ(Heard().empty(), false);  // the spin edits told their changes of value
}

// The accessibility events the layer tells while it lives, as the desktop's bridge would
// receive them: what each carries, and what its object's interfaces read when it is told.
class EveryEvent {
 public:
  struct Told {
    QAccessible::Event type;
    QObject* object;
    std::string child;     // the child it is told of, -1 the object itself
    std::string carried;   // a change of value: the value
    std::string text;      // the object's whole text when the event was told
    int runStart, runEnd;  // the run of attributes at the text's first character
  };
  EveryEvent() { ui::testing::ListenToAccessibility(&Take); }
  ~EveryEvent() {
    ui::testing::ListenToAccessibility(nullptr);
    Events().clear();
  }
  EveryEvent(const EveryEvent&) = delete;
  EveryEvent& operator=(const EveryEvent&) = delete;

  // The events of object and its field, since the last call.
  std::vector<Told> Of(QObject* object) {
    std::vector<Told> of;
    for (const Told& t : Events())
      if (t.object == object || (t.object != nullptr && t.object->parent() == object))
        of.push_back(t);
    Events().clear();
    return of;
  }

 private:
  static std::vector<Told>& Events() {
    static std::vector<Told> events;
    return events;
  }
  static void Take(QAccessibleEvent* event) {
    Told told{event->type(), event->object(), std::to_string(event->child()), {}, {}, -1, -1};
    if (event->type() == QAccessible::ValueChanged)
      told.carried =
          static_cast<QAccessibleValueChangeEvent*>(event)->value().toString().toStdString();
    if (QAccessibleInterface* a = event->accessibleInterface())
      if (QAccessibleTextInterface* text = a->textInterface()) {
        told.text = text->text(0, text->characterCount()).toStdString();
        text->attributes(0, &told.runStart, &told.runEnd);
      }
    Events().push_back(told);
  }
};

// The picker reads as a date and time editor: a spin button whose value is the date and time
// and whose text is the whole text shown, on focus and after every change, each change told.
TEST_F(AccessibleMainWindow, ThePickerIsADateAndTimeEditorThatTellsEveryChange) {
  struct Step {
    Qt::Key key;
    const char* shown;
  } steps[] = {{Qt::Key_Up, "2016.06.19 03:44:26"},     {Qt::Key_Right, "2016.06.19 03:44:26"},
               {Qt::Key_Down, "2016.05.19 03:44:26"},   {Qt::Key_3, "2016.03.19 03:44:26"},
               {Qt::Key_Period, "2016.03.19 03:44:26"}, {Qt::Key_2, "2016.03.02 03:44:26"}};
  QAccessible::Role role = QAccessible::NoRole;
  std::string text, line, valueText;
  int runStart = -1, runEnd = -1;
  bool hasValue = false;
  std::vector<std::string> shown, valuesTold, textsWhenTold;
  double valueAfter = 0, valueOfTheLastChange = -1;
  ui::testing::OnNextModal([&](ui::TForm* f) {
    auto* editor = dynamic_cast<TAddRowDialog*>(f);
    editor->Picker->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* picker = Of(editor->Picker);
    role = picker->role();
    hasValue = picker->valueInterface() != nullptr;
    QAccessibleTextInterface* t = picker->textInterface();
    text = t->text(0, t->characterCount()).toStdString();
    int start = 0, end = 0;
    line = t->textAtOffset(12, QAccessible::LineBoundary, &start, &end).toStdString();
    t->attributes(12, &runStart, &runEnd);
    valueText = picker->text(QAccessible::Value).toStdString();
    EveryEvent events;
    for (const Step& s : steps) {
      QTest::keyClick(editor->Picker, s.key);
      shown.push_back(editor->Picker->text().toStdString());
      for (const EveryEvent::Told& told : events.Of(editor->Picker))
        if (told.type == QAccessible::ValueChanged) {
          valuesTold.push_back(told.carried);
          textsWhenTold.push_back(told.text);
          valueOfTheLastChange = std::stod(told.carried);
        }
    }
    valueAfter = picker->valueInterface()->currentValue().toDouble();
    f->Close();
  });
  window_->BtnAdd->Click();
  EXPECT_EQ(role, QAccessible::SpinBox);
  EXPECT_TRUE(hasValue);
  EXPECT_EQ(text, "2015.06.19 03:44:26");
  EXPECT_EQ(line, text);
  EXPECT_EQ(valueText, text);
  EXPECT_EQ(runStart, 0);
  EXPECT_EQ(runEnd, 19);
  std::vector<std::string> expected;
  for (const Step& s : steps) expected.push_back(s.shown);
  EXPECT_EQ(shown, expected);
  // Every change of value told, once each, with the text it shows (moving between the fields
  // changes nothing and tells nothing).
  EXPECT_EQ(textsWhenTold,
            (std::vector<std::string>{"2016.06.19 03:44:26", "2016.05.19 03:44:26",
                                      "2016.03.19 03:44:26", "2016.03.02 03:44:26"}));
  EXPECT_EQ(valuesTold.size(), 4u);
  EXPECT_EQ(valueOfTheLastChange, valueAfter);
}

// The picker's description, read after its text, names the current field with its value and
// gives the whole value as the regional settings write it: a reader hears the hour of the day
// where the field shows it on the 12-hour clock. The field under the highlight is no selection
// of the text, which a reader would read out at every move.
TEST_F(AccessibleMainWindow, ThePickerTellsTheFieldAndTheWholeValueWithTheHourOfTheDay) {
  struct Step {
    const char* keys;  // '>' Right, '^' Up, digits typed
    const char* shown;
    const char* description;
  };
  const struct {
    const char* settings;
    std::vector<Step> steps;
  } cases[] = {
      {"ru_RU",
       {{"", "2015.06.19 03:44:26", "год 2015, 19.06.2015 15:44:26"},
        {">", "2015.06.19 03:44:26", "месяц 6, 19.06.2015 15:44:26"},
        {">>", "2015.06.19 03:44:26", "час 15, 19.06.2015 15:44:26"},
        {"^", "2015.06.19 04:44:26", "час 16, 19.06.2015 16:44:26"},
        {"09", "2015.06.19 09:44:26", "минута 44, 19.06.2015 9:44:26"},
        {"00", "2015.06.19 09:00:26", "секунда 26, 19.06.2015 9:00:26"},
        {"00", "2015.06.19 09:00:00", "секунда 0, 19.06.2015 9:00:00"}}},
      {"en_US",
       {{">>>", "2015.06.19 03:44:26", "час 3 PM, 6/19/2015 3:44:26 PM"},
        {"^^^^^^^^^", "2015.06.19 12:44:26", "час 12 AM, 6/19/2015 12:44:26 AM"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    core::SetFormatSettings(core::LocaleFormatSettings(c.settings));
    std::vector<std::string> shown, described, expectedShown, expectedDescribed;
    bool emptySelection = true;
    ui::testing::OnNextModal([&](ui::TForm* f) {
      auto* editor = dynamic_cast<TAddRowDialog*>(f);
      editor->Picker->setFocus(Qt::TabFocusReason);
      QAccessibleInterface* picker = Of(editor->Picker);
      for (const Step& step : c.steps) {
        for (const char* k = step.keys; *k; ++k) {
          if (*k == '>')
            QTest::keyClick(editor->Picker, Qt::Key_Right);
          else if (*k == '^')
            QTest::keyClick(editor->Picker, Qt::Key_Up);
          else
            QTest::keyClick(editor->Picker, *k);
        }
        shown.push_back(editor->Picker->text().toStdString());
        described.push_back(picker->text(QAccessible::Description).toStdString());
        int start = -1, end = -1;
        picker->textInterface()->selection(0, &start, &end);
        emptySelection = emptySelection && start == end;
      }
      f->Close();
    });
    window_->BtnAdd->Click();
    core::SetFormatSettings(core::TFormatSettings{});
    for (const Step& step : c.steps) {
      expectedShown.push_back(step.shown);
      expectedDescribed.push_back(step.description);
    }
    EXPECT_EQ(shown, expectedShown);
    EXPECT_EQ(described, expectedDescribed);
    EXPECT_TRUE(emptySelection);
  }
}

// The picker's fields are its first children, spin buttons named by the field whose values are
// the numbers a clerk says (the hour that of the day), the calendar's button after them. A move
// to another field focuses that child; a change of value is told on the current one.
TEST_F(AccessibleMainWindow, ThePickersFieldsAreItsChildrenAndAMoveFocusesTheNextOne) {
  std::vector<std::string> names, told;
  std::vector<double> values;
  std::string afterTheFields, focusedChild;
  ui::testing::OnNextModal([&](ui::TForm* f) {
    auto* editor = dynamic_cast<TAddRowDialog*>(f);
    QApplication::setActiveWindow(f);
    editor->Picker->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* picker = Of(editor->Picker);
    for (int i = 0; i < 6; ++i) {
      QAccessibleInterface* field = picker->child(i);
      names.push_back(field->text(QAccessible::Name).toStdString());
      values.push_back(field->valueInterface()->currentValue().toDouble());
      EXPECT_EQ(field->role(), QAccessible::SpinBox);
      EXPECT_EQ(field->parent(), picker);
      EXPECT_EQ(picker->indexOfChild(field), i);
    }
    afterTheFields = picker->child(6)->text(QAccessible::Name).toStdString();
    EveryEvent events;
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up, Qt::Key_1}) {
      QTest::keyClick(editor->Picker, key);
      for (const EveryEvent::Told& t : events.Of(editor->Picker)) {
        if (t.type != QAccessible::Focus && t.type != QAccessible::ValueChanged) continue;
        if (t.child == "-1")
          told.push_back(t.type == QAccessible::Focus ? "focus of the picker"
                                                      : "the picker's value");
        else
          told.push_back((t.type == QAccessible::Focus ? "focus " : "value ") + t.child + " " +
                         t.carried);
      }
    }
    if (QAccessibleInterface* focused = picker->focusChild())
      focusedChild = focused->text(QAccessible::Name).toStdString();
    f->Close();
  });
  window_->BtnAdd->Click();
  EXPECT_EQ(names, (std::vector<std::string>{"год", "месяц", "день", "час", "минута", "секунда"}));
  EXPECT_EQ(values, (std::vector<double>{2015, 6, 19, 15, 44, 26}));
  EXPECT_EQ(afterTheFields, "Календарь");
  // Up steps the hour to 16; typed 1 is 01:44, the hour of the day on the 24-hour clock.
  EXPECT_EQ(told,
            (std::vector<std::string>{"focus 1 ", "focus 2 ", "focus 3 ", "the picker's value",
                                      "value 3 16", "the picker's value", "value 3 1"}));
  EXPECT_EQ(focusedChild, "час");
}

// Stepping a spin edit tells the value after the step, never the one before nor a part of it:
// "Цена часа" stepped up from 10 to 11 right after "Продолжительность" was, so that the value
// is the one the other field had.
TEST_F(AccessibleMainWindow, EachSpinEditTellsTheValueAfterTheChangeWhole) {
  struct Heard {
    std::string carried, text;
    int runStart, runEnd;
    bool operator==(const Heard&) const = default;
  };
  std::vector<Heard> values;
  ui::testing::OnNextModal([&](ui::TForm* f) {
    auto* editor = dynamic_cast<TAddRowDialog*>(f);
    EveryEvent events;
    for (ui::TSpinEdit* spin : {editor->SpinDur, editor->SpinPrice}) {
      spin->setFocus(Qt::TabFocusReason);
      events.Of(spin);
      QTest::keyClick(spin, Qt::Key_Up);
      for (const EveryEvent::Told& told : events.Of(spin)) {
        if (told.type == QAccessible::ValueChanged)
          values.push_back({told.carried, told.text, told.runStart, told.runEnd});
      }
    }
    f->Close();
  });
  window_->BtnAdd->Click();
  const Heard eleven{"11", "11", 0, 2};
  ASSERT_FALSE(values.empty());
  for (const Heard& h : values) EXPECT_EQ(h, eleven) << h.carried << " / " << h.text;
}

TEST_F(AccessibleMainWindow, TheSortListTellsItsChoiceAndTheCheckBoxItsState) {
  QAccessibleInterface* box = Of(window_->ChkSort);
  EXPECT_TRUE(box->state().checkable);
  EXPECT_FALSE(box->state().checked);
  window_->ChkSort->SetChecked(true);
  EXPECT_TRUE(box->state().checked);
  window_->CmbSort->SetItemIndex(2);
  EXPECT_EQ(Of(window_->CmbSort)->text(QAccessible::Value).toStdString(), "По цене");
}

// A closed drop-down list stepped by the arrow keys tells each item chosen as its open list's
// item taking the focus (a reader ignores the box's own change of name); a choice made by code
// while the box lacks the focus is told by nothing.
TEST_F(AccessibleMainWindow, AClosedListSteppedByTheKeysTellsTheItemChosen) {
  struct Case {
    std::vector<Qt::Key> keys;
    std::vector<std::string> told;
  } cases[] = {
      // the main window's sort list
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up},
       {"По продолжительности", "По цене", "По продолжительности"}},
      // the record editor's type list: nothing chosen at first, Down chooses the first type
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_End}, {"Лыжи", "Коньки", "Сноуборд"}},
  };
  // The names of the items told as focused, each checked to be an item of box's list.
  auto itemsTold = [](ui::TComboBox* box, const std::vector<Qt::Key>& keys) {
    std::vector<std::string> told;
    QAccessibleInterface* of = QAccessible::queryAccessibleInterface(box);
    ui::testing::ListenToAccessibility([&](QAccessibleEvent* event) {
      if (event->type() != QAccessible::Focus) return;
      QAccessibleInterface* item = event->accessibleInterface();
      const bool ofTheBox = item != nullptr && item->parent() != nullptr &&
                            item->parent()->parent() == of && of->child(0) == item->parent();
      told.push_back(ofTheBox ? item->text(QAccessible::Name).toStdString() : "elsewhere");
    });
    box->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    told.clear();
    for (Qt::Key key : keys) QTest::keyClick(box, key);
    EXPECT_FALSE(box->view()->isVisible());
    box->clearFocus();
    box->SetItemIndex(0);
    ui::testing::ListenToAccessibility(nullptr);
    return told;
  };
  EXPECT_EQ(itemsTold(window_->CmbSort, cases[0].keys), cases[0].told);
  std::vector<std::string> told;
  ui::testing::OnNextModal([&](ui::TForm* f) {
    told = itemsTold(dynamic_cast<TAddRowDialog*>(f)->CmbType, cases[1].keys);
    f->Close();
  });
  window_->BtnAdd->Click();
  EXPECT_EQ(told, cases[1].told);
}

// While the editor is open, modally, the main window refuses what an assistive technology (a
// screen reader, a voice control) asks of it, as it refuses the mouse and the keys: no press
// opens a second dialog or deletes a row under the editor, no toggle or choice changes a
// control. Once the editor is closed the same press works.
TEST_F(AccessibleMainWindow, AWindowThatAModalDialogBlocksRefusesEveryAccessibleAction) {
  ClickRow(2);
  auto act = [](QObject* control, const QString& action) {
    QAccessibleActionInterface* actions = Of(control)->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(action);
  };
  const int rows = window_->Table->RowCount();
  struct Seen {
    bool sameEditor = false, noOtherModal = false, listClosed = false;
    int rows = 0;
    bool checked = true;
    std::string chosen, name;
  } seen;
  ui::testing::OnNextModal([&](ui::TForm* f) {
    ASSERT_TRUE(QTest::qWaitFor([f] { return QApplication::activeWindow() == f; }));
    for (ui::TButton* b : {window_->BtnAdd, window_->BtnTypes, window_->BtnEdit, window_->BtnDel,
                           window_->BtnSave, window_->BtnSort, window_->BtnAverage})
      act(b, QAccessibleActionInterface::pressAction());
    act(window_->ChkSort, QAccessibleActionInterface::toggleAction());
    act(window_->CmbSort, QAccessibleActionInterface::showMenuAction());
    act(window_->Table, QAccessibleActionInterface::setFocusAction());
    Table()->selectRow(0);
    QTest::qWait(300);  // a press is a click a tenth of a second later
    seen.sameEditor = AddRowDialog == f;
    seen.noOtherModal = QApplication::activeModalWidget() == f;
    seen.listClosed = !window_->CmbSort->view()->isVisible();
    seen.rows = window_->Table->RowCount();
    seen.checked = window_->ChkSort->Checked();
    // The editor itself, the modal window, takes them.
    auto* editor = dynamic_cast<TAddRowDialog*>(f);
    Of(editor->EditName)->editableTextInterface()->insertText(0, QString::fromUtf8("Орлов"));
    seen.name = editor->EditName->Text();
    act(editor->CmbType, QAccessibleActionInterface::showMenuAction());
    seen.chosen = editor->CmbType->view()->isVisible() ? "open" : "closed";
    editor->CmbType->hidePopup();
    f->Close();
  });
  window_->BtnAdd->Click();
  EXPECT_TRUE(seen.sameEditor);
  EXPECT_TRUE(seen.noOtherModal);
  EXPECT_TRUE(seen.listClosed);
  EXPECT_EQ(seen.rows, rows);
  EXPECT_FALSE(seen.checked);
  EXPECT_EQ(window_->Table->Row(), 2);
  EXPECT_EQ(seen.name, Cp("Орлов"));
  EXPECT_EQ(seen.chosen, "open");

  act(window_->BtnDel, QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(QTest::qWaitFor([&] { return window_->Table->RowCount() == rows - 1; }, 1000));
}

// A drop-down list's text is its chosen item, which a reader says after the list's label on
// focus and when asked where it is; nothing chosen, nothing said.
TEST_F(AccessibleMainWindow, ADropDownListReadsItsChosenItemAsItsText) {
  ClickRow(2);
  struct Read {
    std::string name, text, value;
  };
  auto read = [](ui::TComboBox* box) {
    QAccessibleInterface* of = Of(box);
    QAccessibleTextInterface* text = of->textInterface();
    return Read{of->text(QAccessible::Name).toStdString(),
                text != nullptr ? text->text(0, text->characterCount()).toStdString() : "none",
                of->text(QAccessible::Value).toStdString()};
  };
  std::vector<Read> editor;
  ui::testing::OnNextModal([&](ui::TForm* f) {
    auto* box = dynamic_cast<TAddRowDialog*>(f)->CmbType;
    editor.push_back(read(box));
    box->SetItemIndex(-1);
    editor.push_back(read(box));
    f->Close();
  });
  window_->BtnEdit->Click();
  ASSERT_EQ(editor.size(), 2U);
  EXPECT_EQ(editor[0].name, "Тип инвентаря");
  EXPECT_EQ(editor[0].text, "Лыжи");
  EXPECT_EQ(editor[0].value, "Лыжи");
  EXPECT_EQ(editor[1].text, "");
  EXPECT_EQ(read(window_->CmbSort).text, "По дате и времени");
}

// An edit box's text reads as one piece: its line at the cursor, at the end of the text too,
// is the whole text (a reader once heard "Иванов Иван Иванови").
TEST_F(AccessibleMainWindow, AnEditBoxReadsItsWholeLineWithTheCursorAtTheEnd) {
  ClickRow(2);
  std::vector<std::string> lines;
  ui::testing::OnNextModal([&](ui::TForm* f) {
    auto* name = dynamic_cast<TAddRowDialog*>(f)->EditName;
    name->setFocus(Qt::TabFocusReason);
    QAccessibleTextInterface* text = Of(name)->textInterface();
    ASSERT_NE(text, nullptr);
    int start = 0, end = 0;
    for (int at : {0, 6, text->characterCount()}) {
      const std::string line =
          text->textAtOffset(at, QAccessible::LineBoundary, &start, &end).toStdString();
      lines.push_back(line + " " + std::to_string(start) + ".." + std::to_string(end));
    }
    f->Close();
  });
  window_->BtnEdit->Click();
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Иванов Иван Иванович 0..20", "Иванов Иван Иванович 0..20",
                                      "Иванов Иван Иванович 0..20"}));
}

// A command pressed from its button tells a reader the row now current, as a notice, without
// the focus leaving the button: Delete (the rental that moved up, an empty cell as "пусто"),
// Sort (the rental the current row holds now), and the spacer row's text once none is current.
TEST_F(AccessibleMainWindow, DeleteAndSortFromTheirButtonsTellTheRowNowCurrent) {
  std::vector<std::string> notices;
  ui::testing::ListenToAccessibility([&](QAccessibleEvent* event) {
    if (event->type() == QAccessible::ObjectShow &&
        event->accessibleInterface()->role() == QAccessible::Notification)
      notices.push_back(event->accessibleInterface()->text(QAccessible::Name).toStdString());
  });
  window_->Table->SetCells(3, 3, "");  // Petrova's type
  ClickRow(2);
  window_->BtnDel->setFocus(Qt::TabFocusReason);
  QTest::keyClick(window_->BtnDel, Qt::Key_Space);
  window_->CmbSort->SetItemIndex(4);
  window_->ChkSort->SetChecked(true);
  window_->BtnSort->setFocus(Qt::TabFocusReason);
  QTest::keyClick(window_->BtnSort, Qt::Key_Space);
  ClickRow(1);
  window_->BtnSort->setFocus(Qt::TabFocusReason);
  QTest::keyClick(window_->BtnSort, Qt::Key_Space);
  EXPECT_EQ(QApplication::focusWidget(), window_->BtnSort);
  ui::testing::ListenToAccessibility(nullptr);
  EXPECT_EQ(notices,
            (std::vector<std::string>{
                "18.06.2015, 12, 1000, пусто, Петрова Анна Сергеевна",
                "20.06.2015 9:05:03, 1, 50, Сноуборд, Сидоров Пётр Алексеевич", "нет записи"}));
}

// The type dialog's add and delete are told as notices; a delete leaves no type selected,
// and no neighbour is told as chosen or focused.
TEST_F(AccessibleMainWindow, TheTypeDialogsAddAndDeleteAreToldAndNoNeighbourIsChosen) {
  std::vector<std::string> notices, items;
  int selectedAfter = 0;
  ui::testing::OnNextModal([&](ui::TForm* f) {
    auto* d = dynamic_cast<TTypeDialog*>(f);
    ui::testing::ListenToAccessibility([&](QAccessibleEvent* event) {
      QAccessibleInterface* of = event->accessibleInterface();
      if (event->type() == QAccessible::ObjectShow && of->role() == QAccessible::Notification)
        notices.push_back(of->text(QAccessible::Name).toStdString());
      else if (event->object() == d->ListTypes &&
               (event->type() == QAccessible::Focus || event->type() == QAccessible::SelectionAdd ||
                event->type() == QAccessible::Selection))
        items.push_back(of->text(QAccessible::Name).toStdString());
    });
    d->ListTypes->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d->ListTypes, Qt::Key_Down);
    QTest::keyClick(d->ListTypes, Qt::Key_Down);  // "Лыжи", after the placeholder
    d->BtnDel->setFocus(Qt::TabFocusReason);
    items.clear();
    QTest::keyClick(d->BtnDel, Qt::Key_Space);
    selectedAfter = static_cast<int>(d->ListTypes->selectedItems().size());
    d->EditType->SetText(Cp("Санки"));
    d->BtnAdd->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d->BtnAdd, Qt::Key_Space);
    ui::testing::ListenToAccessibility(nullptr);
    f->Close();
  });
  window_->BtnTypes->Click();
  EXPECT_EQ(notices,
            (std::vector<std::string>{"Удалён тип Лыжи, ни один не выбран", "Добавлен тип Санки"}));
  EXPECT_EQ(items, std::vector<std::string>{});
  EXPECT_EQ(selectedAfter, 0);
}

// The drop-down calendar reads as its month: the table is named by the month and year shown,
// renamed when the page turns, each day by its date (the greyed days of the months around it
// too), and the first row gives the days of the week as column headers.
TEST_F(AccessibleMainWindow, TheCalendarIsNamedByItsMonthAndEachDayByItsDate) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));  // as the program sets it
  ClickRow(2);                                                      // 19.06.2015
  struct Read {
    std::string name, focused, first, header, nextName, nextFocused;
    int renamed = 0;
    bool renumbered = false;
  } read;
  ui::testing::OnNextModal([&](ui::TForm* f) {
    auto* picker = dynamic_cast<TAddRowDialog*>(f)->Picker;
    picker->setFocus(Qt::TabFocusReason);
    QTest::keyClick(picker, Qt::Key_F4);
    QCalendarWidget* calendar = picker->Calendar();
    ASSERT_TRUE(QTest::qWaitFor([calendar] { return calendar->isVisible(); }));
    auto* view = calendar->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    QAccessibleInterface* table = Of(view);
    ASSERT_NE(table->tableInterface(), nullptr);
    read.name = table->text(QAccessible::Name).toStdString();
    QTest::keyClick(view, Qt::Key_Right);
    QAccessibleInterface* focused = table->focusChild();
    read.focused = focused != nullptr ? focused->text(QAccessible::Name).toStdString() : "none";
    // The view's events count its hidden headers as a first row and column: renumbered, the
    // current day's is the focused cell.
    const QModelIndex current = view->currentIndex();
    const int viewIndex = (current.row() + 1) * 8 + current.column() + 1;
    read.renumbered = table->child(ui::CalendarChild(view, viewIndex)) == focused;
    read.first = table->tableInterface()->cellAt(1, 0)->text(QAccessible::Name).toStdString();
    read.header = table->tableInterface()->columnDescription(0).toStdString();
    ui::testing::ListenToAccessibility([&](QAccessibleEvent* event) {
      if (event->type() == QAccessible::NameChanged && event->object() == view) ++read.renamed;
    });
    QTest::keyClick(view, Qt::Key_PageDown);
    ui::testing::ListenToAccessibility(nullptr);
    read.nextName = table->text(QAccessible::Name).toStdString();
    focused = table->focusChild();
    read.nextFocused = focused != nullptr ? focused->text(QAccessible::Name).toStdString() : "none";
    QTest::keyClick(view, Qt::Key_Escape);
    f->Close();
  });
  window_->BtnEdit->Click();
  QLocale::setDefault(saved);
  EXPECT_EQ(read.name, "июнь 2015");
  EXPECT_EQ(read.focused, "суббота, 20 июня 2015");
  EXPECT_EQ(read.first, "понедельник, 25 мая 2015");  // the week before June's first
  EXPECT_EQ(read.header, "пн");
  EXPECT_EQ(read.renamed, 1);
  EXPECT_TRUE(read.renumbered);
  EXPECT_EQ(read.nextName, "июль 2015");
  EXPECT_EQ(read.nextFocused, "понедельник, 20 июля 2015");
}

}  // namespace
