// The main window up while "data.txt" still loads, as the program's start-up makes it
// (LoadDataWhileShown): the table grows to the whole register at once when the load ends, with
// its scroll bar and a screen reader's row count; every command waits for the load; a failure
// the load meets is reported when it ends and refuses every save; the start-up boxes keep
// their order. The load is held (ui::testing::HoldGridLoads) wherever a test acts during it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "StartUp.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "common/TestMain.h"
#include "core/FaultInjection.h"
#include "core/Parallel.h"
#include "ui/Accessibility.h"
#include "ui/GridLoad.h"
#include "ui/UiTestForm.h"

namespace {

constexpr int kRentals = 300;

// True once the grid's load has ended (the grid has taken its rows), within ten seconds. (Qt's
// QTRY_ macros would report a timeout to QTest, which gtest does not hear.)
bool LoadEnds(const ui::TStringGrid* grid) {
  return QTest::qWaitFor([grid] { return !grid->Loading(); }, 10000);
}

// kRentals rentals whose names run backwards, so that a sort by name turns the table round.
std::string Rentals() {
  std::string bytes;
  for (int i = 0; i < kRentals; ++i) {
    const std::string n = std::to_string(1000 + kRentals - i);
    bytes += std::to_string(1 + i % 28) + ".06.2015\r\n" + std::to_string(1 + i % 12) + "\r\n" +
             std::to_string(50 + i) + "\r\nLyzhi\r\nName " + n + "\r\n";
  }
  return bytes;
}

// The main window over Rentals(), shown, its load held until Release.
class LoadWhileShown : public testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("data.txt", Rentals());
    WriteFileBytes("types.txt", "Lyzhi\r\n");
    core::testing::SetParts(3);  // the split load, as a big register takes it
    ui::testing::HoldGridLoads(true);
    LoadDataWhileShown = true;
    window_ = std::make_unique<TForm1>(nullptr);
    Form1 = window_.get();
    window_->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  void TearDown() override {
    ui::testing::HoldGridLoads(false);
    LoadDataWhileShown = false;
    window_.reset();
    Form1 = nullptr;
  }

  TForm1* w() const { return window_.get(); }
  // Lets the load go after a while, from another thread: a command waiting for it blocks this
  // one.
  static void ReleaseSoon() {
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ui::testing::HoldGridLoads(false);
    }).detach();
  }
  void WaitForTheLoad() const {
    ui::testing::HoldGridLoads(false);
    ASSERT_TRUE(LoadEnds(w()->Table));
  }

  std::unique_ptr<TForm1> window_;
};

TEST_F(LoadWhileShown, TheWindowIsUpBeforeTheLoadEndsThenTheTableIsWhole) {
  EXPECT_TRUE(w()->Table->Loading());
  EXPECT_EQ(w()->Table->RowCount(), 2);
  EXPECT_EQ(std::string(w()->Table->Cells(4, 0)), ui::Ansi(u"ФИО арендатора"));
  const int scrollMax = w()->Table->verticalScrollBar()->maximum();
  WaitForTheLoad();
  ASSERT_EQ(w()->Table->RowCount(), kRentals + 2);
  EXPECT_EQ(w()->Table->Cells(4, 2), "Name 1300");
  EXPECT_EQ(w()->Table->Cells(4, kRentals + 1), "Name 1001");
  EXPECT_EQ(std::string(w()->Table->Cells(4, 0)), ui::Ansi(u"ФИО арендатора"));
  EXPECT_EQ(w()->Table->Row(), 1);  // still the spacer row
  QApplication::processEvents();
  EXPECT_GT(w()->Table->verticalScrollBar()->maximum(), scrollMax + kRentals - 20);
}

TEST_F(LoadWhileShown, ALoadThatTakesOverASecondSaysSoBelowTheRows) {
  QApplication::processEvents();
  const QImage early = w()->Table->viewport()->grab().toImage();
  QTest::qWait(1300);
  const QImage later = w()->Table->viewport()->grab().toImage();
  EXPECT_NE(early, later);
  WaitForTheLoad();
  QApplication::processEvents();
  EXPECT_EQ(w()->Table->LoadingText().toStdString(), "Записи загружаются…");
}

