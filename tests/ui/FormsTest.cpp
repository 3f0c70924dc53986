// Forms: modal show and modal results, the cancel button, the show handler, the layout's own
// settings (position, border, font, anchors), the modal hook.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>
#include <QTimer>

#include "core/Errors.h"
#include "ui/UiTestForm.h"

namespace {

using ui::testing::OnNextModal;

// How a modal show ends, and the result it gives.
TEST(ShowModal, GivesTheResultOfHowTheFormWasClosed) {
  // The act of each case runs inside the modal loop, on the form already shown, and must be what
  // ends it. The numbers are what ShowModal returns: 1 is mrOk and 2 is mrCancel, while 7 belongs
  // to no button here and shows that a value set by code comes back unchanged.
  struct Case {
    const char* how;
    std::function<void(TTestForm*)> act;
    int result;
  } cases[] = {
      {"confirm button", [](TTestForm* f) { QTest::mouseClick(f->BtnOk, Qt::LeftButton); }, 1},
      {"cancel button", [](TTestForm* f) { QTest::mouseClick(f->BtnCancel, Qt::LeftButton); }, 2},
      {"Esc in the edit box", [](TTestForm* f) { QTest::keyClick(f->Edit, Qt::Key_Escape); }, 2},
      {"Esc in the list box", [](TTestForm* f) { QTest::keyClick(f->List, Qt::Key_Escape); }, 2},
      {"close box", [](TTestForm* f) { f->close(); }, 2},
      {"Close from code", [](TTestForm* f) { f->Close(); }, 2},
      {"result set by code", [](TTestForm* f) { f->SetModalResult(7); }, 7},
      {"space on the confirm button",
       [](TTestForm* f) {
         f->BtnOk->setFocus();
         QTest::keyClick(f->BtnOk, Qt::Key_Space);
       },
       1},
  };
  for (const Case& c : cases) {
    int cancelClicks = 0;
    // The handler keeps a reference to cancelClicks, so the counter is declared before the form
    // and outlives it. A new form for each case starts the count and the modal result afresh.
    TTestForm form(
        [&](TTestForm* f) { f->BtnCancel->OnClick = [&](ui::TObject*) { ++cancelClicks; }; });
    form.List->Items().Add("one");
    bool wasUp = false;
    // The hook has to be queued before ShowModal, which does not return until the form is closed.
    // It notes the state first, because the act closes the form.
    OnNextModal([&](ui::TForm* f) {
      wasUp = f->isVisible() && f->Modal();
      c.act(static_cast<TTestForm*>(f));
    });
    EXPECT_EQ(form.ShowModal(), c.result) << c.how;
    EXPECT_TRUE(wasUp) << c.how;
    EXPECT_FALSE(form.isVisible()) << c.how;
    // Esc presses the cancel button: its handler runs as for a click.
    const std::string how = c.how;
    // The conditional binds looser than ||, so the whole test picks 1 or 0. "Esc in the list box"
    // has "Esc" at position 0 and expects one click; "close box" expects none, although it also
    // gives 2: closing the window does not go through the cancel button.
    EXPECT_EQ(cancelClicks, how.find("Esc") == 0 || how == "cancel button" ? 1 : 0) << c.how;
  }
  // Each show took the one hook queued for it. One left over would fire in the next modal show,
  // possibly in another test.
  EXPECT_EQ(ui::testing::PendingModalHooks(), 0);
}

TEST(ShowModal, EnterConfirmsNothingAndEscWithoutACancelButtonDoesNothing) {
  // With the cancel setting off, Esc has no button to press, though the button itself is still on
  // the form.
  TTestForm form([](TTestForm* f) { f->BtnCancel->SetCancel(false); });
  int okClicks = 0;
  form.BtnOk->OnClick = [&](ui::TObject*) { ++okClicks; };
  bool stillUp = false;
  OnNextModal([&](ui::TForm*) {
    // No button is the default one: Enter on any other control presses none.
    for (QWidget* w : std::initializer_list<QWidget*>{form.Edit, form.List, form.Combo}) {
      w->setFocus();
      QTest::keyClick(w, Qt::Key_Return);
      QTest::keyClick(w, Qt::Key_Enter);
    }
    QTest::keyClick(form.Edit, Qt::Key_Escape);
    // Lets the event loop run for a moment, so that a close merely queued by one of the keys would
    // show up in the check below.
    QTest::qWait(20);
    stillUp = form.isVisible() && form.ModalResult() == ui::mrNone;
    // The mrCancel expected from ShowModal comes from this close, so it proves nothing about Esc;
    // stillUp does that.
    form.close();
  });
  EXPECT_EQ(form.ShowModal(), ui::mrCancel);
  EXPECT_TRUE(stillUp);
  EXPECT_EQ(okClicks, 0);
}

// Enter and the keypad's Enter on the focused button press it as Space does: down while the key
// is held, pressed when it is let go; each kind of button, with its modal result or none.
TEST(ShowModal, EnterOnTheFocusedButtonPressesItAsSpaceDoes) {
  struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{"Space", Qt::Key_Space, Qt::NoModifier},
              {"Enter", Qt::Key_Return, Qt::NoModifier},
              {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}};
  struct Button {
    const char* name;
    // A pointer to member, as the form is made anew for each of the nine pairs of key and button
    // and no button exists yet when the table is built.
    ui::TButton* TTestForm::*button;
    int result;  // the form's modal result once pressed
  } buttons[] = {{"plain", &TTestForm::BtnPlain, ui::mrNone},
                 {"confirm", &TTestForm::BtnOk, ui::mrOk},
                 {"cancel", &TTestForm::BtnCancel, ui::mrCancel}};
  for (const Key& k : keys)
    for (const Button& b : buttons) {
      TTestForm form;
      ui::TButton* button = form.*b.button;
      int clicks = 0;
      button->OnClick = [&](ui::TObject*) { ++clicks; };
      // The starting values are the failing ones: if the hook never ran, the checks after
      // ShowModal would fail instead of passing by default.
      bool downWhileHeld = false, pressedBeforeRelease = true;
      int result = -1;
      OnNextModal([&](ui::TForm*) {
        button->setFocus(Qt::TabFocusReason);
        QTest::keyPress(button, k.key, k.modifiers);
        // Both values are read between press and release. Afterwards the button is up again and
        // the click has been counted, so the order could no longer be told.
        downWhileHeld = button->isDown();
        pressedBeforeRelease = clicks != 0;
        QTest::keyRelease(button, k.key, k.modifiers);
        // Read before the close below, which would turn the plain button's mrNone into mrCancel;
        // for the same reason ShowModal's own return value is not compared.
        result = form.ModalResult();
        // The plain button sets no result, so nothing else would end the modal loop.
        if (form.Modal() && form.ModalResult() == ui::mrNone) form.close();
      });
      form.ShowModal();
      const std::string what = std::string(k.name) + " on the " + b.name + " button";
      EXPECT_TRUE(downWhileHeld) << what;
      EXPECT_FALSE(pressedBeforeRelease) << what;
      EXPECT_EQ(clicks, 1) << what;
      EXPECT_EQ(result, b.result) << what;
    }
}

