// The record editor and the command that adds a rental: adding, cancelling, the keys that
// confirm or press nothing, a date typed into the picker, a fresh editor for each command, the
// regional settings of the cells written, and the editor's layout. Everything goes through the
// real controls: clicks on the main window's and the editor's buttons, keys typed into the
// editor's fields.
#include "app/RecordEditorFixture.h"

namespace record_editor_test {
namespace {

TEST_F(RecordEditor, AddWithEverythingAtItsInitialValueAppendsTheLayoutsValues) {
  Open({kRentalA}, "Лыжи\r\nКоньки\r\n");
  Shown shown;
  Add([&](TAddRowDialog* d) {
    EXPECT_EQ(d->Grid, nullptr);
    EXPECT_EQ(d->Picker->text().toStdString(), "2015.06.19 03:44:26");
    EXPECT_EQ(d->CmbType->Items().Count(), 2);
    EXPECT_EQ(d->CmbType->Items().Strings(1), Cp("Коньки"));
    shown = ShownBy(d);
    Confirm(d);
  });
  EXPECT_TRUE(editorWasUp);
  EXPECT_FALSE(leftOpen);
  EXPECT_EQ(shown, kInitial);
  EXPECT_EQ(Rentals(), (Rows{kRentalA, {"19.06.2015 15:44:26", "10", "10", "", ""}}));
  EXPECT_EQ(window->Table->Row(), 1);  // the current row does not move
  EXPECT_FALSE(AddRowDialog->isVisible());
  EXPECT_EQ(AddRowDialog->parent(), window.get());
  EXPECT_TRUE(errors.Texts.empty());
}

TEST_F(RecordEditor, AddWritesWhatWasTypedAndChosenInColumnOrder) {
  Open({}, "Лыжи\r\nКоньки\r\n");
  Add([&](TAddRowDialog* d) {
    QTest::mouseClick(d->Picker, Qt::LeftButton, {}, QPoint(4, d->Picker->height() / 2));
    QTest::keyClicks(d->Picker, "2016.2.29 0912");  // year, month, day, hour, minute
    Retype(d->SpinDur, "5000000");                  // brought into the bounds when the focus leaves
    Retype(d->SpinPrice, "250");
    d->CmbType->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d->CmbType, Qt::Key_Down);
    QTest::keyClick(d->CmbType, Qt::Key_Down);
    Type(d->EditName, "Иванов И.И.");
    d->SpinPrice->setFocus(Qt::TabFocusReason);
    Retype(d->SpinPrice, "0");
    Confirm(d);  // the click takes the focus first, so the price becomes 1
  });
  // On the 24-hour clock of the Russian settings, typed 09 is 9 in the morning.
  EXPECT_EQ(Rentals(),
            (Rows{AnsiRow({"29.02.2016 9:12:26", "1000000", "1", "Коньки", "Иванов И.И."})}));
}

// A spin edit left with a text that is no whole number shows the 1 it is read as, and that 1 is
// what the row receives.
TEST_F(RecordEditor, ASpinEditLeftWithNoWholeNumberShowsTheOneThatIsSaved) {
  Open({}, "");
  std::string durShown, priceShown;
  Add([&](TAddRowDialog* d) {
    Retype(d->SpinDur, "2,5");
    QTest::keyClick(d->SpinDur, Qt::Key_Tab);
    durShown = d->SpinDur->Text();
    Retype(d->SpinPrice, "-");
    QTest::keyClick(d->SpinPrice, Qt::Key_Tab);
    priceShown = d->SpinPrice->Text();
    Confirm(d);
  });
  EXPECT_EQ(durShown, "1");
  EXPECT_EQ(priceShown, "1");
  EXPECT_EQ(Rentals(), (Rows{{"19.06.2015 15:44:26", "1", "1", "", ""}}));
}

TEST_F(RecordEditor, CancellingTheAddByTheButtonEscOrTheCloseBoxAddsNothing) {
  struct Case {
    const char* how;
    std::function<void(TAddRowDialog*)> act;
  } cases[] = {
      {"button", [](TAddRowDialog* d) { QTest::mouseClick(d->BtnCancel, Qt::LeftButton); }},
      {"Esc in the picker", [](TAddRowDialog* d) { QTest::keyClick(d->Picker, Qt::Key_Escape); }},
      {"Esc in a spin edit",
       [](TAddRowDialog* d) {
         d->SpinDur->setFocus();
         QTest::keyClick(d->SpinDur, Qt::Key_Escape);
       }},
      {"Esc in the type list",
       [](TAddRowDialog* d) {
         d->CmbType->setFocus();
         QTest::keyClick(d->CmbType, Qt::Key_Escape);
       }},
      {"Esc in the name",
       [](TAddRowDialog* d) {
         Type(d->EditName, "x");
         QTest::keyClick(d->EditName, Qt::Key_Escape);
       }},
      {"close box", [](TAddRowDialog* d) { d->close(); }},
  };
  Open({kRentalA}, "Лыжи\r\n");
  for (const Case& c : cases) {
    Add([&](TAddRowDialog* d) {
      Retype(d->SpinDur, "33");
      c.act(d);
      EXPECT_EQ(d->ModalResult(), ui::mrCancel) << c.how;
    });
    EXPECT_FALSE(leftOpen) << c.how;
    EXPECT_EQ(Rentals(), Rows{kRentalA}) << c.how;
  }
}

TEST_F(RecordEditor, EnterConfirmsNothing) {
  Open({}, "Лыжи\r\n");
  Add([](TAddRowDialog* d) {
    // On the buttons Enter presses them (EnterOnEachButtonPressesIt).
    for (QWidget* w : std::initializer_list<QWidget*>{d->Picker, d->SpinDur, d->SpinPrice,
                                                      d->CmbType, d->EditName}) {
      w->setFocus(Qt::TabFocusReason);
      QTest::keyClick(w, Qt::Key_Return);
      QTest::keyClick(w, Qt::Key_Enter);
      EXPECT_EQ(d->ModalResult(), ui::mrNone) << w->objectName().toStdString();
    }
  });
  EXPECT_TRUE(leftOpen);
  EXPECT_EQ(window->Table->RowCount(), 2);
}

// Enter and the keypad's Enter on a focused button press it: the main window's command opens
// the editor, whose "Добавить" adds the rental and whose "Отмена" cancels.
TEST_F(RecordEditor, EnterOnEachButtonPressesIt) {
  struct Case {
    const char* how;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool confirm;  // "Добавить", else "Отмена"
    int rentals;   // after
  } cases[] = {
      {"Enter on Добавить", Qt::Key_Return, Qt::NoModifier, true, 2},
      {"keypad Enter on Добавить", Qt::Key_Enter, Qt::KeypadModifier, true, 3},
      {"Enter on Отмена", Qt::Key_Return, Qt::NoModifier, false, 3},
      {"keypad Enter on Отмена", Qt::Key_Enter, Qt::KeypadModifier, false, 3},
  };
  Open({kRentalA}, "Лыжи\r\n");
  for (const Case& c : cases) {
    editorWasUp = false;
    int result = ui::mrNone;
    ui::testing::OnNextModal([&](ui::TForm* f) {
      auto* d = dynamic_cast<TAddRowDialog*>(f);
      ASSERT_NE(d, nullptr);
      editorWasUp = true;
      ui::TButton* button = c.confirm ? d->BtnOK : d->BtnCancel;
      button->setFocus(Qt::TabFocusReason);
      QTest::keyClick(button, c.key, c.modifiers);
      result = d->ModalResult();
      if (result == ui::mrNone) d->close();
    });
    window->BtnAdd->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->BtnAdd, c.key, c.modifiers);
    EXPECT_TRUE(editorWasUp) << c.how;
    EXPECT_EQ(result, c.confirm ? ui::mrOk : ui::mrCancel) << c.how;
    EXPECT_EQ(static_cast<int>(Rentals().size()), c.rentals) << c.how;
  }
}

