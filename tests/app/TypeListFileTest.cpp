// The type dialog's file: loading and saving types.txt, closing without saving, and the
// failures of reading and saving it.
#include "app/TypeDialogFixture.h"

namespace type_dialog_test {
namespace {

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

}  // namespace
}  // namespace type_dialog_test
