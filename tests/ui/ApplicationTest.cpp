// The application object: the title, the error box's text and the box itself, the guard.
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/Posix.h"
#ifdef PROKAT_TEST_RLIMIT
#include <sys/mman.h>
#include <sys/wait.h>
#endif

#include <QApplication>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>

#ifdef PROKAT_TEST_RLIMIT
#include "common/AddressSpaceLimit.h"
#endif
#include "core/Errors.h"
#include "ui/Forms.h"
#include "ui/MemoryReserve.h"
#include "ui/UiTestForm.h"

namespace {

TEST(ErrorBoxText, AppendsAFullStopOnlyAfterCodesAboveIt) {
  struct Case {
    const char* message;
    const char* shown;
  } cases[] = {
      {"File not found", "File not found."},
      {"I/O error 32", "I/O error 32."},
      {"", ""},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"(see above)", "(see above)"},
      {"a,", "a,"},
      {"trailing blank ", "trailing blank "},
      {"dash-", "dash-"},     // '-' is 45, below the full stop
      {"slash/", "slash/."},  // '/' is 47, above it
      {"'x' is not a valid integer value", "'x' is not a valid integer value."},
      {"quoted '", "quoted '"},                                   // 39
      {"\xCF\xF0\xE8\xE2\xE5\xF2", "\xCF\xF0\xE8\xE2\xE5\xF2."},  // Cyrillic: bytes above 127
      {"\x7F", "\x7F."},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::ErrorBoxText(c.message), c.shown) << c.message;
}

TEST(Title, IsTheProgramFileNameCutAtTheFirstFullStopAndLoweredAfterTheFirstCharacter) {
  struct Case {
    const char* path;
    const char* title;
  } cases[] = {
      {"/usr/bin/prokat", "prokat"},
      {"prokat", "prokat"},
      {"/opt/Prokat.exe", "Prokat"},
      {"/opt/PROKAT", "Prokat"},
      {"/a.b/My.Tool.bin", "My"},
      {"/x/test_ui", "test_ui"},
      {"/x/.hidden", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::TitleOfProgramFile(c.path), c.title) << c.path;
}

TEST(Title, ComesFromTheRunningProgramFile) {
  EXPECT_EQ(ui::Application->Title(), "test_ui");
  ui::testing::SetExeName("/usr/bin/prokat");
  EXPECT_EQ(ui::Application->Title(), "prokat");
  ui::testing::SetExeName("");
}

TEST(Guard, AFailureEndsTheHandlerAtThatStepAndIsReportedOnce) {
  CapturedErrors errors;
  std::vector<int> steps;
  TTestForm form([&](TTestForm* f) {
    f->BtnPlain->OnClick = [&](ui::TObject*) {
      steps.push_back(1);
      throw core::EInOutError(core::kFileNotFound);
      steps.push_back(2);
    };
    f->BtnOk->OnClick = [&](ui::TObject*) { throw std::out_of_range("Grid index out of range"); };
  });
  form.Show();
  QTest::mouseClick(form.BtnPlain, Qt::LeftButton);
  EXPECT_EQ(steps, std::vector<int>{1});
  ASSERT_EQ(errors.Texts, std::vector<std::string>{"File not found."});
  EXPECT_EQ(errors.Senders[0], static_cast<ui::TObject*>(form.BtnPlain));

  // Any standard failure is reported with its message; the program goes on.
  form.BtnOk->Click();
  ASSERT_EQ(errors.Texts.size(), 2u);
  EXPECT_EQ(errors.Texts[1], "Grid index out of range.");
  QTest::mouseClick(form.BtnPlain, Qt::LeftButton);
  EXPECT_EQ(steps, (std::vector<int>{1, 1}));
}

TEST(Guard, AFailingCreationHandlerStillCreatesTheWindow) {
  CapturedErrors errors;
  int created = 0;
  TTestForm form([&](TTestForm* f) {
    f->OnCreate = [&, f](ui::TObject* sender) {
      ++created;
      EXPECT_EQ(sender, static_cast<ui::TObject*>(f));
      throw core::EInOutError(core::kAccessDenied);
    };
  });
  EXPECT_EQ(created, 1);
  EXPECT_EQ(errors.Texts, std::vector<std::string>{"File access denied."});
  form.Show();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(created, 1);  // once, at creation; not on show
}

// The real box: the one a user sees when no exception event is set.
TEST(ErrorBox, IsAnApplicationModalErrorBoxWithOneOkButtonCaptionedWithTheTitle) {
  RealErrorBox real;
  ui::testing::SetExeName("/usr/bin/prokat");
  TTestForm form([](TTestForm* f) {
    f->BtnPlain->OnClick = [](ui::TObject*) { throw core::EInOutError(core::kSharingViolation); };
  });
  form.Show();
  form.Edit->setFocus();
  QApplication::setActiveWindow(&form);
  ASSERT_EQ(QApplication::focusWidget(), form.Edit);

  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = true;
    EXPECT_EQ(box->windowTitle(), "prokat");
    EXPECT_EQ(box->text(), "I/O error 32.");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    // A child of the window it comes from, which the window system keeps it over.
    EXPECT_EQ(box->parentWidget(), &form);
    ASSERT_NE(box->windowHandle(), nullptr);
    EXPECT_EQ(box->windowHandle()->transientParent(), form.windowHandle());
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  form.BtnPlain->Click();
  ui::testing::SetExeName("");
  EXPECT_TRUE(seen);
  // The window system hands the activation back on its next turn.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, 1000));
  EXPECT_EQ(QApplication::focusWidget(), form.Edit);
}

// The box's OK button has the focus; Enter, the keypad's Enter and Space each press it.
TEST(ErrorBox, EnterTheKeypadsEnterAndSpaceEachPressItsButton) {
  RealErrorBox real;
  TTestForm form([](TTestForm* f) {
    f->BtnPlain->OnClick = [](ui::TObject*) { throw core::EInOutError(2); };
  });
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{"Enter", Qt::Key_Return, Qt::NoModifier},
              {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
              {"Space", Qt::Key_Space, Qt::NoModifier}};
  for (const Key& k : keys) {
    bool focusOnOk = false, closed = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      focusOnOk = QTest::qWaitFor(
          [box] { return QApplication::focusWidget() == box->button(QMessageBox::Ok); }, 1000);
      QWidget* focus = QApplication::focusWidget();
      QPointer<QMessageBox> alive = box;
      QTest::keyClick(focus != nullptr ? focus : box, k.key, k.modifiers);
      closed = alive == nullptr || !alive->isVisible();
      if (!closed) alive->done(0);
    });
    form.BtnPlain->Click();
    EXPECT_TRUE(focusOnOk) << k.name;
    EXPECT_TRUE(closed) << k.name;
  }
}

