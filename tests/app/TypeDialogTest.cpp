// The type dialog: its layout, loading and saving types.txt, the live rename and its meeting
// with adding and deleting, closing without saving, and the main window's command that opens it.
#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/file.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "common/CodePageText.h"
#include "common/Posix.h"
#include "common/TestMain.h"
#include "core/FaultInjection.h"
#include "ui/Application.h"
#include "ui/UiTestForm.h"

namespace {

using Names = std::vector<std::string>;

std::string Placeholder() { return Cp(u"Новый тип"); }

Names Items(const TTypeDialog& d) {
  Names names;
  for (int i = 0; i < d.ListTypes->Items().Count(); ++i)
    names.push_back(d.ListTypes->Items().Strings(i));
  return names;
}

// The list as the user sees it: the placeholder, then the names.
Names List(std::initializer_list<std::u16string_view> names) {
  Names all{Placeholder()};
  for (auto n : names) all.push_back(Cp(n));
  return all;
}

void ClickItem(TTypeDialog& d, int index) {
  QListWidgetItem* item = d.ListTypes->item(index);
  d.ListTypes->scrollToItem(item);
  QTest::mouseClick(d.ListTypes->viewport(), Qt::LeftButton, {},
                    d.ListTypes->visualItemRect(item).center());
}

// Puts the caret at the end of the edit box, as a click into it and End would.
void IntoEdit(TTypeDialog& d) {
  QTest::mouseClick(d.EditType, Qt::LeftButton);
  QTest::keyClick(d.EditType, Qt::Key_End);
}

// One key press per character (QTest::keyClicks would squeeze them through Latin-1).
void Type(QWidget* w, std::u16string_view text) {
  for (char16_t ch : text)
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(QChar(ch)), Qt::NoModifier);
}

