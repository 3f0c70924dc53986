// The windows as a screen reader reads them, through Qt's accessibility interfaces on the
// live widgets: the windows' roles and kinds, the state every control tells, the texts of the
// lists and edit boxes, the notices of the commands, the modal dialog's block on accessible
// actions, and the drop-down calendar.
#include "app/AccessibilityFixture.h"

namespace accessibility_test {
namespace {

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
}  // namespace accessibility_test