// Each command, pressed while the load is held, waits for it and then acts on the whole table.
TEST_F(LoadWhileShown, EveryCommandWaitsForTheLoad) {
  struct Case {
    const char* what;
    std::function<ui::TButton*(TForm1*)> button;
    std::function<void()> arrange;       // before the press: a dialog's hook
    std::function<void(TForm1*)> check;  // after it
  };
  int rowsSeen = 0;
  const auto seeRows = [&rowsSeen] {
    ui::testing::OnNextModal([&rowsSeen](ui::TForm* f) {
      rowsSeen = Form1->Table->RowCount();
      f->Close();
    });
  };
  const Case cases[] = {
      {"save", [](TForm1* f) { return f->BtnSave; }, [] {},
       [](TForm1*) { EXPECT_EQ(ReadFileBytes("data.txt"), Rentals()); }},
      {"sort", [](TForm1* f) { return f->BtnSort; }, [this] { w()->CmbSort->SetItemIndex(4); },
       [](TForm1* f) {
         EXPECT_EQ(f->Table->Cells(4, 2), "Name 1001");
         EXPECT_EQ(f->Table->Cells(4, kRentals + 1), "Name 1300");
       }},
      {"delete", [](TForm1* f) { return f->BtnDel; }, [] {},
       [](TForm1* f) { EXPECT_EQ(f->Table->RowCount(), kRentals + 2); }},
      {"edit (nothing with the spacer row current)", [](TForm1* f) { return f->BtnEdit; }, [] {},
       [](TForm1* f) { EXPECT_EQ(f->Table->RowCount(), kRentals + 2); }},
      {"add", [](TForm1* f) { return f->BtnAdd; },
       [] {
         ui::testing::OnNextModal([](ui::TForm* f) {
           auto* editor = dynamic_cast<TAddRowDialog*>(f);
           editor->EditName->SetText("New");
           QTest::mouseClick(editor->BtnOK, Qt::LeftButton);
         });
       },
       [](TForm1* f) {
         ASSERT_EQ(f->Table->RowCount(), kRentals + 3);
         EXPECT_EQ(f->Table->Cells(4, kRentals + 2), "New");
       }},
      {"types", [](TForm1* f) { return f->BtnTypes; }, seeRows,
       [&rowsSeen](TForm1*) { EXPECT_EQ(rowsSeen, kRentals + 2); }},
      {"summaries", [](TForm1* f) { return f->BtnAverage; }, seeRows,
       [&rowsSeen](TForm1*) { EXPECT_EQ(rowsSeen, kRentals + 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    rowsSeen = 0;
    ASSERT_TRUE(w()->Table->Loading());
    c.arrange();
    ReleaseSoon();
    QTest::mouseClick(c.button(w()), Qt::LeftButton);
    EXPECT_FALSE(w()->Table->Loading());
    c.check(w());
    EXPECT_EQ(ui::testing::PendingModalHooks(), 0);
    ui::testing::ClearModalHooks();
  }
}

int FailEveryRead(core::SysCall call) { return call == core::SysCall::Read ? EIO : 0; }

TEST_F(LoadWhileShown, AReadFailureIsShownWhenTheLoadEndsAndRefusesEverySave) {
  TearDown();
  core::testing::SetFaultHook(&FailEveryRead);
  CapturedErrors errors;
  SetUp();
  EXPECT_TRUE(errors.Texts.empty());  // the file opened: the failure is the load's, to come
  WaitForTheLoad();
  EXPECT_EQ(errors.Texts, std::vector<std::string>{"I/O error 1117."});
  EXPECT_EQ(w()->Table->RowCount(), 2);
  core::testing::SetFaultHook(nullptr);
  for (int i = 0; i < 2; ++i) QTest::mouseClick(w()->BtnSave, Qt::LeftButton);
  EXPECT_EQ(errors.Texts, std::vector<std::string>(3, "I/O error 1117."));
  EXPECT_EQ(ReadFileBytes("data.txt"), Rentals());
}

TEST_F(LoadWhileShown, ACommandPressedDuringALoadThatFailsEndsWithTheFailure) {
  TearDown();
  core::testing::SetFaultHook(&FailEveryRead);
  CapturedErrors errors;
  SetUp();
  w()->CmbSort->SetItemIndex(4);
  ReleaseSoon();
  QTest::mouseClick(w()->BtnSort, Qt::LeftButton);
  EXPECT_EQ(errors.Texts, std::vector<std::string>{"I/O error 1117."});
  EXPECT_FALSE(w()->Table->Loading());
  core::testing::SetFaultHook(nullptr);
  QTest::mouseClick(w()->BtnSave, Qt::LeftButton);
  EXPECT_EQ(errors.Texts, std::vector<std::string>(2, "I/O error 1117."));
  EXPECT_EQ(ReadFileBytes("data.txt"), Rentals());
}

TEST_F(LoadWhileShown, AScreenReaderHearsTheRowsArrive) {
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w()->Table);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->tableInterface(), nullptr);
  EXPECT_EQ(table->tableInterface()->rowCount(), 0);
  std::vector<std::string> heard;
  ui::testing::ListenToAccessibility([&heard](QAccessibleEvent* event) {
    if (event->type() != QAccessible::TableModelChanged) return;
    auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
    if (change->modelChangeType() == QAccessibleTableModelChangeEvent::RowsInserted)
      heard.push_back(std::to_string(change->firstRow()) + ".." +
                      std::to_string(change->lastRow()));
  });
  WaitForTheLoad();
  QApplication::processEvents();
  ui::testing::ListenToAccessibility(nullptr);
  EXPECT_EQ(table->tableInterface()->rowCount(), kRentals);
  EXPECT_EQ(heard, std::vector<std::string>{"0.." + std::to_string(kRentals - 1)});
  EXPECT_EQ(table->tableInterface()->cellAt(kRentals - 1, 4)->text(QAccessible::Name),
            QString("Name 1001"));
}

std::atomic<int> reads{0};
int CountReads(core::SysCall call) {
  if (call == core::SysCall::Read) ++reads;
  return 0;
}

// The load's threads would hold up the window's own start: the reading starts once the window
// has painted, or once something waits for the load.
TEST(LoadWhileShownFirstPaint, TheReadingStartsAtTheFirstPaint) {
  WriteFileBytes("data.txt", Rentals());
  core::testing::SetParts(3);
  core::testing::SetFaultHook(&CountReads);
  // The fallback for a window never painted would start it anyway on a slow enough machine.
  ui::testing::SetLoadStartFallback(std::chrono::hours(1));
  LoadDataWhileShown = true;
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "waited for");
    reads = 0;
    TForm1 w(nullptr);
    QTest::qWait(100);
    EXPECT_EQ(reads.load(), 0);
    EXPECT_TRUE(w.Table->Loading());
    if (shown) {
      w.Show();
      ASSERT_TRUE(LoadEnds(w.Table));
    } else {
      w.Table->FinishLoading();
    }
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(w.Table->RowCount(), kRentals + 2);
  }
  ui::testing::SetLoadStartFallback(std::chrono::milliseconds(0));
  LoadDataWhileShown = false;
}