void Click(ui::TButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Shows the dialog modally and runs act once it is up; act must end the dialog. A dialog left
// open is cancelled with a failure instead of hanging the test.
int RunModal(TTypeDialog& d, const std::function<void(TTypeDialog&)>& act) {
  ui::testing::OnNextModal([&](ui::TForm* f) {
    EXPECT_EQ(f, &d);
    act(d);
    if (d.ModalResult() == ui::mrNone) {
      ADD_FAILURE() << "the dialog was left open";
      d.SetModalResult(99);
    }
  });
  return d.ShowModal();
}

class TypeListDialog : public ::testing::Test {
 protected:
  void TearDown() override { ui::testing::ClearModalHooks(); }
  CapturedErrors errors;
};

// A dialog shown plainly, for the tests of what the controls do to the list.
class TypeDialogShown : public TypeListDialog {
 protected:
  void SetUp() override {
    WriteFileBytes("types.txt", Cp(u"Лыжи\r\nКоньки\r\n"));
    dialog = std::make_unique<TTypeDialog>(nullptr);
    dialog->Show();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_EQ(Items(*dialog), List({u"Лыжи", u"Коньки"}));
  }
  void TearDown() override {
    dialog.reset();
    TypeListDialog::TearDown();
    EXPECT_TRUE(errors.Texts.empty()) << errors.Texts.front();
  }
  std::unique_ptr<TTypeDialog> dialog;
};

// --- Layout ---

TEST_F(TypeListDialog, LayoutIsTheStoredOne) {
  WriteFileBytes("types.txt", "");
  TTypeDialog d(nullptr);
  EXPECT_EQ(d.Caption(), Cp(u"Типы инвентаря"));
  EXPECT_EQ(d.ClientWidth(), 309);
  EXPECT_EQ(d.ClientHeight(), 205);
  EXPECT_EQ(d.pos(), QPoint(231, 280));
  EXPECT_EQ(d.minimumSize(), d.maximumSize());  // dialog border: fixed size
  EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);

  struct Control {
    QWidget* widget;
    const char* name;
    QRect geometry;
    std::u16string_view caption;
  } controls[] = {
      {d.ListTypes, "ListTypes", {152, 16, 145, 169}, u""},
      {d.EditType, "EditType", {8, 16, 137, 21}, u""},
      {d.BtnAdd, "BtnAdd", {8, 40, 137, 25}, u"Добавить тип"},
      {d.BtnDel, "BtnDel", {8, 80, 137, 25}, u"Удалить тип"},
      {d.BtnCancel, "BtnCancel", {8, 120, 137, 25}, u"Закрыть без изменений"},
      {d.BtnOK, "BtnOK", {8, 160, 137, 25}, u"Сохранить изменения"},
  };
  for (const Control& c : controls) {
    EXPECT_EQ(c.widget->objectName(), c.name);
    EXPECT_EQ(c.widget->geometry(), c.geometry) << c.name;
    if (auto* button = dynamic_cast<ui::TButton*>(c.widget)) {
      EXPECT_EQ(button->Caption(), Cp(c.caption)) << c.name;
      EXPECT_FALSE(button->isDefault() || button->autoDefault()) << c.name;
    }
  }
  // Tab order follows the table above: the focus chain from the list on, controls only.
  std::vector<QWidget*> chain, designed;
  for (const Control& c : controls) designed.push_back(c.widget);
  QWidget* w = d.ListTypes;
  do {
    if (std::find(designed.begin(), designed.end(), w) != designed.end()) chain.push_back(w);
    w = w->nextInFocusChain();
  } while (w != d.ListTypes && chain.size() < designed.size());
  EXPECT_EQ(chain, designed);

  EXPECT_EQ(d.BtnCancel->ModalResult(), ui::mrCancel);
  EXPECT_TRUE(d.BtnCancel->Cancel());
  EXPECT_EQ(d.BtnOK->ModalResult(), ui::mrOk);
  EXPECT_FALSE(d.BtnOK->Cancel());
  for (ui::TButton* b : {d.BtnAdd, d.BtnDel}) {
    EXPECT_EQ(b->ModalResult(), ui::mrNone);
    EXPECT_FALSE(b->Cancel());
  }
  EXPECT_EQ(d.ListTypes->selectionMode(), QAbstractItemView::SingleSelection);
  // Items 13 pixels high, as laid out: the design font's line height gives it.
  d.ListTypes->Items().Add("a");
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(d.ListTypes->visualItemRect(d.ListTypes->item(i)).height(), 13) << i;
  d.ListTypes->Items().Delete(1);
  EXPECT_FALSE(d.ListTypes->isSortingEnabled());
  EXPECT_GE(d.EditType->MaxLength(), 1 << 30);  // no length limit to speak of

  EXPECT_EQ(Items(d), List({}));
  EXPECT_EQ(d.ListTypes->ItemIndex(), -1);
  EXPECT_EQ(d.EditType->Text(), "");
  EXPECT_TRUE(errors.Texts.empty());
}

// --- Selecting, live rename, adding and deleting, through the controls ---

TEST_F(TypeDialogShown, SelectingANameCopiesItAndThePlaceholderEmptiesTheEditBox) {
  ClickItem(*dialog, 2);
  EXPECT_EQ(dialog->ListTypes->ItemIndex(), 2);
  EXPECT_EQ(dialog->EditType->Text(), Cp(u"Коньки"));
  // The keyboard selects too.
  dialog->ListTypes->setFocus();
  QTest::keyClick(dialog->ListTypes, Qt::Key_Up);
  EXPECT_EQ(dialog->ListTypes->ItemIndex(), 1);
  EXPECT_EQ(dialog->EditType->Text(), Cp(u"Лыжи"));
  ClickItem(*dialog, 0);
  EXPECT_EQ(dialog->EditType->Text(), "");
  // Copying a name back and forth wrote the same texts back: nothing was renamed.
  EXPECT_EQ(Items(*dialog), List({u"Лыжи", u"Коньки"}));
}