// Types text into the picker key by key as a keyboard gives it: Shift held around ':' and the
// capitals, the keypad's digits and separators with keypad set, '\b' as Backspace.
void TypeIntoPicker(ui::TDateTimePicker* picker, const char* utf8, bool keypad) {
  for (QChar ch : QString::fromUtf8(utf8)) {
    if (ch == '\b') {
      QTest::keyClick(picker, Qt::Key_Backspace);
      continue;
    }
    const bool shift = ch == ':' || ch != ch.toLower();
    const Qt::Key key = Qt::Key(ch.toUpper().unicode());
    Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    if (keypad && !ch.isSpace()) modifiers |= Qt::KeypadModifier;
    if (shift) QTest::sendKeyEvent(QTest::Press, picker, Qt::Key_Shift, QString(), {});
    QTest::sendKeyEvent(QTest::Press, picker, key, QString(ch), modifiers);
    QTest::sendKeyEvent(QTest::Release, picker, key, QString(ch), modifiers);
    if (shift)
      QTest::sendKeyEvent(QTest::Release, picker, Qt::Key_Shift, QString(), Qt::ShiftModifier);
  }
}

// A date and time typed into the new editor's picker, digits and separators as they come: the
// picker shows it and "Добавить" saves it. A separator ends the field being typed and moves on,
// but never past a field that the digits before already moved on to. The new editor holds
// 2015-06-19 15:44:26, and the hour typed keeps the afternoon (10 is 22 hours).
TEST_F(RecordEditor, ADateAndTimeTypedWithItsSeparatorsIsShownAndSaved) {
  struct Case {
    const char* how;
    int field;  // the field typing starts in: Home, then Right as often
    const char* typed;
    bool keypad;
    const char* shown;
    const char* saved;
  } cases[] = {
      {"colons after Home", 0, "2026.12.21 10:15:00", false, "2026.12.21 10:15:00",
       "21.12.2026 10:15:00"},
      {"colons from the hour", 3, "11:22:33", false, "2015.06.19 11:22:33", "19.06.2015 11:22:33"},
      // The hour typed is the hour of the day, shown on the 12-hour clock.
      {"an afternoon hour", 3, "14:05:09", false, "2015.06.19 02:05:09", "19.06.2015 14:05:09"},
      {"an evening hour", 3, "21:15:00", false, "2015.06.19 09:15:00", "19.06.2015 21:15:00"},
      {"a morning hour over the afternoon", 3, "09:30:00", false, "2015.06.19 09:30:00",
       "19.06.2015 9:30:00"},
      {"midnight", 3, "00:00:00", false, "2015.06.19 12:00:00", "19.06.2015"},
      {"points as the time separator", 0, "2026.12.21 10.15.00", false, "2026.12.21 10:15:00",
       "21.12.2026 10:15:00"},
      {"digits alone", 0, "20261221101500", false, "2026.12.21 10:15:00", "21.12.2026 10:15:00"},
      {"slashes, dashes and commas", 0, "2026/12-21,10-15/00", false, "2026.12.21 10:15:00",
       "21.12.2026 10:15:00"},
      {"the keypad", 0, "2026.12.21 10/15-00", true, "2026.12.21 10:15:00", "21.12.2026 10:15:00"},
      {"the Russian layout's keys of '.' and ':'", 0, "2026ю12ю21 10Ж15Ж00", false,
       "2026.12.21 10:15:00", "21.12.2026 10:15:00"},
      {"a one-digit month ended by its separator", 1, "3.4", false, "2015.03.04 03:44:26",
       "04.03.2015 15:44:26"},
      {"a month of one that a second digit could follow", 1, "1.4", false, "2015.01.04 03:44:26",
       "04.01.2015 15:44:26"},
      {"a separator on its own moves on", 0, "..7", false, "2015.06.07 03:44:26",
       "07.06.2015 15:44:26"},
      {"Backspace in the minute", 4, "1\b30", false, "2015.06.19 03:30:26", "19.06.2015 15:30:26"},
      {"Backspace in the year", 0, "20\b1999", false, "1999.06.19 03:44:26", "19.06.1999 15:44:26"},
      {"typing past the seconds", 3, "11:22:33:44", false, "2015.06.19 11:22:44",
       "19.06.2015 11:22:44"},
      {"digits past the seconds", 5, "1234", false, "2015.06.19 03:44:34", "19.06.2015 15:44:34"},
  };
  Open({}, "Лыжи\r\n");
  for (const Case& c : cases) {
    std::string shown;
    Add([&](TAddRowDialog* d) {
      d->Picker->setFocus(Qt::TabFocusReason);
      QTest::keyClick(d->Picker, Qt::Key_Home);
      for (int k = 0; k < c.field; ++k) QTest::keyClick(d->Picker, Qt::Key_Right);
      TypeIntoPicker(d->Picker, c.typed, c.keypad);
      shown = d->Picker->text().toStdString();
      d->BtnOK->setFocus(Qt::TabFocusReason);  // leaving finishes a year still being typed
      QTest::keyClick(d->BtnOK, Qt::Key_Space);
    });
    EXPECT_EQ(shown, c.shown) << c.how;
    ASSERT_FALSE(Rentals().empty()) << c.how;
    EXPECT_EQ(Rentals().back()[0], c.saved) << c.how;
  }
}

