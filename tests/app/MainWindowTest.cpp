// The main window: its layout read back from the live widgets, loading and saving "data.txt",
// failures of both, and the dialogs of its commands.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <iterator>
#include <memory>
#include <new>
#include <optional>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "app/MainWindowFixture.h"
#include "common/CodePageText.h"
#include "common/Posix.h"
#include "common/TestMain.h"
#include "core/FaultInjection.h"
#include "core/TextFile.h"
#include "ui/UiTestForm.h"

namespace main_window_test {
namespace {

TEST(MainWindowLoad, SetsUpTheTitlesWidthsAndRowsBeforeLoading) {
  WriteFileBytes("data.txt", "");
  CapturedErrors errors;
  MainWindow w;
  EXPECT_TRUE(errors.Texts.empty());
  const char* titles[] = {"Дата, время", "Продолжительность", "Цена часа", "Тип инвентаря",
                          "ФИО арендатора"};
  const int widths[] = {100, 110, 60, 100, 200};
  ASSERT_EQ(w->Table->ColCount(), 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(w->Table->Cells(k, 0), Cp(titles[k])) << k;
    EXPECT_EQ(w->Table->ColWidths(k), widths[k]) << k;
    EXPECT_EQ(w->Table->Cells(k, 1), "") << k;
  }
  EXPECT_EQ(w->Table->RowCount(), 2);
  EXPECT_EQ(w->Table->RowHeights(0), 24);
  EXPECT_EQ(w->Table->RowHeights(1), 8);
  EXPECT_EQ(w->Table->Row(), 1);
}

// Each file loads into the rows shown, and a save right after writes the bytes shown.
TEST(MainWindowLoad, LoadsEveryStartedGroupOfFiveLinesAndSavesItBackWithCrLf) {
  const std::string big(300, 'x');
  struct Case {
    const char* what;
    std::string file;
    Rows rows;
    std::string saved;
  } cases[] = {
      {"zero bytes", "", {}, ""},
      {"two rentals",
       "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n",
       {{"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", "j"}},
       "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n"},
      {"7 lines",
       "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n",
       {{"a", "b", "c", "d", "e"}, {"f", "g", "", "", ""}},
       "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n\r\n\r\n\r\n"},
      {"trailing empty line",
       "a\r\nb\r\nc\r\nd\r\ne\r\n\r\n",
       {{"a", "b", "c", "d", "e"}, {"", "", "", "", ""}},
       "a\r\nb\r\nc\r\nd\r\ne\r\n\r\n\r\n\r\n\r\n\r\n"},
      {"no final break",
       "a\r\nb\r\nc\r\nd\r\ne",
       {{"a", "b", "c", "d", "e"}},
       "a\r\nb\r\nc\r\nd\r\ne\r\n"},
      {"LF only",
       "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n",
       {{"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", "j"}},
       "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n"},
      {"Ctrl-Z after a rental",
       "a\r\nb\r\nc\r\nd\r\ne\r\n\x1A"
       "f\r\ng\r\nh\r\ni\r\nj\r\n",
       {{"a", "b", "c", "d", "e"}},
       "a\r\nb\r\nc\r\nd\r\ne\r\n"},
      {"Ctrl-Z between the lines of a rental is no end",
       "a\r\nb\r\n\x1A\r\nd\r\ne\r\n",
       {{"a", "b", "", "d", "e"}},
       "a\r\nb\r\n\r\nd\r\ne\r\n"},
      {"Cyrillic and blanks kept",
       "19.06.2015 15:44:26\r\n 3\r\n150 \r\n\xCB\xFB\xE6\xE8\r\n  \xC8\xE2\xE0\xED\xEE\xE2 "
       "\xC8.\xC8.  \r\n",
       {{"19.06.2015 15:44:26", " 3", "150 ", "\xCB\xFB\xE6\xE8",
         "  \xC8\xE2\xE0\xED\xEE\xE2 \xC8.\xC8.  "}},
       "19.06.2015 15:44:26\r\n 3\r\n150 \r\n\xCB\xFB\xE6\xE8\r\n  \xC8\xE2\xE0\xED\xEE\xE2 "
       "\xC8.\xC8.  \r\n"},
      {"texts that are no numbers or dates, a 300-character line",
       "tomorrow\r\nlong\r\n-\r\n\r\n" + big + "\r\n",
       {{"tomorrow", "long", "-", "", big}},
       "tomorrow\r\nlong\r\n-\r\n\r\n" + big + "\r\n"},
      {"a CR alone is dropped",
       "a\rb\r\nc\r\nd\r\ne\r\nf\r\n",
       {{"ab", "c", "d", "e", "f"}},
       "ab\r\nc\r\nd\r\ne\r\nf\r\n"},
  };
  for (const Case& c : cases) {
    WriteFileBytes("data.txt", c.file);
    CapturedErrors errors;
    MainWindow w;
    EXPECT_TRUE(errors.Texts.empty()) << c.what;
    EXPECT_EQ(w.Rentals(), c.rows) << c.what;
    EXPECT_EQ(w->Table->Row(), 1) << c.what;  // the spacer row, also with rentals loaded
    w->BtnSave->Click();
    EXPECT_TRUE(errors.Texts.empty()) << c.what;
    EXPECT_EQ(ReadFileBytes("data.txt"), c.saved) << c.what;
    EXPECT_EQ(w.Rentals(), c.rows) << c.what;  // the save changes nothing in the table
  }
}

#ifdef _WIN32
// Holds "data.txt" open for writing until the returned function is called. On Windows the hold
// is the handle's share mode, which meets every other handle alike, whatever process opened it:
// a save begun in this process holds the file as another program's would.
std::function<void()> HoldDataFileInAnotherProcess() {
  auto file = std::make_shared<core::TextFile>("data.txt");
  try {
    file->Rewrite();
  } catch (...) {
    return {};
  }
  return [file]() mutable { file.reset(); };
}
#else
// Holds "data.txt" open for writing in another process until the returned function is called.
std::function<void()> HoldDataFileInAnotherProcess() {
  int ready[2], release[2];
  if (pipe(ready) != 0 || pipe(release) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    char byte = 0;
    core::TextFile file("data.txt");  // held open until the process ends
    try {
      file.Rewrite();
      byte = 1;
    } catch (...) {
    }
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    if (read(release[0], &byte, 1) < 0) _exit(2);
    _exit(0);  // the unfinished write is dropped with the process
  }
  char byte = 0;
  const bool held = read(ready[0], &byte, 1) == 1 && byte == 1;
  close(ready[0]);
  close(ready[1]);
  close(release[0]);
  if (!held) return {};
  return [child, fd = release[1]] {
    const char go = 1;
    (void)!write(fd, &go, 1);
    close(fd);
    waitpid(child, nullptr, 0);
  };
}
#endif

// Answers the next error box shown (the real one), keeping its caption and text.
struct BoxAnswer {
  BoxAnswer() {
    QTimer::singleShot(0, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      caption = box->windowTitle().toStdString();
      text = box->text().toStdString();
      box->button(QMessageBox::Ok)->click();
    });
  }
  std::string caption, text;
};

// The box of a failed load, and what a save does afterwards.
TEST(MainWindowLoad, FailuresShowTheBoxAndLeaveAnEmptyUsableTable) {
  struct Case {
    const char* what;
    std::function<std::function<void()>()> arrange;  // returns what undoes it
    const char* shown;
  } cases[] = {
      {"missing file", [] { return std::function<void()>(); }, "File not found."},
#ifdef PROKAT_TEST_PERMISSIONS
      {"unreadable file",
       [] {
         WriteFileBytes("data.txt", "a\r\nb\r\nc\r\nd\r\ne\r\n");
         chmod("data.txt", 0200);
         return std::function<void()>([] { chmod("data.txt", 0644); });
       },
       "File access denied."},
#endif
      {"held for writing by another process",
       [] {
         WriteFileBytes("data.txt", "a\r\nb\r\nc\r\nd\r\ne\r\n");
         auto release = HoldDataFileInAnotherProcess();
         EXPECT_TRUE(release) << "no second process holding the file";
         return release;
       },
       "I/O error 32."},
  };
  ui::testing::SetExeName("/usr/bin/prokat");
  for (const Case& c : cases) {
    std::remove("data.txt");
    auto undo = c.arrange();
    BoxAnswer box;
    std::optional<RealErrorBox> real(std::in_place);
    MainWindow w;
    real.reset();
    if (undo) undo();
    EXPECT_EQ(box.caption, "prokat") << c.what;
    EXPECT_EQ(box.text, c.shown) << c.what;
    EXPECT_EQ(w->Table->RowCount(), 2) << c.what;
    EXPECT_EQ(w->Table->Cells(4, 0), Cp("ФИО арендатора")) << c.what;

    // Still usable: it shows and deletes nothing. Its save creates a register that was
    // missing; one it could not read stays byte for byte, the save showing the load's failure
    // (also once the other process let the file go).
    const std::optional<std::string> file = ReadFileBytes("data.txt");
    CapturedErrors errors;
    w->Show();
    QTest::mouseClick(w->BtnDel, Qt::LeftButton);
    for (int save = 0; save < 2; ++save) {
      QTest::mouseClick(w->BtnSave, Qt::LeftButton);
      if (file) {
        EXPECT_EQ(errors.Texts, std::vector<std::string>{c.shown}) << c.what;
        EXPECT_EQ(ReadFileBytes("data.txt"), file) << c.what;
      } else {
        EXPECT_TRUE(errors.Texts.empty()) << c.what;
        EXPECT_EQ(ReadFileBytes("data.txt"), "") << c.what;
      }
      errors.Texts.clear();
      EXPECT_EQ(w->Table->RowCount(), 2) << c.what;
    }
  }
  ui::testing::SetExeName("");
}

// A load that fails part-way leaves the rentals read before the failure in the table, and
// the register whole: the save never writes that part over it, showing the load's failure
// instead, however often it is pressed; the table stays as it is.
TEST(MainWindowLoad, AfterAFailurePartWayTheSaveKeepsTheRegisterAndShowsTheFailure) {
  // Rentals of a kilobyte each, more than one read of the file.
  std::string file;
  for (int i = 0; i < 1000; ++i)
    file += "19.06.2015\r\n" + std::to_string(i) + "\r\n100\r\nski\r\n" + std::string(1000, 'n') +
            "\r\n";
  static int reads;
  struct Case {
    const char* what;
    core::FaultHook hook;
    const char* shown;
  } cases[] = {
      {"the second read fails",
       [](core::SysCall call) { return call == core::SysCall::Read && ++reads == 2 ? EIO : 0; },
       "I/O error 1117."},
      {"memory runs out at the second read",
       [](core::SysCall call) -> int {
         if (call == core::SysCall::Read && ++reads == 2) throw std::bad_alloc();
         return 0;
       },
       "Out of memory."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("data.txt", file);
    CapturedErrors errors;
    reads = 0;
    core::testing::SetFaultHook(c.hook);
    MainWindow w;
    core::testing::SetFaultHook(nullptr);
    EXPECT_EQ(errors.Texts, std::vector<std::string>{c.shown});
    errors.Texts.clear();
    const Rows loaded = w.Rentals();
    EXPECT_GT(loaded.size(), 0u);
    EXPECT_LT(loaded.size(), 1000u);
    w->Show();
    w.ClickRow(2);
    QTest::mouseClick(w->BtnDel, Qt::LeftButton);  // a change, which would show in a save
    const Rows before = w.Rentals();
    for (int save = 0; save < 2; ++save) {
      QTest::mouseClick(w->BtnSave, Qt::LeftButton);
      EXPECT_EQ(errors.Texts, std::vector<std::string>{c.shown});
      errors.Texts.clear();
      EXPECT_EQ(ReadFileBytes("data.txt"), file);
      EXPECT_EQ(w.Rentals(), before);
      EXPECT_EQ(w->Table->Row(), 2);
    }
    // No temporary file was made.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
  }
}

int failWritesWith = 0;
int FailWrites(core::SysCall call) { return call == core::SysCall::Write ? failWritesWith : 0; }

TEST(MainWindowSave, FailuresLeaveTheOldFileAndTheTableAsTheyWere) {
  const std::string old = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n";
  struct Case {
    const char* what;
    std::function<void()> arrange, undo;
    const char* shown;
  } cases[] = {
      {"read-only data.txt", [] { chmod("data.txt", 0444); }, [] { chmod("data.txt", 0644); },
       "File access denied."},
#ifdef PROKAT_TEST_PERMISSIONS
      {"read-only folder", [] { chmod(".", 0555); }, [] { chmod(".", 0755); },
       "File access denied."},
#endif
      {"full disk",
       [] {
         failWritesWith = ENOSPC;
         core::testing::SetFaultHook(FailWrites);
       },
       [] { core::testing::SetFaultHook(nullptr); }, "I/O error 112."},
      {"held by another process", [] {},  // arranged below, since it needs the release
       [] {}, "I/O error 32."},
  };
  for (const Case& c : cases) {
    WriteFileBytes("data.txt", old);
    MainWindow w;
    w->Show();
    w.ClickRow(2);
    QTest::mouseClick(w->BtnDel, Qt::LeftButton);  // a change, so that a save would differ
    const Rows before = w.Rentals();
    ASSERT_EQ(before.size(), 1u);
    std::function<void()> release;
    if (std::string(c.shown) == "I/O error 32.") release = HoldDataFileInAnotherProcess();
    c.arrange();
    CapturedErrors errors;
    QTest::mouseClick(w->BtnSave, Qt::LeftButton);
    c.undo();
    if (release) release();
    EXPECT_EQ(errors.Texts, std::vector<std::string>{c.shown}) << c.what;
    EXPECT_EQ(ReadFileBytes("data.txt"), old) << c.what;
    EXPECT_EQ(w.Rentals(), before) << c.what;
    EXPECT_EQ(w->Table->Row(), 2) << c.what;
    // Once the cause is gone, the same window saves.
    QTest::mouseClick(w->BtnSave, Qt::LeftButton);
    EXPECT_EQ(errors.Texts.size(), 1u) << c.what;
    EXPECT_EQ(ReadFileBytes("data.txt"), "f\r\ng\r\nh\r\ni\r\nj\r\n") << c.what;
  }
}

// The main window as laid out: read back from the live widgets.
TEST(MainWindowLayout, PositionsSizesCaptionsAndTabOrder) {
  WriteFileBytes("data.txt", "");
  MainWindow w;
  w->Show();
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Прокат спортивного инвентаря"));
  EXPECT_EQ(w->Caption(), Cp("Прокат спортивного инвентаря"));
  EXPECT_EQ(w->pos(), QPoint(403, 141));
  EXPECT_EQ(w->size(), QSize(611, 466));
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_NE(w->minimumSize(), w->maximumSize());

  struct Control {
    QWidget* widget;
    const char* caption;
    QRect geometry;
  } controls[] = {
      {w->Table, nullptr, {8, 72, 601, 377}},
      {w->BtnAdd, "Добавить запись", {112, 8, 97, 25}},
      {w->BtnTypes, "Типы инвентаря", {8, 8, 97, 25}},
      {w->BtnEdit, "Править запись", {216, 8, 97, 25}},
      {w->BtnDel, "Удалить запись", {320, 8, 97, 25}},
      {w->BtnSave, "Сохранить изменения", {424, 8, 121, 25}},
      {w->BtnSort, "Сортировать", {8, 40, 97, 25}},
      {w->CmbSort, nullptr, {112, 40, 145, 21}},
      {w->ChkSort, "По убыванию", {264, 40, 97, 17}},
      {w->BtnAverage, "Показать сводки", {360, 40, 185, 25}},
  };
  std::vector<QWidget*> expectedOrder;
  for (const Control& c : controls) {
    expectedOrder.push_back(c.widget);
    EXPECT_EQ(c.widget->geometry(), c.geometry) << c.widget->objectName().toStdString();
    if (c.caption == nullptr) continue;
    const QString caption = QString::fromUtf8(c.caption);
    const auto* button = qobject_cast<QAbstractButton*>(c.widget);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), caption);
    // The substitute design font lets every caption fit its control.
    EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(caption) + 8, c.geometry.width())
        << c.caption;
  }

  const QFontInfo font(w->BtnSave->font());
  EXPECT_EQ(font.pixelSize(), 11);
  EXPECT_EQ(font.family(), "Liberation Sans");

  const char* items[] = {"По дате и времени", "По продолжительности", "По цене",
                         "По типу инвентаря", "По имени арендатора"};
  ASSERT_EQ(w->CmbSort->Items().Count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w->CmbSort->Items().Strings(i), Cp(items[i]));
  EXPECT_EQ(w->CmbSort->ItemIndex(), 0);
  EXPECT_FALSE(w->CmbSort->isEditable());
  EXPECT_FALSE(w->ChkSort->Checked());

  // No default buttons: Enter presses nothing.
  for (auto* button : w->findChildren<QPushButton*>()) {
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
  }

  // The table has the focus; Tab walks the controls in their designed order.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w->Table; }, 1000));
  std::vector<QWidget*> order = {QApplication::focusWidget()};
  for (std::size_t i = 1; i < expectedOrder.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(order, expectedOrder);
}

