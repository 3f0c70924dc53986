// Saving over another program's change: the main window's save of "data.txt" and the type
// dialog's of "types.txt" ask first where the file is no longer what the window read or saved
// last; "Нет" writes nothing and keeps the window's data (the type dialog stays open), "Да"
// replaces the file and keeps the one replaced as the backup.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Unit1.h"
#include "Unit3.h"
#include "common/CodePageText.h"
#include "common/TestMain.h"
#include "ui/UiTestForm.h"

namespace {

const std::string kRental = "19.06.2015 15:44:26\r\n3\r\n150\r\nSki\r\nIvanov\r\n";

std::string Rentals(const TForm1& w) {
  std::string out;
  for (int r = 2; r < w.Table->RowCount(); ++r)
    for (int k = 0; k < 5; ++k) out.append(w.Table->Cells(k, r)).append("\r\n");
  return out;
}

TEST(ChangedFile, TheMainWindowAsksBeforeReplacingARegisterChangedSinceItWasLoadedOrSaved) {
  const std::string changed =
      Cp(u"Файл data.txt был изменён другой программой после того, как "
         u"был загружен. Заменить его?");
  const std::string changedSinceSaved =
      Cp(u"Файл data.txt был изменён другой программой после того, как был сохранён. Заменить "
         u"его?");
  const std::string created =
      Cp(u"Файла data.txt не было, когда его загружали, а теперь его "
         u"создала другая программа. Заменить его?");
  const std::string theirs = kRental + kRental;
  const struct {
    const char* what;
    bool existed;    // data.txt when the window loads
    bool saveFirst;  // the window saves once before the other program writes
    std::string question;
  } cases[] = {
      {"changed since the load", true, false, changed},
      {"changed since the window's own save", true, true, changedSinceSaved},
      {"made since the load found none", false, false, created},
  };
  for (const auto& c : cases) {
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (yes ? ", Да" : ", Нет"));
      for (const char* name : {"data.txt", "data.txt~"}) std::filesystem::remove(name);
      if (c.existed) WriteFileBytes("data.txt", kRental);
      CapturedErrors errors;
      TForm1 w(nullptr);
      errors.Texts.clear();
      if (c.saveFirst) {
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        EXPECT_TRUE(errors.Texts.empty());
      }
      // Another program writes the register in place; the window deletes its rental.
      const std::optional<std::string> before = ReadFileBytes("data.txt");
      WriteFileBytes("data.txt", theirs);
      if (c.existed) {
        w.Table->SetRow(2);
        w.BtnDel->Click();
      }
      const std::string table = Rentals(w);

      CapturedQuestions questions(yes);
      QTest::mouseClick(w.BtnSave, Qt::LeftButton);
      EXPECT_TRUE(errors.Texts.empty());
      EXPECT_EQ(questions.Texts, std::vector<std::string>{c.question});
      EXPECT_EQ(Rentals(w), table);  // the table as it was, whatever the answer
      if (!yes) {
        EXPECT_EQ(ReadFileBytes("data.txt"), theirs);
        EXPECT_EQ(ReadFileBytes("data.txt~"), c.saveFirst ? before : std::nullopt);
        // Asked again at the next save: the register is still the other program's.
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        EXPECT_EQ(questions.Texts.size(), 2u);
        continue;
      }
      EXPECT_EQ(ReadFileBytes("data.txt"), table);
      EXPECT_EQ(ReadFileBytes("data.txt~"), theirs);  // one rename away
      // Replaced, the register is this window's again: the next save asks nothing.
      QTest::mouseClick(w.BtnSave, Qt::LeftButton);
      EXPECT_EQ(questions.Texts.size(), 1u);
      EXPECT_EQ(ReadFileBytes("data.txt~"), table);
    }
  }
}

TEST(ChangedFile, TheTypeDialogAsksAndStaysOpenOnNet) {
  const std::string question =
      Cp(u"Файл types.txt был изменён другой программой после того, как был загружен. "
         u"Заменить его?");
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Да" : "Нет");
    std::filesystem::remove("types.txt~");
    WriteFileBytes("types.txt", "Ski\r\n");
    TTypeDialog d(nullptr);
    WriteFileBytes("types.txt", "Ski\r\nSkates\r\n");  // another program's change
    d.EditType->SetText("Bike");
    d.BtnAdd->Click();
    CapturedQuestions questions(yes);
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    EXPECT_EQ(questions.Texts, std::vector<std::string>{question});
    if (yes) {
      EXPECT_EQ(d.ModalResult(), ui::mrOk);
      EXPECT_EQ(ReadFileBytes("types.txt"), "Ski\r\nBike\r\n");
      EXPECT_EQ(ReadFileBytes("types.txt~"), "Ski\r\nSkates\r\n");
    } else {
      EXPECT_EQ(d.ModalResult(), ui::mrNone);  // open, its list kept for another try
      EXPECT_EQ(d.ListTypes->Items().Count(), 3);
      EXPECT_EQ(ReadFileBytes("types.txt"), "Ski\r\nSkates\r\n");
      EXPECT_FALSE(ReadFileBytes("types.txt~"));
    }
  }
}

