// The summaries dialog, opened by the main window's "Показать сводки": its layout, the type
// list read at creation, the keys that press its buttons, the notices of its results, and a
// fresh dialog at each opening.
#include "app/SummariesFixture.h"

namespace summaries_test {
namespace {

// --- layout, type list, opening ---

TEST_F(Summaries, TheDialogHasItsDesignedLayout) {
  Open([](TAverageDialog* d) {
    EXPECT_EQ(d->Caption(), Ansi(u"Сводки"));
    EXPECT_EQ(d->pos(), QPoint(340, 156));
    EXPECT_EQ(d->ClientWidth(), 297);
    EXPECT_EQ(d->ClientHeight(), 148);
    EXPECT_EQ(d->minimumSize(), d->maximumSize());  // not sizeable
    const Qt::WindowFlags flags = d->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    EXPECT_EQ(d->BtnShow->Caption(), Ansi(u"Показать сводки"));
    EXPECT_EQ(d->BtnShow->geometry(), QRect(16, 16, 121, 25));
    EXPECT_EQ(d->CmbTime->geometry(), QRect(160, 16, 121, 21));
    EXPECT_EQ(d->CmbType->geometry(), QRect(160, 48, 121, 21));
    EXPECT_FALSE(d->CmbTime->isEditable());
    EXPECT_FALSE(d->CmbType->isEditable());
    ASSERT_EQ(d->CmbTime->Items().Count(), 3);
    EXPECT_EQ(d->CmbTime->Items().Strings(0), Ansi(u"За неделю"));
    EXPECT_EQ(d->CmbTime->Items().Strings(1), Ansi(u"За месяц"));
    EXPECT_EQ(d->CmbTime->Items().Strings(2), Ansi(u"За год"));
    EXPECT_EQ(d->CmbTime->ItemIndex(), 0);

    EXPECT_EQ(d->Label1->Caption(), Ansi(u"Тип инвентаря"));
    EXPECT_EQ(d->Label1->pos(), QPoint(24, 48));
    EXPECT_EQ(d->Label2->Caption(), Ansi(u"Среднее время аренды"));
    EXPECT_EQ(d->Label2->pos(), QPoint(24, 72));
    EXPECT_EQ(d->LbResult->Caption(), "0");
    EXPECT_EQ(d->LbResult->pos(), QPoint(24, 96));

    EXPECT_EQ(QFontInfo(d->font()).pixelSize(), 11);
    EXPECT_EQ(QFontInfo(d->BtnShow->font()).pixelSize(), 11);
    EXPECT_EQ(QFontInfo(d->CmbType->font()).pixelSize(), 11);
    for (ui::TLabel* label : {d->Label1, d->Label2, d->LbResult})
      EXPECT_EQ(QFontInfo(label->font()).pixelSize(), 16) << label->objectName().toStdString();

    // Tab order over the controls that take the focus.
    std::vector<QWidget*> order;
    QWidget* w = d->BtnShow;
    do {
      if (w->focusPolicy() & Qt::TabFocus) order.push_back(w);
      w = w->nextInFocusChain();
    } while (w != d->BtnShow && order.size() < 10);
    EXPECT_EQ(order, (std::vector<QWidget*>{d->BtnShow, d->CmbTime, d->CmbType}));

    // No button closes the dialog, so Esc does not either; only the close box does.
    QTest::keyClick(d->CmbTime, Qt::Key_Escape);
    QTest::keyClick(d->BtnShow, Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
  });
}

TEST_F(Summaries, CreationReadsEveryNonEmptyLineOfTheTypeListAndChoosesNone) {
  // Windows-1251 bytes, LF and CR LF line ends, a duplicate, a trailing blank, a last line
  // without a line end.
  WriteFileBytes("types.txt", Ansi(u"Лыжи\r\n\r\nКоньки \nлыжи\r\nЛыжи\r\n\r\n\nСноуборд"));
  Open([](TAverageDialog* d) {
    const std::vector<std::string> expected = {Ansi(u"Лыжи"), Ansi(u"Коньки "), Ansi(u"лыжи"),
                                               Ansi(u"Лыжи"), Ansi(u"Сноуборд")};
    std::vector<std::string> items;
    for (int i = 0; i < d->CmbType->Items().Count(); ++i)
      items.push_back(d->CmbType->Items().Strings(i));
    EXPECT_EQ(items, expected);
    EXPECT_EQ(d->CmbType->ItemIndex(), -1);
    EXPECT_EQ(d->CmbType->Text(), "");
  });
  EXPECT_TRUE(errors.empty());
}

TEST_F(Summaries, AMissingTypeListIsReportedAndTheDialogStillOpensWithNoTypes) {
  std::remove("types.txt");
  bool opened = false;
  Open([&](TAverageDialog* d) {
    opened = d->isVisible();
    EXPECT_EQ(d->CmbType->Items().Count(), 0);
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(errors, std::vector<std::string>{"File not found."});
}

TEST_F(Summaries, TheInstanceMadeAtStartUpReadsTheTypeListToo) {
  // At a first start neither file exists: the main window reports the data file, the summaries
  // dialog the type list.
  std::remove("data.txt");
  std::remove("types.txt");
  errors.clear();
  auto mainWindow = std::make_unique<TForm1>(nullptr);
  auto atStart = std::make_unique<TAverageDialog>(nullptr);
  EXPECT_EQ(errors, (std::vector<std::string>{"File not found.", "File not found."}));
  EXPECT_EQ(atStart->Grid, nullptr);
  EXPECT_FALSE(atStart->isVisible());

  WriteTypes({Ansi(u"Лыжи")});
  TAverageDialog withTypes(nullptr);
  EXPECT_EQ(withTypes.CmbType->Items().Count(), 1);
  EXPECT_EQ(withTypes.CmbType->ItemIndex(), -1);
}

// Enter and the keypad's Enter press "Показать сводки" in the main window (the dialog opens)
// and in the dialog (the summary is shown), as Space does.
TEST_F(Summaries, EnterOnEitherButtonPressesIt) {
  TwoSkateRentalsEarlyInJune();
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
  for (const Key& k : keys) {
    std::string result = "(no dialog)";
    ui::testing::OnNextModal([&](ui::TForm* f) {
      auto* d = dynamic_cast<TAverageDialog*>(f);
      ASSERT_NE(d, nullptr);
      Choose(d->CmbTime, 1);
      ChooseType(d, Ansi(u"Коньки"));
      d->BtnShow->setFocus(Qt::TabFocusReason);
      QTest::keyClick(d->BtnShow, k.key, k.modifiers);
      result = d->LbResult->Caption();
      f->close();
    });
    form->BtnAverage->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->BtnAverage, k.key, k.modifiers);
    EXPECT_EQ(result, "15") << k.key;
  }
}

// Each result shown while the user works in the dialog is told to a screen reader at once, as
// a notice (a reader passes over a label that changes away from the focus): one of the
// application, so that a reader says no dialog's name before it.
TEST_F(Summaries, EachResultIsToldToAScreenReader) {
  TwoSkateRentalsEarlyInJune();
  struct Notice {
    QAccessible::Role role;
    std::string text;
    bool ofTheApplication;
    bool operator==(const Notice&) const = default;
  };
  std::vector<Notice> told;
  TAverageDialog* dialog = nullptr;
  ui::testing::ListenToAccessibility([&](QAccessibleEvent* event) {
    if (event->type() != QAccessible::ObjectShow) return;
    QAccessibleInterface* notice = event->accessibleInterface();
    ASSERT_NE(notice, nullptr);
    told.push_back({notice->role(), notice->text(QAccessible::Name).toStdString(),
                    notice->parent() == QAccessible::queryAccessibleInterface(qApp)});
  });
  Open([&](TAverageDialog* d) {
    dialog = d;
    ASSERT_TRUE(QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }));
    ChooseType(d, Ansi(u"Коньки"));
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);  // the week: nothing of it yet
    Choose(d->CmbTime, 1);
    d->BtnShow->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d->BtnShow, Qt::Key_Space);
  });
  ui::testing::ListenToAccessibility(nullptr);
  EXPECT_EQ(told, (std::vector<Notice>{{QAccessible::Notification, "0", true},
                                       {QAccessible::Notification, "15", true}}));
}

