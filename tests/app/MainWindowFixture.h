#pragma once
// What the tests of the main window share: the window made as start-up makes it, its rental
// rows read back, and clicks on the real grid.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "Unit1.h"

namespace main_window_test {

using Rows = std::vector<std::vector<std::string>>;

// The main window, made as start-up makes it (in the current working folder), and the errors
// its creation reported.
struct MainWindow {
  MainWindow() {
    window = std::make_unique<TForm1>(nullptr);
    Form1 = window.get();
  }
  ~MainWindow() { Form1 = nullptr; }
  TForm1* operator->() const { return window.get(); }

  // The rental rows 2 to the last.
  Rows Rentals() const {
    Rows rows;
    for (int r = 2; r < window->Table->RowCount(); ++r) rows.push_back(window->Table->Rows(r));
    return rows;
  }
  void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) const {
    const QRect cell = window->Table->CellRect(0, row);
    ASSERT_FALSE(cell.isEmpty()) << "row " << row << " is out of view";
    QTest::mouseClick(window->Table->viewport(), Qt::LeftButton, modifiers, cell.center());
  }

  std::unique_ptr<TForm1> window;
};

}  // namespace main_window_test
