// A reference point for the sort: the plain row-by-row insertion sort the register's first
// design used, in the main window's own table. The pending row waits in the spacer row, and
// every comparison is the window's CompareRows, which reads both cells afresh and converts
// number texts each time.
//
//   prokat_inssort [--runs=N] [--rows=N]    (in the folder holding data.txt)
//
// Prints, per column and direction, one line "RESULT<TAB>inssort.<key><TAB>rows<TAB>median ms
// <TAB>min ms<TAB>runs", the same form as prokat_bench.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Unit1.h"
#include "core/FormatSettings.h"
#include "ui/Application.h"

namespace {

void MoveRow(ui::TStringGrid& table, int from, int to) {
  for (int k = 0; k < 5; ++k) table.SetCells(k, to, table.Cells(k, from));
}

// Rows 3, 4, ... each copied into the spacer row (row 1), and moved up past the rows above it
// that the window's CompareRows finds greater; the spacer row emptied at the end.
void InsertionSort(TForm1& form) {
  ui::TStringGrid& table = *form.Table;
  const int n = table.RowCount();
  for (int i = 3; i < n; ++i) {
    MoveRow(table, i, 1);
    int j = i - 1;
    for (; j >= 2 && form.CompareRows(j, 1) > 0; --j) MoveRow(table, j, j + 1);
    MoveRow(table, 1, j + 1);
  }
  for (int k = 0; k < 5; ++k) table.SetCells(k, 1, "");
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::size_t limit = 10000;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a.starts_with("--runs=")) {
      runs = std::max(1, std::atoi(argv[i] + 7));
    } else if (a.starts_with("--rows=")) {
      limit = static_cast<std::size_t>(std::max(1, std::atoi(argv[i] + 7)));
    } else {
      std::fprintf(stderr, "usage: prokat_inssort [--runs=N] [--rows=N]\n");
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::TApplication app(argc, argv);
  ui::Application->Initialize();
  std::string failure;
  ui::Application->OnException = [&failure](ui::TObject*, const std::string& message) {
    if (failure.empty()) failure = message;
  };
  // Russian regional settings, as the generated data assume.
  core::SetFormatSettings(core::TFormatSettings{});
  try {
    TForm1 form(nullptr);  // loads data.txt
    if (!failure.empty()) throw std::runtime_error("data.txt: " + failure);
    if (form.Table->RowCount() - 2 > static_cast<int>(limit))
      form.Table->SetRowCount(2 + static_cast<int>(limit));
    std::vector<std::vector<std::string>> rentals;
    for (int r = 2; r < form.Table->RowCount(); ++r) rentals.push_back(form.Table->Rows(r));
    static const char* const kKeys[] = {"date", "duration", "price", "type", "name"};
    for (int column = 0; column < 5; ++column) {
      for (const bool descending : {false, true}) {
        std::vector<double> ms;
        for (int run = 0; run < runs; ++run) {
          for (std::size_t i = 0; i < rentals.size(); ++i)
            form.Table->SetRows(2 + static_cast<int>(i), rentals[i]);
          form.CmbSort->SetItemIndex(column);
          form.ChkSort->SetChecked(descending);
          const auto start = std::chrono::steady_clock::now();
          InsertionSort(form);
          const auto end = std::chrono::steady_clock::now();
          ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        std::printf("RESULT\tinssort.%s.%s\t%zu\t%.3f\t%.3f\t%d\n", kKeys[column],
                    descending ? "desc" : "asc", rentals.size(), Median(ms),
                    *std::min_element(ms.begin(), ms.end()), runs);
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "prokat_inssort: %s\n", e.what());
    return 1;
  }
  return 0;
}