// The real question box, answered from the keyboard: "Нет" is the default (Enter) and Esc's
// answer; Tab moves to "Да", which Enter or Space then presses.
TEST(QuestionBox, IsAnApplicationModalQuestionWithDaAndNetAnsweredFromTheKeyboard) {
  const auto saved = ui::Application->OnQuestion;
  ui::Application->OnQuestion = nullptr;
  ui::testing::SetExeName("/usr/bin/prokat");
  const struct {
    const char* keys;
    std::vector<int> press;
    bool answer;
  } cases[] = {
      {"Enter", {Qt::Key_Return}, false},
      {"Esc", {Qt::Key_Escape}, false},
      {"Tab, Enter", {Qt::Key_Tab, Qt::Key_Return}, true},
      {"Tab, Space", {Qt::Key_Tab, Qt::Key_Space}, true},
      {"Tab, Tab, Enter", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen = true;
      EXPECT_EQ(box->windowTitle(), "prokat");
      EXPECT_EQ(box->text().toStdString(), "Заменить?");
      EXPECT_EQ(box->icon(), QMessageBox::Question);
      EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
      std::vector<std::string> texts;
      for (QAbstractButton* b : box->buttons()) texts.push_back(b->text().toStdString());
      std::sort(texts.begin(), texts.end());
      EXPECT_EQ(texts, (std::vector<std::string>{"Да", "Нет"}));
      ASSERT_NE(box->defaultButton(), nullptr);
      EXPECT_EQ(box->defaultButton()->text().toStdString(), "Нет");
      QApplication::setActiveWindow(box);
      EXPECT_EQ(QApplication::focusWidget(), box->defaultButton());
      for (const int key : c.press) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
        QTest::keyClick(target, static_cast<Qt::Key>(key));
      }
    });
    EXPECT_EQ(ui::Application->Ask(ui::Ansi(u"Заменить?")), c.answer);
    EXPECT_TRUE(seen);
  }
  ui::testing::SetExeName("");
  ui::Application->OnQuestion = saved;
}

// Where the desktop's default face is another (with only the package's fonts installed,
// fontconfig's "sans-serif" can be Liberation Mono), the box still shows the windows' face, at
// the desktop's size.
TEST(ErrorBox, ShowsTheWindowsFaceWhateverTheDesktopsDefault) {
  RealErrorBox real;
  const QFont saved = QApplication::font();
  QApplication::setFont(QFont("Liberation Mono", 13));
  TTestForm form([](TTestForm* f) {
    f->BtnPlain->OnClick = [](ui::TObject*) { throw core::EInOutError(core::kFileNotFound); };
  });
  const std::string windowsFace =
      QFontInfo(ui::DesignFont("MS Sans Serif", 11)).family().toStdString();
  ASSERT_EQ(windowsFace, "Liberation Sans");
  ASSERT_NE(QFontInfo(QApplication::font()).family().toStdString(), windowsFace);

  std::string face;
  int pointSize = 0;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "File not found.");
    face = QFontInfo(label->font()).family().toStdString();
    pointSize = label->font().pointSize();
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  form.BtnPlain->Click();
  QApplication::setFont(saved);
  EXPECT_EQ(face, windowsFace);
  EXPECT_EQ(pointSize, 13);
}