TEST(ShowModal, AButtonSetsItsResultBeforeItsHandlerAndTheFormClosesEvenWhenTheHandlerFails) {
  CapturedErrors errors;
  int seenInHandler = -1;
  TTestForm form([&](TTestForm* f) {
    // f is a parameter of the setup function and gone when the click comes, so it is captured by
    // value; seenInHandler lives in the test body and can be captured by reference.
    f->BtnOk->OnClick = [&, f](ui::TObject*) {
      seenInHandler = f->ModalResult();
      throw core::EInOutError(core::kDiskFull);
    };
  });
  OnNextModal(
      [](ui::TForm* f) { QTest::mouseClick(static_cast<TTestForm*>(f)->BtnOk, Qt::LeftButton); });
  EXPECT_EQ(form.ShowModal(), ui::mrOk);
  EXPECT_EQ(seenInHandler, ui::mrOk);
  // The handler's exception does not come out of ShowModal: it ends up as one reported text, and
  // the result stays the button's.
  EXPECT_EQ(errors.Texts, std::vector<std::string>{"I/O error 112."});
}

// A handler may take back the result its button set (a save the user declined): the form stays
// up, modal, once the handler returned, and a later result ends it as ever.
TEST(ShowModal, AHandlerThatTakesBackItsButtonsResultKeepsTheFormUp) {
  CapturedQuestions questions(false);
  TTestForm form([](TTestForm* f) {
    f->BtnOk->OnClick = [f](ui::TObject*) {
      // The button has set mrOk before this runs. On "no" it is put back to mrNone; on "yes" it is
      // left alone and ends the form.
      if (!ui::Application->Ask("replace?")) f->SetModalResult(ui::mrNone);
    };
  });
  std::vector<std::string> seen;
  OnNextModal([&](ui::TForm* f) {
    auto* t = static_cast<TTestForm*>(f);
    QTest::mouseClick(t->BtnOk, Qt::LeftButton);
    // Queued for the event loop rather than checked in place: inside the hook the form would still
    // be up whatever the result was. The second click, now answered "yes", then ends the show.
    QTimer::singleShot(0, t, [&, t] {
      seen.push_back(t->isVisible() && t->Modal() ? "up after no" : "gone after no");
      questions.Answer = true;
      QTest::mouseClick(t->BtnOk, Qt::LeftButton);
    });
  });
  EXPECT_EQ(form.ShowModal(), ui::mrOk);
  EXPECT_EQ(seen, std::vector<std::string>{"up after no"});
  EXPECT_EQ(questions.Texts.size(), 2u);
  EXPECT_FALSE(form.isVisible());
}

