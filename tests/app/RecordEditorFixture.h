#pragma once
// What the tests of the record editor share: rows in the code page, keys typed into its
// controls, the values a new editor shows, and the main window whose commands open it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Unit1.h"
#include "Unit2.h"
#include "common/CodePageText.h"
#include "common/TestMain.h"
#include "core/FormatSettings.h"
#include "ui/Controls.h"
#include "ui/DateTimePicker.h"
#include "ui/UiTestForm.h"

namespace record_editor_test {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

inline Row AnsiRow(std::initializer_list<const char*> cells) {
  Row row;
  for (const char* c : cells) row.push_back(Cp(c));
  return row;
}

// Types text into the focused control one key per character, Cyrillic letters too.
inline void Type(QWidget* control, const char* utf8) {
  control->setFocus(Qt::TabFocusReason);
  for (QChar ch : QString::fromUtf8(utf8)) {
    const int key = ch.unicode() < 128 ? int{ch.toUpper().unicode()} : int{Qt::Key_unknown};
    QTest::sendKeyEvent(QTest::Press, control, Qt::Key(key), QString(ch), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, control, Qt::Key(key), QString(ch), Qt::NoModifier);
  }
}

// Replaces a spin edit's text by typing.
inline void Retype(ui::TSpinEdit* spin, const char* text) {
  spin->setFocus(Qt::TabFocusReason);
  QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(spin, Qt::Key_Backspace);
  Type(spin, text);
}

// The picker's value as its fields.
inline std::vector<int> Fields(core::TDateTime t) {
  int y, mo, d, h, mi, s, ms;
  core::DecodeDate(t, y, mo, d);
  core::DecodeTime(t, h, mi, s, ms);
  return {y, mo, d, h, mi, s, ms};
}

// The values a new editor shows, one text per control, to compare with what a dialog shows.
struct Shown {
  std::vector<int> picker;
  std::string dur, price;
  int type;
  std::string name;
  bool operator==(const Shown&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Shown& s) {
  os << "{";
  for (int f : s.picker) os << f << " ";
  return os << "| " << s.dur << " | " << s.price << " | " << s.type << " | " << s.name << "}";
}
inline Shown ShownBy(const TAddRowDialog* d) {
  return {Fields(d->Picker->DateTime()), d->SpinDur->Text(), d->SpinPrice->Text(),
          d->CmbType->ItemIndex(), d->EditName->Text()};
}
inline const Shown kInitial{{2015, 6, 19, 15, 44, 26, 554}, "10", "10", -1, ""};

class RecordEditor : public ::testing::Test {
 protected:
  void SetUp() override { core::SetFormatSettings(core::TFormatSettings{}); }
  void TearDown() override {
    ui::testing::ClearModalHooks();
    Form1 = nullptr;
    AddRowDialog = nullptr;  // the editors go with the main window
    window.reset();
    core::SetFormatSettings(core::TFormatSettings{});
  }

  // The main window, shown, over "data.txt" holding rentals, with "types.txt" holding types
  // (no file when types is null).
  void Open(const Rows& rentals, const char* types) {
    std::string data;
    for (const Row& row : rentals)
      for (const std::string& cell : row) data += cell + "\r\n";
    WriteFileBytes("data.txt", data);
    if (types != nullptr) WriteFileBytes("types.txt", Cp(types));
    window = std::make_unique<TForm1>(nullptr);
    Form1 = window.get();
    window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(errors.Texts.empty()) << errors.Texts.front();
  }

  Rows Rentals() const {
    Rows rows;
    for (int r = 2; r < window->Table->RowCount(); ++r) rows.push_back(window->Table->Rows(r));
    return rows;
  }

  void ClickRow(int row) {
    const QRect cell = window->Table->CellRect(0, row);
    ASSERT_FALSE(cell.isEmpty());
    QTest::mouseClick(window->Table->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(window->Table->Row(), row);
  }

  // Clicks a main-window button; act runs once the editor is up. An editor that act leaves
  // open is closed by its close box afterwards, and leftOpen tells so.
  void Command(ui::TButton* button, std::function<void(TAddRowDialog*)> act) {
    editorWasUp = leftOpen = false;
    ui::testing::OnNextModal([&](ui::TForm* f) {
      auto* d = dynamic_cast<TAddRowDialog*>(f);
      ASSERT_NE(d, nullptr);
      // The editor's own activation, not its owner's (which QWindow counts as the editor's).
      ASSERT_TRUE(QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }));
      editorWasUp = d->isVisible();
      act(d);
      if (d->ModalResult() == ui::mrNone) {
        leftOpen = true;
        d->close();
      }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(ui::testing::PendingModalHooks(), 0);
  }
  void Add(std::function<void(TAddRowDialog*)> act) { Command(window->BtnAdd, std::move(act)); }
  void Edit(std::function<void(TAddRowDialog*)> act) { Command(window->BtnEdit, std::move(act)); }

  static void Confirm(TAddRowDialog* d) { QTest::mouseClick(d->BtnOK, Qt::LeftButton); }

  CapturedErrors errors;  // before the window, which may report at creation
  std::unique_ptr<TForm1> window;
  bool editorWasUp = false;
  bool leftOpen = false;
};

inline const Row kRentalA = {"18.06.2015 10:00:00", "2", "100", "", "A"};

}  // namespace record_editor_test
