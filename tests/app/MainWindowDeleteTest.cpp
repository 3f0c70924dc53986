// Deleting rows of the main window chosen by clicking the real grid: the current row after each
// deletion, a stretched selection, and the file reached only with the next save.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "Unit1.h"
#include "app/MainWindowFixture.h"
#include "common/CodePageText.h"
#include "common/TestMain.h"
#include "core/TextFile.h"
#include "ui/UiTestForm.h"

namespace main_window_test {
namespace {

class MainWindowDelete : public testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("data.txt",
                   "1\r\n1\r\n1\r\n1\r\nfirst\r\n2\r\n2\r\n2\r\n2\r\nsecond\r\n"
                   "3\r\n3\r\n3\r\n3\r\nthird\r\n");
    w = std::make_unique<MainWindow>();
    (*w)->Show();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& row : w->Rentals()) names.push_back(row[4]);
    return names;
  }
  void Delete() const { QTest::mouseClick((*w)->BtnDel, Qt::LeftButton); }
  CapturedErrors errors;
  std::unique_ptr<MainWindow> w;
};

TEST_F(MainWindowDelete, RightAfterStartUpDoesNothing) {
  Delete();
  EXPECT_EQ(Names(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ((*w)->Table->Row(), 1);
}

TEST_F(MainWindowDelete, RemovesTheClickedRowAndKeepsTheCurrentRowNumber) {
  struct Case {
    int click;
    std::vector<std::string> left;
    int row;
  } cases[] = {
      {2, {"second", "third"}, 2},  // the first: the others move up
      {3, {"first", "third"}, 3},   // a middle one
      {4, {"first", "second"}, 3},  // the last: the current row moves up to the new last
  };
  for (const Case& c : cases) {
    SetUp();
    w->ClickRow(c.click);
    ASSERT_EQ((*w)->Table->Row(), c.click);
    Delete();
    EXPECT_EQ(Names(), c.left) << c.click;
    EXPECT_EQ((*w)->Table->Row(), c.row) << c.click;
    EXPECT_EQ((*w)->Table->RowCount(), 4) << c.click;
    EXPECT_EQ((*w)->Table->Cells(0, 4), "") << "the dropped row holds no text";
  }
  EXPECT_TRUE(errors.Texts.empty());
}

TEST_F(MainWindowDelete, DeletingEveryRentalEndsOnTheSpacerRowAndSavesZeroBytes) {
  w->ClickRow(3);
  Delete();
  Delete();  // now the last row: the current row moves up to 2
  EXPECT_EQ(Names(), std::vector<std::string>{"first"});
  EXPECT_EQ((*w)->Table->Row(), 2);
  Delete();
  EXPECT_EQ((*w)->Table->RowCount(), 2);
  EXPECT_EQ((*w)->Table->Row(), 1);
  Delete();  // nothing left to delete
  EXPECT_EQ((*w)->Table->RowCount(), 2);
  QTest::mouseClick((*w)->BtnSave, Qt::LeftButton);
  EXPECT_EQ(ReadFileBytes("data.txt"), "");
  EXPECT_EQ((*w)->Table->Cells(0, 0), Cp("Дата, время"));
}

TEST_F(MainWindowDelete, AStretchedSelectionStillDeletesOnlyTheCurrentRow) {
  w->ClickRow(2);
  w->ClickRow(4, Qt::ShiftModifier);
  ASSERT_EQ((*w)->Table->Row(), 2);
  Delete();
  EXPECT_EQ(Names(), (std::vector<std::string>{"second", "third"}));
}

TEST_F(MainWindowDelete, ReachesTheFileOnlyWithTheNextSave) {
  w->ClickRow(3);
  Delete();
  w.reset();  // closed without a save
  MainWindow again;
  EXPECT_EQ(again.Rentals().size(), 3u);
}

}  // namespace
}  // namespace main_window_test
