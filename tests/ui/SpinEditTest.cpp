// The spin edit: what typing accepts, stepping within the bounds, the bounds applied on leaving
// the field, and the value read from its text.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <string>

#include "core/FormatSettings.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/SpinEdit.h"
#include "ui/UiTestForm.h"

namespace {

// A shown window with a spin edit set as the layout sets one (1 to 1000000, step 1, value 10)
// and an edit box to move the focus to.
class SpinForm : public TSpinTestForm {
 public:
  SpinForm() : TSpinTestForm(320, 120) {
    ShowWithOther(60);
    Spin->setFocus(Qt::TabFocusReason);
  }

  // Replaces the field's text by typing it, as a user would, one key per character (letters
  // outside Latin-1 too).
  void Retype(const char* utf8) {
    Spin->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Spin, Qt::Key_Backspace);
    for (QChar ch : QString::fromUtf8(utf8)) {
      const int key = ch.unicode() < 128 ? int{ch.toUpper().unicode()} : int{Qt::Key_unknown};
      QTest::sendKeyEvent(QTest::Press, Spin, Qt::Key(key), QString(ch), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, Spin, Qt::Key(key), QString(ch), Qt::NoModifier);
    }
  }
  void Leave() { Other->setFocus(Qt::TabFocusReason); }
};

// Restores the Russian regional settings after a test that changes them.
struct RussianAfterwards {
  ~RussianAfterwards() { core::SetFormatSettings(core::TFormatSettings{}); }
};

TEST(SpinEditTyping, TakesDigitsSignsAndTheRegionalDecimalSeparatorAndBeepsAtTheRest) {
  RussianAfterwards restore;
  struct Case {
    const char* settings;
    const char* typed;
    const char* text;
  } cases[] = {
      {"ru_RU", "12ab3", "123"},
      {"ru_RU", "+-1,5", "+-1,5"},
      {"ru_RU", "1.5 x", "15"},
      {"ru_RU", "Ёж7", "7"},
      {"en_US", "1.5", "1.5"},
      {"en_US", "1,5", "15"},
      {"ru_RU", "99999999999", "99999999999"},
  };
  SpinForm form;
  for (const Case& c : cases) {
    core::SetFormatSettings(core::LocaleFormatSettings(c.settings));
    const int beeps = ui::testing::SpinEditBeeps();
    form.Retype(c.typed);
    EXPECT_EQ(form.Spin->Text(), c.text) << c.settings << " " << c.typed;
    // One beep for each character refused.
    EXPECT_EQ(ui::testing::SpinEditBeeps() - beeps,
              QString::fromUtf8(c.typed).size() - QString::fromUtf8(c.text).size())
        << c.typed;
  }
}

TEST(SpinEditTyping, EnterIsRefusedWithABeepAndGoesNoFurther) {
  SpinForm form;
  int enterSeen = 0;
  // A key the field refused would reach its window.
  struct Catcher : QObject {
    int* seen;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) ++*seen;
      }
      return false;
    }
  } catcher;
  catcher.seen = &enterSeen;
  form.installEventFilter(&catcher);
  form.Retype("42");
  const int beeps = ui::testing::SpinEditBeeps();
  QTest::keyClick(form.Spin, Qt::Key_Return);
  QTest::keyClick(form.Spin, Qt::Key_Enter);
  EXPECT_EQ(form.Spin->Text(), "42");
  EXPECT_EQ(enterSeen, 0);
  EXPECT_EQ(ui::testing::SpinEditBeeps() - beeps, 2);
  // The editing keys are no refusal.
  QTest::keyClick(form.Spin, Qt::Key_Left);
  QTest::keyClick(form.Spin, Qt::Key_Backspace);
  QTest::keyClick(form.Spin, Qt::Key_Home);
  QTest::keyClick(form.Spin, Qt::Key_Delete);
  QTest::keyClick(form.Spin, Qt::Key_End);
  EXPECT_EQ(form.Spin->Text(), "");
  EXPECT_EQ(ui::testing::SpinEditBeeps() - beeps, 2);
}