// The windows carry the icon the program gives, where the desktop's icon theme has none of its
// application id, and the desktop entry's name is that id.
TEST(Application, InitializeGivesTheWindowsTheIconAndTheDesktopEntryItIsGiven) {
  QImage drawn(32, 32, QImage::Format_ARGB32);
  drawn.fill(Qt::darkGreen);
  ASSERT_TRUE(drawn.save("icon.png"));
  const QImage own = QIcon("icon.png").pixmap(32, 32).toImage();
  ASSERT_FALSE(own.isNull());
  const QLocale savedLocale;
  ui::Application->Initialize({"org.example.NoSuchProgram", "icon.png"});
  QLocale::setDefault(savedLocale);
  TTestForm form;
  EXPECT_EQ(form.windowIcon().pixmap(32, 32).toImage(), own);
  EXPECT_EQ(QApplication::windowIcon().pixmap(32, 32).toImage(), own);
  EXPECT_EQ(QGuiApplication::desktopFileName(), "org.example.NoSuchProgram");
  // The icon's file goes with this test's folder.
  QApplication::setWindowIcon(QIcon());
  QGuiApplication::setDesktopFileName(QString());
}

#ifdef PROKAT_TEST_RLIMIT
// Out of memory, again and again, where the address space is used up: each error box still has
// the reserve's room, mapped memory included (a thread's stack, a window's picture), and the
// room is set aside again once the box is closed. In a child process, whose address space is
// limited and then filled.
TEST(ErrorBox, TheThirdOutOfMemoryBoxStillHasTheReservesRoom) {
  RealErrorBox real;
  ASSERT_TRUE(ui::MemoryReserve().Take());
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (!LimitAddressSpaceToUsePlus(std::size_t{8} << 20)) _exit(10);
    // Every page of room left is mapped but a few (4 MiB, less than any big step wants), and
    // with it every byte the heap could grow by beyond them: memory has run out, as it has
    // again at each next failure.
    const auto useUpTheRoom = [] {
      constexpr std::size_t kSlack = std::size_t{4} << 20;
      void* const slack =
          mmap(nullptr, kSlack, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      for (std::size_t piece = std::size_t{1} << 20; piece >= 4096; piece /= 2)
        while (mmap(nullptr, piece, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1,
                    0) != MAP_FAILED) {
        }
      if (slack != MAP_FAILED) munmap(slack, kSlack);
    };
    constexpr std::size_t kPicture = std::size_t{8} << 20;
    // Bit 2n: box n (from 0) was not shown with the room; bit 2n+1: the reserve was not set
    // aside again after it.
    int missing = 0;
    for (int box = 0; box < 3; ++box) {
      useUpTheRoom();
      bool room = false;
      QTimer::singleShot(0, [&] {
        auto* up = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (up == nullptr || up->text() != "Out of memory.") return;
        void* const picture =
            mmap(nullptr, kPicture, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        room = picture != MAP_FAILED;
        if (room) munmap(picture, kPicture);
        up->button(QMessageBox::Ok)->click();
      });
      ui::Application->HandleException(nullptr, std::make_exception_ptr(std::bad_alloc()));
      if (!room) missing |= 1 << (2 * box);
      if (!ui::MemoryReserve().Held()) missing |= 2 << (2 * box);
    }
    _exit(missing);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bits 0, 2, 4: the first, second, third box had no room; "
                                       "1, 3, 5: the reserve was not set aside again after it";
}
#endif

// The only test that creates windows owned by the application: the first one stays the test
// program's main window.
TEST(Application, TheFirstFormCreatedIsTheMainWindowAndClosingItEndsTheLoop) {
  TTestForm* first = nullptr;
  TTestForm* second = nullptr;
  ui::Application->CreateForm(first);
  ui::Application->CreateForm(second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ui::Application->MainForm(), first);
  EXPECT_FALSE(first->isVisible());  // shown by Run only

  // A dialog owned by the main window, shown and closed while the loop runs.
  TTestForm* dialog = nullptr;
  first->BtnPlain->OnClick = [&](ui::TObject*) {
    dialog = new TTestForm(first);
    ui::testing::OnNextModal([](ui::TForm* f) { f->Close(); });
    dialog->ShowModal();
  };
  bool shownByRun = false;
  QTimer::singleShot(0, [&] {
    shownByRun = first->isVisible();
    QTest::mouseClick(first->BtnPlain, Qt::LeftButton);
    first->close();  // the close box
  });
  ui::Application->Run();
  EXPECT_TRUE(shownByRun);
  EXPECT_FALSE(first->isVisible());
  // No window goes before the program ends: closed ones are only hidden.
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->parentWidget(), first);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(second->Caption(), "");
}

}  // namespace
