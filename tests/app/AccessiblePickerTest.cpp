// The record editor's picker and spin edits as a screen reader reads them: the picker a date
// and time editor with its fields as children, the field and the whole value told, and every
// change of value told whole, after the change.
#include "app/AccessibilityFixture.h"

namespace accessibility_test {
namespace {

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

}  // namespace
}  // namespace accessibility_test