TEST(SpinEditBounds, LeavingTheFieldShowsTheNumberThatIsReadWithinTheBounds) {
  struct Case {
    const char* typed;
    const char* left;  // the text once the focus has left
    int value;         // Value() then
  } cases[] = {
      {"0", "1", 1},
      {"5000000", "1000000", 1000000},
      {"-7", "1", 1},
      {"1000000", "1000000", 1000000},
      {"+5", "+5", 5},
      {"99999999999", "1000000", 1000000},
      {"-99999999999", "1", 1},
      // Not whole numbers: read as the minimum, which the field then shows.
      {"1,5", "1", 1},
      {"2,5", "1", 1},
      {"", "1", 1},
      {"-", "1", 1},
      {"5-", "1", 1},
      {"+-1,5", "1", 1},
  };
  SpinForm form;
  for (const Case& c : cases) {
    form.Retype(c.typed);
    form.Leave();
    EXPECT_EQ(form.Spin->Text(), c.left) << c.typed;
    EXPECT_EQ(form.Spin->Value(), c.value) << c.typed;
  }
}

TEST(SpinEditBounds, TheValueIsTheWholeNumberShownWhileTheFieldHasTheFocus) {
  SpinForm form;
  form.Retype("5000000");
  EXPECT_EQ(form.Spin->Value(), 5000000);
  form.Retype("abc");  // refused: the field is empty
  EXPECT_EQ(form.Spin->Value(), 1);
}

TEST(SpinEditStepping, TheUpAndDownKeysAndTheArrowsStepWithinTheBounds) {
  SpinForm form;
  QTest::keyClick(form.Spin, Qt::Key_Up);
  EXPECT_EQ(form.Spin->Text(), "11");
  QTest::keyClick(form.Spin, Qt::Key_Down);
  QTest::keyClick(form.Spin, Qt::Key_Down);
  EXPECT_EQ(form.Spin->Value(), 9);

  form.Retype("1");
  QTest::keyClick(form.Spin, Qt::Key_Down);
  EXPECT_EQ(form.Spin->Text(), "1");
  form.Retype("1000000");
  QTest::keyClick(form.Spin, Qt::Key_Up);
  EXPECT_EQ(form.Spin->Text(), "1000000");
  form.Retype("5000000");
  QTest::keyClick(form.Spin, Qt::Key_Down);
  EXPECT_EQ(form.Spin->Text(), "1000000");
  form.Retype("1,5");  // not a number: steps from the minimum
  QTest::keyClick(form.Spin, Qt::Key_Up);
  EXPECT_EQ(form.Spin->Text(), "2");
  // Page keys do not step.
  QTest::keyClick(form.Spin, Qt::Key_PageUp);
  EXPECT_EQ(form.Spin->Text(), "2");

  // The arrow buttons at the right: the upper half steps up, the lower half down.
  const QPoint up(form.Spin->width() - 6, form.Spin->height() / 4);
  const QPoint down(form.Spin->width() - 6, form.Spin->height() * 3 / 4);
  form.Spin->SetValue(10);
  QTest::mouseClick(form.Spin, Qt::LeftButton, {}, up);
  QTest::mouseClick(form.Spin, Qt::LeftButton, {}, up);
  EXPECT_EQ(form.Spin->Value(), 12);
  QTest::mouseClick(form.Spin, Qt::LeftButton, {}, down);
  EXPECT_EQ(form.Spin->Value(), 11);
}

TEST(SpinEditBounds, SettingAValueBringsItIntoTheBounds) {
  SpinForm form;
  for (auto [set, shown] : {std::pair{0, "1"}, {-5, "1"}, {5000000, "1000000"}, {77, "77"}}) {
    form.Spin->SetValue(set);
    EXPECT_EQ(form.Spin->Text(), shown) << set;
  }
}

}  // namespace
