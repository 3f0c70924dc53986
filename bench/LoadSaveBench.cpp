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

// The first save of a fresh process, after --quiet-s seconds of nothing since its load: a clerk
// who opened the register, looked, and saved. By then a virtual machine may have handed the
// memory other programs freed back to its host, which every buffer and page the save touches
// first pays for.
void FirstSave() {
  TForm1* f = NewMainWindow();
  const int rows = Rentals(f);
  ReportFailures("firstsave: load");
  ::sleep(static_cast<unsigned>(g.quietS));
  const auto start = Clock::now();
  f->BtnSaveClick(f->BtnSave);
  const double ms = MsSince(start);
  ReportFailures("firstsave");
  Result("firstsave", rows, {ms});
  DeleteMainWindow(f);
}

}  // namespace bench