TEST_F(RecordEditor, EachCommandMakesAFreshEditorThatReadsTheTypeListWhenShown) {
  Open({}, "Лыжи\r\n\r\n \r\nЛыжи\nКоньки");
  std::vector<std::string> first, second;
  auto items = [](TAddRowDialog* d) {
    std::vector<std::string> list;
    for (int i = 0; i < d->CmbType->Items().Count(); ++i)
      list.push_back(d->CmbType->Items().Strings(i));
    return list;
  };
  Add([&](TAddRowDialog* d) {
    first = items(d);
    d->close();
  });
  const QPointer<TAddRowDialog> firstEditor(AddRowDialog);
  WriteFileBytes("types.txt", Cp("Сани\r\n"));
  Add([&](TAddRowDialog* d) {
    second = items(d);
    d->close();
  });
  EXPECT_EQ(first, (std::vector<std::string>{Cp("Лыжи"), " ", Cp("Лыжи"), Cp("Коньки")}));
  EXPECT_EQ(second, std::vector<std::string>{Cp("Сани")});
  // The second command's editor replaced the first one, which is gone; it stays, hidden, with
  // the main window until the next command.
  EXPECT_TRUE(firstEditor.isNull());
  ASSERT_NE(AddRowDialog, nullptr);
  EXPECT_FALSE(AddRowDialog->isVisible());
  EXPECT_EQ(AddRowDialog->parent(), window.get());
}

