// The rental table as a screen reader reads it, through Qt's accessibility interfaces on the
// live grid: counts, headers and cell texts after load, sort, add, edit and delete; where each
// cell stands; the current row focused, the highlight selected; the events that tell a reader
// of each change, and the cells a reader may keep.
#include "app/AccessibilityFixture.h"

namespace accessibility_test {
namespace {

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

}  // namespace
}  // namespace accessibility_test
