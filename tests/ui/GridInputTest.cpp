// The string grid driven as the user drives it: mouse and keys on the real widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>

#include "ui/Grids.h"

namespace {

class GridInput : public testing::Test {
 protected:
  void SetUp() override {
    grid = std::make_unique<ui::TStringGrid>();
    grid->resize(400, 300);
    grid->SetRowCount(2 + 50);  // rentals in rows 2..51
    grid->SetRowHeights(1, 8);
    for (int r = 2; r < grid->RowCount(); ++r) grid->SetCells(0, r, std::to_string(r));
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    grid->setFocus();
    QApplication::processEvents();
  }

  QPoint Point(int row) const {
    const QRect cell = grid->CellRect(1, row);
    EXPECT_FALSE(cell.isEmpty()) << "row " << row << " is not in view";
    return cell.center();
  }
  void Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, Point(row));
  }
  void Drag(int from, int to) {
    QWidget* view = grid->viewport();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Point(from));
    for (int r = from; r != to; r += (to > from ? 1 : -1)) {
      const QPoint at = Point(r + (to > from ? 1 : -1));
      QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Point(to));
  }
  void ExpectState(int current, int top, int bottom) {
    EXPECT_EQ(grid->Row(), current);
    EXPECT_EQ(grid->Selection().Top, top);
    EXPECT_EQ(grid->Selection().Bottom, bottom);
    EXPECT_EQ(grid->Selection().Left, 0);  // whole rows
    EXPECT_EQ(grid->Selection().Right, grid->ColCount() - 1);
  }

  std::unique_ptr<ui::TStringGrid> grid;
};

TEST_F(GridInput, ClickMakesTheRowCurrentAndTheWholeHighlight) {
  Click(4);
  ExpectState(4, 4, 4);
  Click(2);
  ExpectState(2, 2, 2);
  Click(1);  // the spacer row is an ordinary row
  ExpectState(1, 1, 1);
}

TEST_F(GridInput, ShiftClickAndDragStretchTheHighlightOnly) {
  Click(3);
  Click(7, Qt::ShiftModifier);
  ExpectState(3, 3, 7);
  Click(2, Qt::ShiftModifier);  // stretches from the current row, upwards too
  ExpectState(3, 2, 3);
  Drag(5, 8);  // the press makes row 5 current; the drag stretches from it
  ExpectState(5, 5, 8);
  Drag(6, 4);
  ExpectState(6, 4, 6);
}

TEST_F(GridInput, ShiftWithCursorKeysStretchesTheHighlightOnly) {
  Click(5);
  QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);
  ExpectState(5, 5, 7);
  QTest::keyClick(grid.get(), Qt::Key_Up, Qt::ShiftModifier);
  ExpectState(5, 5, 6);
  QTest::keyClick(grid.get(), Qt::Key_Home, Qt::ShiftModifier);
  ExpectState(5, 1, 5);
  QTest::keyClick(grid.get(), Qt::Key_Down);  // without Shift: moves on from the current row
  ExpectState(6, 6, 6);
  Click(9, Qt::ShiftModifier);
  QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);  // on from the stretched end
  ExpectState(6, 6, 10);
}

TEST_F(GridInput, HeaderRowIsNeverCurrentNorSelected) {
  Click(4);
  const QPoint header = grid->CellRect(2, 0).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, header);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, header);
  ExpectState(4, 4, 4);
  Drag(4, 2);
  QTest::keyClick(grid.get(), Qt::Key_Home);
  QTest::keyClick(grid.get(), Qt::Key_Up);
  QTest::keyClick(grid.get(), Qt::Key_PageUp);
  ExpectState(1, 1, 1);
}