TEST(ShowModal, TheShowHandlerRunsEachTimeBeforeTheFormIsUpAndItsFailureComesFirst) {
  CapturedErrors errors;
  std::vector<std::string> order;
  TTestForm form([&](TTestForm* f) {
    f->OnShow = [&, f](ui::TObject*) {
      order.push_back(f->isVisible() ? "show handler, visible" : "show handler, hidden");
      throw core::EInOutError(core::kFileNotFound);
    };
  });
  // Writes the error into the same list as the other events, so that its place between the show
  // handler and the dialog can be checked.
  ui::Application->OnException = [&](ui::TObject*, const std::string& m) {
    order.push_back("box: " + ui::ErrorBoxText(m));
  };
  // The same form is shown twice, so the handler has to run on every show and not just the first.
  for (int i = 0; i < 2; ++i) {
    OnNextModal([&](ui::TForm* f) {
      order.push_back(f->isVisible() ? "dialog up" : "dialog hidden");
      f->Close();
    });
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
  }
  const std::vector<std::string> once = {"show handler, hidden", "box: File not found.",
                                         "dialog up"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(order, twice);
}

TEST(ShowModal, ANestedModalTakesTheNextHook) {
  TTestForm outer, inner;
  std::vector<std::string> order;
  outer.BtnPlain->OnClick = [&](ui::TObject*) {
    order.push_back("inner " + std::to_string(inner.ShowModal()));
  };
  // Hooks are taken in the order they were queued: this one by the outer form, the next by the
  // inner form, which opens while this one is still running. Hence "inner 2" is recorded before
  // the outer form's confirm button is clicked.
  OnNextModal([&](ui::TForm* f) {
    order.push_back(f == &outer ? "outer up" : "wrong form");
    QTest::mouseClick(outer.BtnPlain,
                      Qt::LeftButton);  // opens the inner one; returns when it closed
    QTest::mouseClick(outer.BtnOk, Qt::LeftButton);
  });
  OnNextModal([&](ui::TForm* f) {
    order.push_back(f == &inner ? "inner up" : "wrong form");
    QTest::mouseClick(inner.BtnCancel, Qt::LeftButton);
  });
  EXPECT_EQ(outer.ShowModal(), ui::mrOk);
  EXPECT_EQ(order, (std::vector<std::string>{"outer up", "inner up", "inner 2"}));
  EXPECT_EQ(ui::testing::PendingModalHooks(), 0);
}

TEST(ShowModal, AHookThatFailsIsReportedAndEndsTheForm) {
  CapturedErrors errors;
  TTestForm form;
  // The hook throws before closing anything, so without the form being ended on failure ShowModal
  // would never return.
  OnNextModal([](ui::TForm*) { throw core::EInOutError(core::kFileNotFound); });
  EXPECT_EQ(form.ShowModal(), ui::mrCancel);
  EXPECT_EQ(errors.Texts, std::vector<std::string>{"File not found."});
}

TEST(Layout, PositionBorderAndFontComeFromTheFormsSettings) {
  TTestForm dialog([](TTestForm* f) {
    f->setProperty("left", 231);
    f->setProperty("top", 280);
  });
  EXPECT_EQ(dialog.pos(), QPoint(231, 280));
  EXPECT_EQ(dialog.ClientWidth(), 300);
  EXPECT_EQ(dialog.ClientHeight(), 200);
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());  // a dialog is not sizeable
  const Qt::WindowFlags flags = dialog.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

  TTestForm sizeable([](TTestForm* f) { f->setProperty("borderStyle", "sizeable"); });
  EXPECT_NE(sizeable.minimumSize(), sizeable.maximumSize());
  EXPECT_TRUE(sizeable.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(sizeable.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(sizeable.windowFlags() & Qt::WindowSystemMenuHint);

  // "MS Sans Serif" is not on this system: a face with Cyrillic at the same pixel height.
  const QFontInfo info(dialog.BtnOk->font());
  // QFontInfo describes the face actually in use, whereas the QFont would merely repeat the family
  // that was asked for.
  EXPECT_EQ(info.pixelSize(), 11);
  EXPECT_NE(info.family(), "MS Sans Serif");
  EXPECT_TRUE(QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::Cyrillic))
      << info.family().toStdString();
}

TEST(Layout, AControlAnchoredToAllSidesKeepsItsMarginsWhenTheFormIsResized) {
  TTestForm form([](TTestForm* f) {
    f->setProperty("borderStyle", "sizeable");
    f->List->setProperty("anchors", "left,top,right,bottom");
    f->Combo->setProperty("anchors", "top,right");
  });
  form.Show();
  // Taken before any resize; both later checks measure from these values, at the form's initial
  // client size of 300 by 200.
  const QRect list = form.List->geometry(), combo = form.Combo->geometry();
  const QRect edit = form.Edit->geometry();
  // 500 - 300 = 200 wider and 350 - 200 = 150 higher: the list grows by that much, while the
  // combo, tied to the right but not the left, moves by 200 and keeps its width.
  form.resize(500, 350);
  EXPECT_EQ(form.List->geometry(),
            QRect(list.x(), list.y(), list.width() + 200, list.height() + 150));
  EXPECT_EQ(form.Combo->geometry(), combo.translated(200, 0));
  EXPECT_EQ(form.Edit->geometry(), edit);  // not anchored: stays at the top left
  // Now smaller than at the start: 250 - 300 = -50 and 180 - 200 = -20, counted from the initial
  // size and not from the 500 by 350 in between, so the margins must not drift over several
  // resizes.
  form.resize(250, 180);
  EXPECT_EQ(form.List->geometry(),
            QRect(list.x(), list.y(), list.width() - 50, list.height() - 20));
}

}  // namespace