TEST(MainWindowLayout, TheTableKeepsItsMarginsAndTheRestStaysWhenResized) {
  WriteFileBytes("data.txt", "");
  MainWindow w;
  w->Show();
  const QRect add = w->BtnAdd->geometry(), chk = w->ChkSort->geometry();
  for (QSize size : {QSize(900, 700), QSize(400, 300), QSize(611, 466)}) {
    w->resize(size);
    const QRect t = w->Table->geometry();
    EXPECT_EQ(t.left(), 8);
    EXPECT_EQ(t.top(), 72);
    EXPECT_EQ(size.width() - (t.x() + t.width()), 2) << size.width();
    EXPECT_EQ(size.height() - (t.y() + t.height()), 17) << size.height();
    EXPECT_EQ(w->BtnAdd->geometry(), add);
    EXPECT_EQ(w->ChkSort->geometry(), chk);
  }
}

// The dialogs made at start-up: their frame, place, size and caption from their layouts.
TEST(Dialogs, HaveTheirCaptionsPlacesSizesAndFixedBorders) {
  CapturedErrors errors;  // whatever their creation reads, the frame is the layout's
  std::unique_ptr<ui::TForm> add(new TAddRowDialog(nullptr));
  std::unique_ptr<ui::TForm> types(new TTypeDialog(nullptr));
  std::unique_ptr<ui::TForm> average(new TAverageDialog(nullptr));
  struct Case {
    ui::TForm* form;
    const char* caption;
    QRect geometry;
    int fontHeight;
  } cases[] = {
      {add.get(), "Добавление записи", {465, 241, 404, 278}, 16},
      {types.get(), "Типы инвентаря", {231, 280, 309, 205}, 11},
      {average.get(), "Сводки", {340, 156, 297, 148}, 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.form->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(QRect(c.form->pos(), c.form->size()), c.geometry) << c.caption;
    EXPECT_EQ(c.form->minimumSize(), c.form->maximumSize()) << c.caption;
    EXPECT_TRUE(c.form->windowFlags() & Qt::WindowCloseButtonHint) << c.caption;
    EXPECT_FALSE(c.form->windowFlags() & Qt::WindowMinimizeButtonHint) << c.caption;
    EXPECT_FALSE(c.form->windowFlags() & Qt::WindowMaximizeButtonHint) << c.caption;
    EXPECT_EQ(QFontInfo(c.form->font()).pixelSize(), c.fontHeight) << c.caption;
    EXPECT_FALSE(c.form->isVisible());
  }
}

}  // namespace