TEST_F(GridInput, CursorKeysMoveTheCurrentRowAndKeepItInView) {
  ASSERT_GT(grid->VisibleRowCount(), 3);
  // A page is the number of rows wholly in view when the key is pressed.
  struct Step {
    Qt::Key key;
    int expected;  // 0: a page from the current row
  };
  const Step steps[] = {
      {Qt::Key_Down, 2},     {Qt::Key_Down, 3},     {Qt::Key_Up, 2},     {Qt::Key_End, 51},
      {Qt::Key_Down, 51},    {Qt::Key_PageUp, 0},   {Qt::Key_Home, 1},   {Qt::Key_Up, 1},
      {Qt::Key_PageDown, 0}, {Qt::Key_PageDown, 0}, {Qt::Key_PageUp, 0},
  };
  for (const Step& step : steps) {
    const int page = grid->VisibleRowCount();
    const int expected = step.expected                ? step.expected
                         : step.key == Qt::Key_PageUp ? std::max(grid->Row() - page, 1)
                                                      : std::min(grid->Row() + page, 51);
    QTest::keyClick(grid.get(), step.key);
    SCOPED_TRACE(testing::Message() << "key " << step.key);
    ExpectState(expected, expected, expected);
    const QRect cell = grid->CellRect(0, expected);
    EXPECT_FALSE(cell.isEmpty());
    EXPECT_LE(cell.bottom(), grid->viewport()->height());
  }
  Click(grid->TopRow() + 1);  // the click after scrolling lands on the row painted there
  EXPECT_EQ(grid->Row(), grid->TopRow() + 1);
}

TEST_F(GridInput, HeaderStaysInViewWhileRowsScroll) {
  EXPECT_TRUE(grid->verticalScrollBar()->isVisible());  // 50 rows do not fit
  grid->SetTopRow(30);
  EXPECT_EQ(grid->TopRow(), 30);
  EXPECT_EQ(grid->CellRect(0, 0).top(), 0);
  EXPECT_EQ(grid->CellRect(0, 30).top(), 25);  // below the header and its line
  EXPECT_TRUE(grid->CellRect(0, 29).isEmpty());
  EXPECT_EQ(grid->RowAt(5), 0);
  EXPECT_EQ(grid->RowAt(30), 30);
  grid->SetTopRow(1000);  // as far as the last row stays wholly in view
  const QRect last = grid->CellRect(0, 51);
  EXPECT_LE(last.bottom(), grid->viewport()->height());
  EXPECT_EQ(grid->TopRow(), grid->verticalScrollBar()->value());
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->minimum());
  EXPECT_EQ(grid->TopRow(), 1);
  EXPECT_EQ(grid->CellRect(0, 1).height(), 8);
}

// What is painted: the header row in button colour at the top whatever the scrolling, the
// highlighted rows in the highlight colour, the others not.
TEST_F(GridInput, PaintsHeaderAndHighlightWhereTheyAre) {
  grid->SetTopRow(20);
  Click(22);
  Click(24, Qt::ShiftModifier);
  const QImage image = grid->viewport()->grab().toImage();
  const QPalette& pal = grid->palette();
  auto colourAt = [&](int row) {
    const QRect cell = grid->CellRect(1, row);
    return image.pixelColor(cell.left() + cell.width() - 3, cell.top() + 3);  // clear of text
  };
  EXPECT_EQ(colourAt(0), pal.color(QPalette::Button));
  EXPECT_EQ(colourAt(21), pal.color(QPalette::Base));
  for (int r = 22; r <= 24; ++r) EXPECT_EQ(colourAt(r), pal.color(QPalette::Highlight)) << r;
  EXPECT_EQ(colourAt(25), pal.color(QPalette::Base));
}

TEST_F(GridInput, DeletingTheCurrentLastRowMovesItUp) {
  QTest::keyClick(grid.get(), Qt::Key_End);
  grid->DeleteRow(51);
  ExpectState(50, 50, 50);
  grid->SetRowCount(2);
  ExpectState(1, 1, 1);
  QTest::keyClick(grid.get(), Qt::Key_Down);
  ExpectState(1, 1, 1);
}

}  // namespace