TEST_F(TypeDialogShown, TypingRenamesTheSelectedNameKeystrokeByKeystrokeAndErasingKeepsOneChar) {
  ClickItem(*dialog, 1);
  IntoEdit(*dialog);
  Names seen;
  for (char16_t ch : std::u16string_view(u"ые")) {
    Type(dialog->EditType, std::u16string_view(&ch, 1));
    seen.push_back(Items(*dialog)[1]);
  }
  EXPECT_EQ(seen, (Names{Cp(u"Лыжиы"), Cp(u"Лыжиые")}));
  EXPECT_EQ(Items(*dialog), List({u"Лыжиые", u"Коньки"}));
  EXPECT_EQ(dialog->ListTypes->ItemIndex(), 1);  // the rename keeps the selection

  seen.clear();
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(dialog->EditType, Qt::Key_Backspace);
    seen.push_back(Items(*dialog)[1]);
  }
  EXPECT_EQ(seen, (Names{Cp(u"Лыжиы"), Cp(u"Лыжи"), Cp(u"Лыж"), Cp(u"Лы"), Cp(u"Л"), Cp(u"Л")}));
  EXPECT_EQ(dialog->EditType->Text(), "");
  EXPECT_EQ(Items(*dialog), List({u"Л", u"Коньки"}));
  EXPECT_EQ(dialog->ListTypes->ItemIndex(), 1);
}

TEST_F(TypeDialogShown, TypingANewNameOverASelectedOneAndAddingLeavesItTwiceAndTheOldGone) {
  ClickItem(*dialog, 1);
  IntoEdit(*dialog);
  QTest::keyClick(dialog->EditType, Qt::Key_A, Qt::ControlModifier);  // select all
  Type(dialog->EditType, u"Сани");
  EXPECT_EQ(Items(*dialog), List({u"Сани", u"Коньки"}));
  Click(dialog->BtnAdd);
  EXPECT_EQ(Items(*dialog), List({u"Сани", u"Коньки", u"Сани"}));
  EXPECT_EQ(dialog->EditType->Text(), "");
  EXPECT_EQ(dialog->ListTypes->ItemIndex(), 1);
}

TEST_F(TypeDialogShown, ThePlaceholderIsNeitherRenamedNorDeletedAndAddingAppends) {
  for (int placeholderOrNothing : {0, -1}) {
    SCOPED_TRACE(placeholderOrNothing);
    WriteFileBytes("types.txt", Cp(u"Лыжи\r\n"));
    TTypeDialog d(nullptr);
    d.Show();
    if (placeholderOrNothing == 0) {
      ClickItem(d, 1);
      ASSERT_EQ(d.EditType->Text(), Cp(u"Лыжи"));
      ClickItem(d, 0);
      EXPECT_EQ(d.EditType->Text(), "");
    }
    // Otherwise nothing is selected, as the dialog opens: the user cannot take a selection
    // away, only a deletion does.
    EXPECT_EQ(d.ListTypes->ItemIndex(), placeholderOrNothing);

    IntoEdit(d);
    Type(d.EditType, u"Сани");
    EXPECT_EQ(Items(d), List({u"Лыжи"}));
    Click(d.BtnDel);
    EXPECT_EQ(Items(d), List({u"Лыжи"}));
    EXPECT_EQ(d.EditType->Text(), Cp(u"Сани"));
    Click(d.BtnAdd);
    EXPECT_EQ(Items(d), List({u"Лыжи", u"Сани"}));
    EXPECT_EQ(d.EditType->Text(), "");
    EXPECT_EQ(d.ListTypes->ItemIndex(), placeholderOrNothing);
    Click(d.BtnAdd);  // with an empty edit box: nothing
    EXPECT_EQ(Items(d), List({u"Лыжи", u"Сани"}));
  }
}

TEST_F(TypeDialogShown, DeletingWithNothingSelectedDoesNothing) {
  ASSERT_EQ(dialog->ListTypes->ItemIndex(), -1);
  Click(dialog->BtnDel);
  EXPECT_EQ(Items(*dialog), List({u"Лыжи", u"Коньки"}));
  EXPECT_EQ(dialog->ListTypes->ItemIndex(), -1);
}

TEST_F(TypeDialogShown, AfterADeletionTheEditBoxKeepsTheNameWhichRenamesNothingAndCanBeAddedBack) {
  ClickItem(*dialog, 1);
  Click(dialog->BtnDel);
  EXPECT_EQ(Items(*dialog), List({u"Коньки"}));
  EXPECT_EQ(dialog->ListTypes->ItemIndex(), -1);
  EXPECT_EQ(dialog->EditType->Text(), Cp(u"Лыжи"));
  IntoEdit(*dialog);
  Type(dialog->EditType, u"!");
  EXPECT_EQ(Items(*dialog), List({u"Коньки"}));
  Click(dialog->BtnAdd);
  EXPECT_EQ(Items(*dialog), List({u"Коньки", u"Лыжи!"}));
}

