// The sort of each column both ways, its result checked against the loaded rows, and each sort
// of a table that an earlier sort left in the order of another column.
#include "BenchHarness.h"

namespace bench {

namespace {

// The sort's order, for checking the result: text columns by unsigned bytes, number columns as
// integers.
int KeyOrder(std::string_view a, std::string_view b, int column) {
  if (column == 1 || column == 2) {
    const int x = core::StrToInt(a), y = core::StrToInt(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  return core::CompareStr(a, b);
}

std::string WholeRow(ui::TStringGrid* t, int r) {
  std::string whole;
  for (int k = 0; k < 5; ++k) {
    whole += t->Cells(k, r);
    whole += '\n';
  }
  return whole;
}

// The loaded rentals: each whole row with its place in the file and how often it occurs.
struct LoadedRow {
  int index;
  int count;        // left to find after the sort
  int occurrences;  // in the file
};
using LoadedRows = std::unordered_map<std::string, LoadedRow>;

LoadedRows AllRows(TForm1* f) {
  LoadedRows rows;
  for (int r = 2; r < f->Table->RowCount(); ++r) {
    auto [it, added] = rows.try_emplace(WholeRow(f->Table, r), LoadedRow{r - 2, 0, 0});
    ++it->second.count;
    ++it->second.occurrences;
  }
  return rows;
}

// Whether rows 2.. are in order, rows of equal keys in their loaded order (the sort is stable),
// every loaded rental still there as often as before, and the spacer row empty.
std::string CheckSorted(TForm1* f, int column, bool descending, LoadedRows loaded) {
  ui::TStringGrid* t = f->Table;
  for (int k = 0; k < 5; ++k)
    if (!t->Cells(k, 1).empty()) return "the spacer row is not empty";
  int previousIndex = -1;
  for (int r = 2; r < t->RowCount(); ++r) {
    const auto it = loaded.find(WholeRow(t, r));
    if (it == loaded.end() || it->second.count == 0)
      return "row " + std::to_string(r) + " is not a loaded rental (or one too many)";
    --it->second.count;
    // Rows that occur more than once cannot tell their order.
    const int index = it->second.occurrences == 1 ? it->second.index : -1;
    if (r > 2) {
      int c = KeyOrder(t->Cells(column, r - 1), t->Cells(column, r), column);
      if (descending) c = -c;
      if (c > 0)
        return "rows " + std::to_string(r - 1) + " and " + std::to_string(r) + " out of order";
      if (c == 0 && previousIndex >= 0 && index >= 0 && index < previousIndex)
        return "rows " + std::to_string(r - 1) + " and " + std::to_string(r) +
               " have equal keys but not their loaded order (not stable)";
    }
    previousIndex = index;
  }
  for (const auto& [row, entry] : loaded)
    if (entry.count != 0) return "a loaded rental is missing after the sort";
  return {};
}

bool SameOrder(TForm1* f, const std::vector<std::string>& firstColumn) {
  for (int r = 2; r < f->Table->RowCount(); ++r)
    if (f->Table->Cells(4, r) != firstColumn[static_cast<std::size_t>(r - 2)]) return false;
  return true;
}

}  // namespace

void Sort() {
  static const char* const kKeys[] = {"date", "duration", "price", "type", "name"};
  // The loaded order, and the loaded rows, to tell a sort that did nothing from one that did.
  std::vector<std::string> loadedNames;
  LoadedRows loadedRows;
  {
    TForm1* f = NewMainWindow();
    for (int r = 2; r < f->Table->RowCount(); ++r) loadedNames.emplace_back(f->Table->Cells(4, r));
    loadedRows = AllRows(f);
    DeleteMainWindow(f);
  }
  for (int column = 0; column < 5; ++column) {
    for (const bool descending : {false, true}) {
      const std::string name =
          std::string("sort.") + kKeys[column] + (descending ? ".desc" : ".asc");
      int rows = 0;
      bool first = true;
      bool noEffect = false;
      const auto ms = Repeat([&]() -> double {
        // Every run sorts the loaded order, as the peer sorts the file.
        TForm1* f = NewMainWindow();
        rows = Rentals(f);
        f->CmbSort->SetItemIndex(column);
        f->ChkSort->SetChecked(descending);
        const auto start = Clock::now();
        f->BtnSortClick(f->BtnSort);
        const double t = MsSince(start);
        if (first) {
          first = false;
          if (rows > 1 && SameOrder(f, loadedNames)) {
            noEffect = true;
            DeleteMainWindow(f);
            return -1;
          }
          const std::string wrong = CheckSorted(f, column, descending, loadedRows);
          if (!wrong.empty()) Note(name + ": wrong result: " + wrong);
        }
        DeleteMainWindow(f);
        return t;
      });
      ReportFailures(name);
      if (noEffect) {
        Note("sort: skipped, BtnSortClick left the rows as they were (no sort yet?)");
        return;
      }
      Result(name, rows, ms);
    }
  }
}

// Each sort on a table that an earlier sort left in the order of another column (the name,
// or for the name the date): the rows' texts then lie scattered, not in the file's order.
void Resort() {
  static const char* const kKeys[] = {"date", "duration", "price", "type", "name"};
  for (int column = 0; column < 5; ++column) {
    int rows = 0;
    const auto ms = Repeat([&]() -> double {
      TForm1* f = NewMainWindow();
      rows = Rentals(f);
      f->CmbSort->SetItemIndex(column == 4 ? 0 : 4);
      f->ChkSort->SetChecked(false);
      f->BtnSortClick(f->BtnSort);
      f->CmbSort->SetItemIndex(column);
      const auto start = Clock::now();
      f->BtnSortClick(f->BtnSort);
      const double t = MsSince(start);
      DeleteMainWindow(f);
      return t;
    });
    ReportFailures("resort");
    Result(std::string("resort.") + kKeys[column] + ".asc", rows, ms);
  }
}

}  // namespace bench