namespace {

// A dialog per command that stayed, hidden, until the program ended would pile up: half a
// megabyte each, and every later command slower. Each command's dialog replaces its last one.
TEST(Dialogs, EachCommandReplacesItsLastDialogInsteadOfKeepingThemAll) {
  WriteFileBytes("data.txt", "01.06.2015 10:00:00\r\n1\r\n100\r\n\r\nName\r\n");
  WriteFileBytes("types.txt", "");
  CapturedErrors errors;
  MainWindow w;
  w->Show();
  w->Table->SetRow(2);
  for (int i = 0; i < 20; ++i)
    for (ui::TButton* button : {w->BtnAdd, w->BtnEdit, w->BtnTypes, w->BtnAverage}) {
      ui::testing::OnNextModal([](ui::TForm* d) { d->Close(); });
      QTest::mouseClick(button, Qt::LeftButton);
    }
  EXPECT_EQ(ui::testing::PendingModalHooks(), 0);
  EXPECT_TRUE(errors.Texts.empty());
  // The forms the main window owns: one of each kind, the one its variable holds.
  std::vector<ui::TForm*> owned;
  for (QObject* child : w->children())
    if (auto* form = dynamic_cast<ui::TForm*>(child)) owned.push_back(form);
  EXPECT_EQ(owned, (std::vector<ui::TForm*>{AddRowDialog, TypeDialog, AverageDialog}));
  EXPECT_EQ(w->Table->RowCount(), 3);  // closed editors add nothing
  // The variables empty themselves when the window takes its dialogs with it.
  w.window.reset();
  EXPECT_EQ(AddRowDialog, nullptr);
  EXPECT_EQ(TypeDialog, nullptr);
  EXPECT_EQ(AverageDialog, nullptr);
}

}  // namespace
}  // namespace main_window_test