// A window that is never painted (started minimised, or under a window manager that never
// maps it) still gets its whole table, without a command: the load starts after a short while.
TEST(LoadWhileShownFirstPaint, AWindowNeverShownLoadsAllTheSame) {
  WriteFileBytes("data.txt", Rentals());
  core::testing::SetParts(3);
  core::testing::SetFaultHook(&CountReads);
  reads = 0;
  LoadDataWhileShown = true;
  {
    TForm1 w(nullptr);
    EXPECT_EQ(reads.load(), 0);
    EXPECT_TRUE(w.Table->Loading());
    ASSERT_TRUE(LoadEnds(w.Table));
    EXPECT_FALSE(w.isVisible());
    EXPECT_GT(reads.load(), 0);
    ASSERT_EQ(w.Table->RowCount(), kRentals + 2);
    EXPECT_EQ(w.Table->Cells(4, kRentals + 1), "Name 1001");
  }
  LoadDataWhileShown = false;
}

// Start-up with a register whose reading fails after it opened, and no type list: the load's
// box still comes first, then the type list's two, as when the whole load ran at creation.
TEST(LoadWhileShownAtStartUp, TheBoxesKeepTheirOrder) {
  WriteFileBytes("data.txt", Rentals());
  core::testing::SetFaultHook(&FailEveryRead);
  CapturedErrors errors;
  CreateStartUpWindows();
  ASSERT_TRUE(LoadEnds(Form1->Table));
  EXPECT_EQ(errors.Texts,
            (std::vector<std::string>{"I/O error 1117.", "File not found.", "File not found."}));
  LoadDataWhileShown = false;
  ui::FreeAndNil(AverageDialog);
  ui::FreeAndNil(TypeDialog);
  ui::FreeAndNil(AddRowDialog);
  delete Form1;
  Form1 = nullptr;
}

}  // namespace
