// Input that steps: a spin edit steps by exactly one whatever modifier is held (keys, arrows
// under the mouse, wheel), the wheel changes only the control that has the focus, and the spin
// edit's context menu holds the editing entries alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "ui/Controls.h"
#include "ui/DateTimePicker.h"
#include "ui/Forms.h"
#include "ui/SpinEdit.h"
#include "ui/UiTestForm.h"

namespace {

// A shown window with a spin edit as the record editor's (1 to 1000000, step 1, value 10), a
// drop-down list of three items with the first chosen, a picker and an edit box that can take
// the focus away from them.
class InputForm : public TSpinTestForm {
 public:
  InputForm() : TSpinTestForm(420, 200) {
    Combo = new ui::TComboBox(this);
    Combo->setGeometry(10, 50, 185, 28);
    for (const char* item : {"A", "B", "C"}) Combo->Items().Add(item);
    Combo->SetItemIndex(0);
    Picker = new ui::TDateTimePicker(this);
    Picker->setGeometry(10, 90, 186, 28);
    Picker->SetDateTime(core::EncodeDateTime(2015, 6, 19, 15, 44, 26, 554));
    ShowWithOther(130);
  }

  ui::TComboBox* Combo;
  ui::TDateTimePicker* Picker;
};

// Notches of the wheel (120 eighths of a degree each; up when positive) over the middle of a
// control. (Qt first gives the focus to a control under the wheel that takes it from the wheel,
// for the window system's events only; a test's event goes straight to the control.)
void Wheel(QWidget* control, int notches, Qt::KeyboardModifiers modifiers = {}) {
  const QPointF at(control->width() / 2.0, control->height() / 2.0);
  QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(control, &wheel);
}

TEST(SpinEditSteps, ByOneWhateverModifierTheKeysHold) {
  InputForm f;
  f.Spin->setFocus(Qt::TabFocusReason);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int expected;
  } cases[] = {
      {Qt::Key_Up, Qt::NoModifier, 11},        {Qt::Key_Up, Qt::ControlModifier, 12},
      {Qt::Key_Down, Qt::ControlModifier, 11}, {Qt::Key_Up, Qt::ShiftModifier, 12},
      {Qt::Key_Down, Qt::NoModifier, 11},
  };
  for (const Case& c : cases) {
    QTest::keyClick(f.Spin, c.key, c.modifiers);
    EXPECT_EQ(f.Spin->Value(), c.expected) << c.key << " " << c.modifiers;
  }
}

TEST(SpinEditSteps, ByOneWhenAnArrowIsClickedWithCtrl) {
  InputForm f;
  f.Spin->setFocus(Qt::TabFocusReason);
  // The up arrow in the upper half of the right edge, the down arrow in the lower half.
  const QPoint up(f.Spin->width() - 6, f.Spin->height() / 4);
  const QPoint down(f.Spin->width() - 6, f.Spin->height() * 3 / 4);
  QTest::mouseClick(f.Spin, Qt::LeftButton, Qt::NoModifier, up);
  ASSERT_EQ(f.Spin->Value(), 11) << "the click missed the up arrow";
  QTest::mouseClick(f.Spin, Qt::LeftButton, Qt::ControlModifier, up);
  EXPECT_EQ(f.Spin->Value(), 12);
  QTest::mouseClick(f.Spin, Qt::LeftButton, Qt::ControlModifier, down);
  EXPECT_EQ(f.Spin->Value(), 11);
}

TEST(SpinEditSteps, ByOneANotchOfTheWheelWithOrWithoutCtrlWhileFocused) {
  InputForm f;
  f.Spin->setFocus(Qt::TabFocusReason);
  Wheel(f.Spin, 1);
  EXPECT_EQ(f.Spin->Value(), 11);
  Wheel(f.Spin, 1, Qt::ControlModifier);
  EXPECT_EQ(f.Spin->Value(), 12);
  Wheel(f.Spin, -1, Qt::ControlModifier);
  EXPECT_EQ(f.Spin->Value(), 11);
  Wheel(f.Spin, 2);  // a fast turn: two notches, two steps
  EXPECT_EQ(f.Spin->Value(), 13);
}

// A user scrolling the window over a control that does not have the focus changes nothing.
TEST(Wheel, OverAnUnfocusedControlChangesNothingAndTakesNoFocus) {
  InputForm f;
  f.Other->setFocus(Qt::TabFocusReason);
  const core::TDateTime picked = f.Picker->DateTime();
  for (int notches : {1, -1, -3}) {
    for (Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ControlModifier}) {
      Wheel(f.Spin, notches, modifiers);
      Wheel(f.Combo, notches, modifiers);
      Wheel(f.Picker, notches, modifiers);
      EXPECT_EQ(f.Spin->Text(), "10") << notches;
      EXPECT_EQ(f.Combo->ItemIndex(), 0) << notches;
      EXPECT_EQ(f.Picker->DateTime(), picked) << notches;
    }
  }
  EXPECT_TRUE(f.Other->hasFocus());
  // Nor does the wheel give them the focus on its way over them.
  for (QWidget* control : std::vector<QWidget*>{f.Spin, f.Combo, f.Picker})
    EXPECT_NE(control->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus)
        << control->metaObject()->className();
}

TEST(Wheel, OverTheFocusedDropDownListPicksTheNextItem) {
  InputForm f;
  int changes = 0;
  f.Combo->OnChange = [&](ui::TObject*) { ++changes; };
  f.Combo->setFocus(Qt::TabFocusReason);
  Wheel(f.Combo, -1);  // down the list
  EXPECT_EQ(f.Combo->ItemIndex(), 1);
  EXPECT_EQ(changes, 1);  // picked by the user
}

// The entries of a context menu as the user reads them, without the shortcut column.
std::vector<std::string> Entries(const QMenu& menu) {
  std::vector<std::string> texts;
  for (QAction* action : menu.actions())
    texts.push_back(action->isSeparator() ? "-" : action->text().split('\t').front().toStdString());
  return texts;
}

TEST(SpinEditMenu, HoldsTheEditingEntriesOfAnEditBoxAndNoStepping) {
  InputForm f;
  f.Spin->setFocus(Qt::TabFocusReason);
  std::vector<std::string> shown;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    shown = Entries(*menu);
    menu->close();
  });
  const QPoint at(f.Spin->width() / 3, f.Spin->height() / 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.Spin->mapToGlobal(at));
  QApplication::sendEvent(f.Spin, &event);

  QLineEdit plain;
  const std::unique_ptr<QMenu> standard(plain.createStandardContextMenu());
  ASSERT_FALSE(shown.empty()) << "no menu came up";
  EXPECT_EQ(shown, Entries(*standard));
  EXPECT_EQ(f.Spin->Value(), 10);
}

}  // namespace