TEST_F(RecordEditor, TheStartUpInstanceIsNeverShownAndReadsNothing) {
  // No type list file: reading it would fail.
  TAddRowDialog startUp(nullptr);
  EXPECT_FALSE(startUp.isVisible());
  EXPECT_EQ(startUp.CmbType->Items().Count(), 0);
  EXPECT_TRUE(errors.Texts.empty());
}

TEST_F(RecordEditor, UnderUsSettingsTheCellHoldsUsTextThatReadsBackToTheSameValue) {
  core::SetFormatSettings(core::LocaleFormatSettings("en_US.UTF-8"));
  Open({}, "Skis\r\nSkates\r\n");
  Add([](TAddRowDialog* d) {
    d->CmbType->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d->CmbType, Qt::Key_Down);
    Retype(d->SpinPrice, "1.5");  // not a whole number: 1
    Confirm(d);
  });
  const Row added = {"6/19/2015 3:44:26 PM", "10", "1", "Skis", ""};
  ASSERT_EQ(Rentals(), Rows{added});

  ClickRow(2);
  Shown shown;
  Edit([&](TAddRowDialog* d) {
    shown = ShownBy(d);
    Confirm(d);
  });
  EXPECT_EQ(shown, (Shown{{2015, 6, 19, 15, 44, 26, 0}, "10", "1", 0, ""}));
  EXPECT_EQ(Rentals(), Rows{added});
  EXPECT_TRUE(errors.Texts.empty());
}