TEST_F(Summaries, EveryOpeningIsAFreshDialogOnTheTableWithTheTypesOfThatMoment) {
  SetRentals({{Stamp(Day{2015, 6, 2}, 10), "10", Ansi(u"Коньки")},
              {Stamp(Day{2015, 6, 3}), "20", Ansi(u"Коньки")}});
  QPointer<TAverageDialog> first;
  Open([&](TAverageDialog* d) {
    first = d;
    EXPECT_EQ(AverageDialog, d);
    EXPECT_EQ(d->Grid, form->Table);
    EXPECT_EQ(d->parentWidget(), form.get());  // owned by the main window
    EXPECT_TRUE(d->Modal());
    Choose(d->CmbTime, 1);
    ChooseType(d, Ansi(u"Коньки"));
    QTest::mouseClick(d->BtnShow, Qt::LeftButton);
    EXPECT_EQ(d->LbResult->Caption(), "15");
  });
  ASSERT_FALSE(first.isNull());
  EXPECT_FALSE(first->isVisible());  // closed, hidden, still there until the next opening

  WriteTypes({Ansi(u"Сноуборд"), Ansi(u"Коньки"), Ansi(u"Лыжи")});
  Open([&](TAverageDialog* d) {
    EXPECT_TRUE(first.isNull());  // the earlier one went when this one was made
    EXPECT_EQ(AverageDialog, d);
    EXPECT_EQ(d->CmbTime->ItemIndex(), 0);
    EXPECT_EQ(d->CmbType->ItemIndex(), -1);
    EXPECT_EQ(d->CmbType->Items().Count(), 3);
    EXPECT_EQ(d->CmbType->Items().Strings(0), Ansi(u"Сноуборд"));
    EXPECT_EQ(d->LbResult->Caption(), "0");
  });
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace summaries_test