TEST_F(TypeDialogShown, TheEditBoxTakesOnlyWhatALineOfTheFileCanHold) {
  IntoEdit(*dialog);
  // Characters outside the code page are refused as they are typed; € is in it.
  Type(dialog->EditType, u"Сани€中");
  EXPECT_EQ(dialog->EditType->Text(), Cp(u"Сани€"));
  // A pasted text with a line break or Ctrl-Z would come back from the file as other names
  // (or end the file early): refused whole.
  for (std::u16string_view bad : {u"a\nb", u"a\r\nb", u"a\rb",
                                  u"\x1A"
                                  u"b"}) {
    QApplication::clipboard()->setText(QString::fromUtf16(bad.data(), std::ssize(bad)));
    QTest::keyClick(dialog->EditType, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog->EditType->Text(), Cp(u"Сани€"));
  }
  QApplication::clipboard()->setText(QString::fromUtf16(u" x "));
  QTest::keyClick(dialog->EditType, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(dialog->EditType->Text(), Cp(u"Сани€ x "));
}

// --- The file ---

// Loading keeps the non-empty lines as they are; saving an untouched list writes them back
// with CR LF after each and no empty line.
TEST_F(TypeListDialog, FileRoundTrips) {
  struct Case {
    const char* what;
    std::string file;
    Names names;
    std::string saved;
  } cases[] = {
      {"empty lines dropped", "a\r\n\r\nb\r\n\r\n\r\nc\r\n", {"a", "b", "c"}, "a\r\nb\r\nc\r\n"},
      {"a line of blanks is a name", "   \r\n", {"   "}, "   \r\n"},
      {"blanks around a name kept", " x \r\n\t y\r\n", {" x ", "\t y"}, " x \r\n\t y\r\n"},
      {"duplicates kept", "a\r\na\r\nb\r\na\r\n", {"a", "a", "b", "a"}, "a\r\na\r\nb\r\na\r\n"},
      {"missing final line break", "a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
      {"final line break gives no entry", "a\r\n", {"a"}, "a\r\n"},
      {"LF line ends", "a\nb\n\nc", {"a", "b", "c"}, "a\r\nb\r\nc\r\n"},
      {"empty file", "", {}, ""},
      {"only empty lines", "\r\n\n\r\n", {}, ""},
      {"code page bytes unchanged",
       Cp(u"Лыжи\r\nСноуборд €\r\n") + "\x98\xFF\r\n",
       {Cp(u"Лыжи"), Cp(u"Сноуборд €"), "\x98\xFF"},
       Cp(u"Лыжи\r\nСноуборд €\r\n") + "\x98\xFF\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("types.txt", c.file);
    TTypeDialog d(nullptr);
    Names expected{Placeholder()};
    expected.insert(expected.end(), c.names.begin(), c.names.end());
    EXPECT_EQ(Items(d), expected);
    EXPECT_EQ(RunModal(d, [](TTypeDialog& t) { Click(t.BtnOK); }), ui::mrOk);
    EXPECT_EQ(ReadFileBytes("types.txt"), c.saved);
    TTypeDialog again(nullptr);
    EXPECT_EQ(Items(again), expected);
  }
  EXPECT_TRUE(errors.Texts.empty());
}

TEST_F(TypeListDialog, EditsAreSavedAndReadBackIdentical) {
  WriteFileBytes("types.txt", Cp(u"Лыжи\r\n\r\nКоньки\r\nБайдарка\r\n"));
  TTypeDialog d(nullptr);
  EXPECT_EQ(RunModal(d,
                     [](TTypeDialog& t) {
                       ClickItem(t, 2);  // Коньки
                       Click(t.BtnDel);
                       ClickItem(t, 1);
                       IntoEdit(t);
                       Type(t.EditType, u" горные");
                       ClickItem(t, 0);
                       IntoEdit(t);
                       Type(t.EditType, u"  Сани € ");
                       Click(t.BtnAdd);
                       Click(t.BtnOK);
                     }),
            ui::mrOk);
  EXPECT_EQ(ReadFileBytes("types.txt"), Cp(u"Лыжи горные\r\nБайдарка\r\n  Сани € \r\n"));
  TTypeDialog again(nullptr);
  EXPECT_EQ(Items(again), List({u"Лыжи горные", u"Байдарка", u"  Сани € "}));
  EXPECT_TRUE(errors.Texts.empty());
}

TEST_F(TypeListDialog, AListReducedToThePlaceholderIsSavedAsAnEmptyFile) {
  WriteFileBytes("types.txt", "a\r\nb\r\n");
  TTypeDialog d(nullptr);
  EXPECT_EQ(RunModal(d,
                     [](TTypeDialog& t) {
                       for (int i = 0; i < 2; ++i) {
                         ClickItem(t, 1);
                         Click(t.BtnDel);
                       }
                       ClickItem(t, 0);
                       Click(t.BtnDel);  // the placeholder stays
                       EXPECT_EQ(Items(t), List({}));
                       Click(t.BtnOK);
                     }),
            ui::mrOk);
  EXPECT_EQ(ReadFileBytes("types.txt"), "");
  TTypeDialog again(nullptr);
  EXPECT_EQ(Items(again), List({}));
  EXPECT_TRUE(errors.Texts.empty());
}

TEST_F(TypeListDialog, ClosingWithoutSavingLeavesTheFileByteForByte) {
  const std::string file = "a\r\n\r\nb\nc";  // not as the dialog would write it
  struct Case {
    const char* how;
    std::function<void(TTypeDialog&)> close;
  } cases[] = {
      {"button", [](TTypeDialog& t) { Click(t.BtnCancel); }},
      {"Esc in the edit box", [](TTypeDialog& t) { QTest::keyClick(t.EditType, Qt::Key_Escape); }},
      {"Esc in the list", [](TTypeDialog& t) { QTest::keyClick(t.ListTypes, Qt::Key_Escape); }},
      {"close box", [](TTypeDialog& t) { t.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    WriteFileBytes("types.txt", file);
    TTypeDialog d(nullptr);
    const int result = RunModal(d, [&](TTypeDialog& t) {
      ClickItem(t, 1);
      IntoEdit(t);
      Type(t.EditType, u"x");
      Click(t.BtnAdd);
      ClickItem(t, 2);
      Click(t.BtnDel);
      c.close(t);
    });
    EXPECT_EQ(result, ui::mrCancel);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(ReadFileBytes("types.txt"), file);
    TTypeDialog again(nullptr);
    EXPECT_EQ(Items(again), List({u"a", u"b", u"c"}));
  }
  EXPECT_TRUE(errors.Texts.empty());
}

TEST_F(TypeListDialog, MissingFileGivesFileNotFoundOnlyThePlaceholderAndSavingCreatesIt) {
  TTypeDialog d(nullptr);
  EXPECT_EQ(errors.Texts, Names{"File not found."});
  EXPECT_EQ(errors.Senders, std::vector<ui::TObject*>{&d});
  EXPECT_EQ(Items(d), List({}));
  EXPECT_EQ(RunModal(d,
                     [](TTypeDialog& t) {
                       IntoEdit(t);
                       Type(t.EditType, u"Лыжи");
                       Click(t.BtnAdd);
                       Click(t.BtnOK);
                     }),
            ui::mrOk);
  EXPECT_EQ(ReadFileBytes("types.txt"), Cp(u"Лыжи\r\n"));
  EXPECT_EQ(errors.Texts.size(), 1u);
}

TEST_F(TypeListDialog, AFileThatCannotBeOpenedIsReportedAndLeavesOnlyThePlaceholder) {
  struct Case {
    const char* what;
    std::function<int()> arrange;  // returns a descriptor to release afterwards, or -1
    const char* message;
  } cases[] = {
#ifdef PROKAT_TEST_PERMISSIONS
      {"unreadable",
       [] {
         chmod("types.txt", 0);
         return -1;
       },
       "File access denied."},
#endif
      {"another program writes it",
       [] {
         const int fd = open("types.txt", O_RDWR);
         flock(fd, LOCK_EX);
         return fd;
       },
       "I/O error 32."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chmod("types.txt", 0644);
    WriteFileBytes("types.txt", "a\r\nb\r\n");
    const int held = c.arrange();
    TTypeDialog d(nullptr);
    if (held >= 0) close(held);
    EXPECT_EQ(errors.Texts, Names{c.message});
    errors.Texts.clear();
    EXPECT_EQ(Items(d), List({}));
  }
}

TEST_F(TypeListDialog, AtAFirstStartTheTypeDialogsBoxIsTheSecondOfThree) {
  // The windows in the order the program's entry makes them, with neither file present.
  auto mainWindow = std::make_unique<TForm1>(nullptr);
  auto editor = std::make_unique<TAddRowDialog>(nullptr);
  auto types = std::make_unique<TTypeDialog>(nullptr);
  auto summaries = std::make_unique<TAverageDialog>(nullptr);
  EXPECT_EQ(errors.Texts, (Names{"File not found.", "File not found.", "File not found."}));
  ASSERT_EQ(errors.Senders.size(), 3u);
  EXPECT_EQ(errors.Senders[1], static_cast<ui::TObject*>(types.get()));
  EXPECT_EQ(Items(*types), List({}));
  EXPECT_FALSE(types->isVisible());
}

TEST_F(TypeListDialog, AFailedReadKeepsTheNamesReadBeforeIt) {
  // Names of a kilobyte in a file of several reads: the second read fails.
  const std::string tail(1000, 'x');
  std::string file;
  for (int i = 0; file.size() < (4u << 20); ++i)
    file.append("type ").append(std::to_string(i)).append(tail).append("\r\n");
  WriteFileBytes("types.txt", file);
  static int reads;
  reads = 0;
  core::testing::SetFaultHook(
      [](core::SysCall call) { return call == core::SysCall::Read && ++reads == 2 ? EIO : 0; });
  TTypeDialog d(nullptr);
  EXPECT_EQ(errors.Texts, Names{"I/O error 1117."});
  const Names names = Items(d);
  ASSERT_GT(names.size(), 2u);
  EXPECT_LT(names.size(), 4000u);  // fewer than the file holds
  for (std::size_t i = 1; i < names.size(); ++i)
    ASSERT_EQ(names[i], "type " + std::to_string(i - 1) + tail);  // whole names, in file order
}

// Saving that fails leaves the old file whole, and the dialog closes all the same.
TEST_F(TypeListDialog, AFailedSaveLeavesTheOldFileAndTheDialogCloses) {
  int held = -1;  // another program's descriptor
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* message;
  } cases[] = {
      {"read-only file", [] { chmod("types.txt", 0444); }, "File access denied."},
      {"disk full while writing",
       [] {
         core::testing::SetFaultHook(
             [](core::SysCall call) { return call == core::SysCall::Write ? ENOSPC : 0; });
       },
       "I/O error 112."},
      {"disk full while closing",
       [] {
         core::testing::SetFaultHook(
             [](core::SysCall call) { return call == core::SysCall::Fsync ? ENOSPC : 0; });
       },
       "I/O error 112."},
      {"another program reads it",
       [&] {
         held = open("types.txt", O_RDONLY);
         flock(held, LOCK_SH);
       },
       "I/O error 32."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = "a\r\n\r\nb\r\n";
    chmod("types.txt", 0644);
    WriteFileBytes("types.txt", file);
    TTypeDialog d(nullptr);
    c.arrange();
    bool closedAfterTheBox = false;
    const int result = RunModal(d, [&](TTypeDialog& t) {
      ClickItem(t, 1);
      Click(t.BtnDel);
      IntoEdit(t);
      Type(t.EditType, u"c");
      Click(t.BtnAdd);
      Click(t.BtnOK);
      closedAfterTheBox = errors.Texts.size() == 1 && t.ModalResult() == ui::mrOk;
    });
    core::testing::SetFaultHook(nullptr);
    if (held >= 0) close(held);
    held = -1;
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_TRUE(closedAfterTheBox);
    EXPECT_EQ(errors.Texts, Names{c.message});
    errors.Texts.clear();
    EXPECT_EQ(ReadFileBytes("types.txt"), file);
  }
}

// --- The main window's command ---

class TypesCommand : public TypeListDialog {
 protected:
  void SetUp() override {
    WriteFileBytes("data.txt", "");
    Form1 = new TForm1(nullptr);
  }
  void TearDown() override {
    delete Form1;  // and the dialogs it owns
    Form1 = nullptr;
    TypeDialog = nullptr;
    TypeListDialog::TearDown();
  }
};

TEST_F(TypesCommand, EachPressOpensAFreshDialogThatReadsWhatTheLastOneSaved) {
  WriteFileBytes("types.txt", Cp(u"Лыжи\r\n"));
  std::vector<QPointer<TTypeDialog>> opened;
  std::vector<Names> shown;
  auto opens = [&](std::function<void(TTypeDialog&)> act) {
    ui::testing::OnNextModal([&, act](ui::TForm* f) {
      auto* d = dynamic_cast<TTypeDialog*>(f);
      ASSERT_NE(d, nullptr);
      opened.push_back(d);
      EXPECT_EQ(d, TypeDialog);
      shown.push_back(Items(*d));
      // It opens with nothing selected, the edit box empty, and the list takes the focus first.
      EXPECT_EQ(d->ListTypes->ItemIndex(), -1);
      EXPECT_EQ(d->EditType->Text(), "");
      QApplication::setActiveWindow(d);  // the offscreen platform does not activate it itself
      EXPECT_EQ(QApplication::focusWidget(), d->ListTypes);
      EXPECT_EQ(d->ListTypes->ItemIndex(), -1);  // gaining the focus selects nothing
      act(*d);
      if (d->ModalResult() == ui::mrNone) d->SetModalResult(99);
    });
    Click(Form1->BtnTypes);
  };
  opens([](TTypeDialog& t) {
    IntoEdit(t);
    Type(t.EditType, u"Сани");
    Click(t.BtnAdd);
    Click(t.BtnOK);
  });
  opens([](TTypeDialog& t) {
    ClickItem(t, 1);
    Click(t.BtnDel);
    Click(t.BtnCancel);
  });
  opens([](TTypeDialog& t) { t.close(); });
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(shown, (std::vector<Names>{List({u"Лыжи"}), List({u"Лыжи", u"Сани"}),
                                       List({u"Лыжи", u"Сани"})}));
  // Each press's dialog replaced the one before, which is gone; the last one stays, hidden,
  // owned by the main window.
  EXPECT_TRUE(opened[0].isNull());
  EXPECT_TRUE(opened[1].isNull());
  ASSERT_FALSE(opened[2].isNull());
  EXPECT_EQ(TypeDialog, opened[2].data());
  EXPECT_EQ(opened[2]->parentWidget(), Form1);
  EXPECT_FALSE(opened[2]->isVisible());
  EXPECT_EQ(ReadFileBytes("types.txt"), Cp(u"Лыжи\r\nСани\r\n"));
  EXPECT_TRUE(errors.Texts.empty());
  EXPECT_EQ(ui::testing::PendingModalHooks(), 0);
}

// The whole dialog from the keyboard: Enter on "Типы инвентаря" opens it, Enter on "Добавить
// тип" adds the typed name, the keypad's Enter on "Удалить тип" deletes the selected one and
// Enter on "Сохранить изменения" saves; Enter in the edit box presses nothing.
TEST_F(TypesCommand, EnterPressesTheFocusedButton) {
  WriteFileBytes("types.txt", Cp(u"Лыжи\r\nКоньки\r\n"));
  auto enter = [](ui::TButton* button, Qt::KeyboardModifiers keypad = Qt::NoModifier) {
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, keypad ? Qt::Key_Enter : Qt::Key_Return, keypad);
  };
  bool opened = false;
  ui::testing::OnNextModal([&](ui::TForm* f) {
    auto* d = dynamic_cast<TTypeDialog*>(f);
    ASSERT_NE(d, nullptr);
    opened = true;
    IntoEdit(*d);
    Type(d->EditType, u"Сани");
    QTest::keyClick(d->EditType, Qt::Key_Return);
    EXPECT_EQ(d->ModalResult(), ui::mrNone);
    enter(d->BtnAdd);
    ClickItem(*d, 1);
    enter(d->BtnDel, Qt::KeypadModifier);
    EXPECT_EQ(Items(*d), List({u"Коньки", u"Сани"}));
    enter(d->BtnOK);
    if (d->ModalResult() == ui::mrNone) d->SetModalResult(99);
  });
  enter(Form1->BtnTypes);
  EXPECT_TRUE(opened);
  EXPECT_EQ(ReadFileBytes("types.txt"), Cp(u"Коньки\r\nСани\r\n"));
  EXPECT_TRUE(errors.Texts.empty());
}

// A dialog whose reading of the file failed other than on a missing file never writes its
// list, which may hold only part of the file, over it: its save shows the reading's failure,
// the file stays byte for byte, and the dialog closes as after any failed save.
TEST_F(TypesCommand, AfterAFailedReadingTheSaveKeepsTheFileShowsTheFailureAndTheDialogCloses) {
  // Names of a kilobyte in a file of several reads.
  std::string file;
  for (int i = 0; file.size() < (1u << 20); ++i)
    file.append("type ").append(std::to_string(i)).append(1000, 'x').append("\r\n");
  static int reads;
  static int held;
  struct Case {
    const char* what;
    std::function<void()> arrange, release;
    const char* message;
  } cases[] = {
      {"the second read fails",
       [] {
         reads = 0;
         core::testing::SetFaultHook([](core::SysCall call) {
           return call == core::SysCall::Read && ++reads == 2 ? EIO : 0;
         });
       },
       [] { core::testing::SetFaultHook(nullptr); }, "I/O error 1117."},
      {"another program writes it, and lets it go before the save",
       [] {
         held = open("types.txt", O_RDWR);
         flock(held, LOCK_EX);
       },
       [] { close(held); }, "I/O error 32."},
#ifdef PROKAT_TEST_PERMISSIONS
      {"unreadable", [] { chmod("types.txt", 0200); }, [] {}, "File access denied."},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("types.txt", file);
    c.arrange();
    Names read;
    bool closedAfterTheBox = false;
    ui::testing::OnNextModal([&](ui::TForm* f) {
      auto* d = static_cast<TTypeDialog*>(f);
      c.release();
      EXPECT_EQ(errors.Texts, Names{c.message});  // the reading's box came first
      read = Items(*d);
      IntoEdit(*d);
      Type(d->EditType, u"Сани");
      Click(d->BtnAdd);
      Click(d->BtnOK);
      closedAfterTheBox = errors.Texts.size() == 2 && d->ModalResult() == ui::mrOk;
      if (d->ModalResult() == ui::mrNone) d->SetModalResult(99);
    });
    Click(Form1->BtnTypes);
    EXPECT_TRUE(closedAfterTheBox);
    EXPECT_EQ(errors.Texts, (Names{c.message, c.message}));
    errors.Texts.clear();
    EXPECT_LT(read.size(), 1000u);  // short of the file's names
    chmod("types.txt", 0644);
    EXPECT_EQ(ReadFileBytes("types.txt"), file);
    // The next opening reads the whole file again and saves as usual.
    ui::testing::OnNextModal([&](ui::TForm* f) {
      auto* d = static_cast<TTypeDialog*>(f);
      read = Items(*d);
      Click(d->BtnOK);
    });
    Click(Form1->BtnTypes);
    EXPECT_TRUE(errors.Texts.empty());
    EXPECT_EQ(read.size(),
              1u + static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n')));
    EXPECT_EQ(ReadFileBytes("types.txt"), file);
  }
}

TEST_F(TypesCommand, WithoutTheFileTheBoxComesFirstThenTheDialogWithThePlaceholder) {
  std::vector<std::string> order;
  ui::Application->OnException = [&](ui::TObject*, const std::string& m) {
    order.push_back("box: " + ui::ErrorBoxText(m));
  };
  ui::testing::OnNextModal([&](ui::TForm* f) {
    auto* d = static_cast<TTypeDialog*>(f);
    order.push_back(Items(*d) == List({}) ? "dialog with the placeholder only" : "other list");
    Click(d->BtnCancel);
  });
  Click(Form1->BtnTypes);
  EXPECT_EQ(order,
            (std::vector<std::string>{"box: File not found.", "dialog with the placeholder only"}));
  EXPECT_FALSE(ReadFileBytes("types.txt").has_value());
}

}  // namespace