// The same, as the user meets it: the dialog opened from the main window's button, the real
// question box answered from the keyboard or its close box. "Нет" keeps the dialog up, modal,
// with its new type, for another try; the dialog then closes as ever ("Закрыть без изменений"
// leaves the file as the other program wrote it). "Да" saves and closes it.
TEST(ChangedFile, TheTypeDialogShownFromItsButtonStaysOpenWithItsEditsOnNet) {
  const std::string theirs = "Ski\r\nSkates\r\n";
  const struct {
    const char* answer;
    std::function<void(QMessageBox*)> press;
    bool yes;
  } cases[] = {
      {"Esc", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
      {"Enter on Нет",
       [](QMessageBox* box) {
         QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box,
                         Qt::Key_Return);
       },
       false},
      {"the close box", [](QMessageBox* box) { box->close(); }, false},
      {"Tab, Enter on Да",
       [](QMessageBox* box) {
         QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box,
                         Qt::Key_Tab);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    std::filesystem::remove("types.txt~");
    WriteFileBytes("data.txt", "");
    WriteFileBytes("types.txt", "Ski\r\n");
    RealErrorBox noCapture;  // and the real question box
    const auto savedQuestion = ui::Application->OnQuestion;
    ui::Application->OnQuestion = nullptr;
    TForm1 window(nullptr);
    Form1 = &window;
    window.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    TTypeDialog* dialog = nullptr;
    std::string asked, focusedAnswer;
    bool upAfterTheAnswer = false;
    int namesAfterTheAnswer = 0;
    ui::testing::OnNextModal([&](ui::TForm* f) {
      dialog = dynamic_cast<TTypeDialog*>(f);
      ASSERT_NE(dialog, nullptr);
      QApplication::setActiveWindow(dialog);
      dialog->EditType->setFocus(Qt::TabFocusReason);
      QTest::keyClicks(dialog->EditType, "Bike");
      QTest::mouseClick(dialog->BtnAdd, Qt::LeftButton);
      WriteFileBytes("types.txt", theirs);  // another program's change
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = box->text().toStdString();
        QApplication::setActiveWindow(box);
        if (QApplication::focusWidget() != nullptr)
          focusedAnswer =
              static_cast<QAbstractButton*>(QApplication::focusWidget())->text().toStdString();
        c.press(box);
      });
      QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);  // returns once the box is answered
      if (c.yes) return;
      // Seen from the dialog's own loop, once the button's handler has returned.
      QTimer::singleShot(0, dialog, [&] {
        upAfterTheAnswer = dialog->isVisible() && dialog->Modal();
        namesAfterTheAnswer = dialog->ListTypes->Items().Count() - 1;
        QTest::keyClick(dialog->ListTypes, Qt::Key_Escape);  // "Закрыть без изменений"
      });
    });
    QTest::mouseClick(window.BtnTypes, Qt::LeftButton);  // returns once the dialog closed
    QApplication::processEvents();
    Form1 = nullptr;
    ui::Application->OnQuestion = savedQuestion;

    EXPECT_EQ(asked,
              "Файл types.txt был изменён другой программой после того, как был "
              "загружен. Заменить его?");
    EXPECT_EQ(focusedAnswer, "Нет");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    if (c.yes) {
      EXPECT_EQ(dialog->ModalResult(), ui::mrOk);
      EXPECT_EQ(ReadFileBytes("types.txt"), "Ski\r\nBike\r\n");
      EXPECT_EQ(ReadFileBytes("types.txt~"), theirs);
    } else {
      EXPECT_TRUE(upAfterTheAnswer);
      EXPECT_EQ(namesAfterTheAnswer, 2);  // Ski and Bike
      EXPECT_EQ(dialog->ModalResult(), ui::mrCancel);
      EXPECT_EQ(ReadFileBytes("types.txt"), theirs);
      EXPECT_FALSE(ReadFileBytes("types.txt~"));
    }
  }
}

// The real question box is a child of the window that saves, so that the window system keeps
// it over that window, also when no window is active (as a headless compositor leaves it, or
// the user away in another program): the main window's and the type dialog's.
TEST(ChangedFile, TheQuestionBoxBelongsToTheWindowThatSavesAlsoWhenNoWindowIsActive) {
  const auto saved = ui::Application->OnQuestion;
  ui::Application->OnQuestion = nullptr;
  WriteFileBytes("data.txt", kRental);
  WriteFileBytes("types.txt", "Ski\r\n");
  TForm1 window(nullptr);
  Form1 = &window;
  window.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The box over the window that is now saving, answered "Нет" from the keyboard.
  auto answer = [](QWidget* const* owner, bool* ofOwner, int* asked) {
    QTimer::singleShot(0, [owner, ofOwner, asked] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      ++*asked;
      *ofOwner = box->parentWidget() == *owner;
      QTest::keyClick(box, Qt::Key_Escape);
    });
  };

  QWidget* owner = &window;
  bool ofOwner = false;
  int asked = 0;
  WriteFileBytes("data.txt", kRental + kRental);  // another program's change
  QApplication::setActiveWindow(nullptr);
  answer(&owner, &ofOwner, &asked);
  window.BtnSave->Click();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(ofOwner) << "the main window's question";

  ofOwner = false;
  ui::testing::OnNextModal([&](ui::TForm* dialog) {
    owner = dialog;
    WriteFileBytes("types.txt", "Ski\r\nSkates\r\n");
    QApplication::setActiveWindow(nullptr);
    answer(&owner, &ofOwner, &asked);
    dynamic_cast<TTypeDialog*>(dialog)->BtnOK->Click();
    dialog->Close();
  });
  window.BtnTypes->Click();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(ofOwner) << "the type dialog's question";
  Form1 = nullptr;
  TypeDialog = nullptr;
  ui::Application->OnQuestion = saved;
}

}  // namespace
