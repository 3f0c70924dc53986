// The load of data.txt by the main window's creation, and the save of the loaded register.
#include "BenchHarness.h"

namespace bench {

namespace {

std::string FileBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace

void Load() {
  int rows = 0;
  const auto ms = Repeat([&] {
    const auto start = Clock::now();
    TForm1* f = NewMainWindow();
    const double t = MsSince(start);
    rows = Rentals(f);
    DeleteMainWindow(f);
    return t;
  });
  ReportFailures("load");
  Result("load", rows, ms);
}

void Save() {
  const std::string before = FileBytes("data.txt");
  TForm1* f = NewMainWindow();
  const int rows = Rentals(f);
  bool checked = false;
  const auto ms = Repeat([&] {
    const auto start = Clock::now();
    f->BtnSaveClick(f->BtnSave);
    const double t = MsSince(start);
    if (!checked) {
      checked = true;
      if (FileBytes("data.txt") != before)
        Note("save: data.txt is not the loaded file, byte for byte");
    }
    return t;
  });
  ReportFailures("save");
  Result("save", rows, ms);
  DeleteMainWindow(f);
}

}  // namespace bench
