// The main window's command that opens the type dialog: a fresh dialog on each press, the
// whole dialog from the keyboard, and a save after a failed reading.
#include "app/TypeDialogFixture.h"

namespace type_dialog_test {
namespace {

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
}  // namespace type_dialog_test