TEST_F(RecordEditor, LayoutPlacesTheControlsAsDesigned) {
  TAddRowDialog d(nullptr);
  EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Добавление записи"));
  EXPECT_EQ(QRect(d.pos(), d.size()), QRect(465, 241, 404, 278));
  EXPECT_EQ(QFontInfo(d.font()).pixelSize(), 16);
  struct Case {
    QWidget* control;
    const char* text;
    QRect geometry;
  } cases[] = {
      {d.Label1, "Дата и время", {64, 24, 103, 20}},
      {d.Label2, "Продолжительность", {8, 64, 161, 20}},
      {d.Label3, "Цена часа", {88, 104, 78, 20}},
      {d.Label4, "Тип инвентаря", {56, 144, 112, 20}},
      {d.Label5, "ФИО арендатора", {32, 184, 134, 20}},
      {d.Picker, "2015.06.19 03:44:26", {176, 24, 186, 28}},
      {d.SpinDur, "10", {176, 64, 185, 30}},
      {d.SpinPrice, "10", {176, 104, 185, 30}},
      {d.CmbType, "", {176, 144, 185, 28}},
      {d.EditName, "", {176, 184, 185, 28}},
      {d.BtnOK, "Добавить", {80, 232, 97, 25}},
      {d.BtnCancel, "Отмена", {224, 232, 97, 25}},
  };
  for (const Case& c : cases) {
    const std::string name = c.control->objectName().toStdString();
    EXPECT_EQ(c.control->geometry(), c.geometry) << name;
    EXPECT_EQ(QFontInfo(c.control->font()).pixelSize(), 16) << name;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(c.control)) text = label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(c.control)) text = edit->text();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(c.control)) text = spin->text();
    if (auto* button = qobject_cast<QPushButton*>(c.control)) text = button->text();
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << name;
  }
  // Tab order; the labels take no part.
  std::vector<std::string> order;
  QWidget* w = d.Picker;
  do {
    if (w->parentWidget() == &d && (w->focusPolicy() & Qt::TabFocus))
      order.push_back(w->objectName().toStdString());
    w = w->nextInFocusChain();
  } while (w != d.Picker && order.size() < 20);
  EXPECT_EQ(order, (std::vector<std::string>{"Picker", "SpinDur", "SpinPrice", "CmbType",
                                             "EditName", "BtnOK", "BtnCancel"}));
  for (ui::TSpinEdit* spin : {d.SpinDur, d.SpinPrice}) {
    EXPECT_EQ(spin->MinValue(), 1);
    EXPECT_EQ(spin->MaxValue(), 1000000);
    EXPECT_EQ(spin->Increment(), 1);
  }
  EXPECT_FALSE(d.CmbType->isEditable());
  EXPECT_EQ(d.CmbType->ItemIndex(), -1);
  EXPECT_EQ(d.EditName->MaxLength(), 2147483647);
  EXPECT_EQ(d.BtnOK->ModalResult(), 1);
  EXPECT_FALSE(d.BtnOK->Cancel());
  EXPECT_EQ(d.BtnCancel->ModalResult(), 2);
  EXPECT_TRUE(d.BtnCancel->Cancel());
  for (QPushButton* b :
       {static_cast<QPushButton*>(d.BtnOK), static_cast<QPushButton*>(d.BtnCancel)})
    EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
}

}  // namespace
}  // namespace record_editor_test
