// The peak resident size with the register loaded, the first load and first paint of a fresh
// process, and the peak of every step a user takes on the register.
#include "BenchHarness.h"

namespace bench {

namespace {

// Resets the peak resident size to the present one, so that the next figure is one step's.
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

void Peak(const std::string& step) {
  std::printf("MEMORY\tpeak.%s\t%ld\n", step.c_str(), PeakResidentKb());
  std::fflush(stdout);
}

}  // namespace

// Peak resident size of the program with the register loaded and shown. Run once in a folder
// with an empty data.txt for the empty program's figure.
void Memory() {
  std::printf("MEMORY\tstarted\t%ld\n", PeakResidentKb());
  TForm1* f = NewMainWindow();
  const int rows = Rentals(f);
  f->Show();
  PaintCounter painted(f->Table->viewport());
  painted.WaitBeyond(0);
  ReportFailures("memory");
  std::printf("MEMORY\tloaded.%d\t%ld\n", rows, PeakResidentKb());
  std::fflush(stdout);
  // Deliberately not deleted: the figure is read, and the process ends.
}

// The first load of a fresh process, the only one a user meets, and the time from the process's
// start (PROKAT_BENCH_LAUNCH_US, the runner's clock in microseconds since the epoch when it
// started the process) to the table's first paint: start-up as a user waits for it. Run alone in
// a process of its own.
void Start() {
  // What a window costs the first time in a process (Qt's fonts, styles) is paid first, by a
  // main window made in an empty folder: firstload is then the register's load, as the load
  // workload times it, but in fresh memory and the page cache as the runner left it.
  {
    const QString here = QDir::currentPath();
    QTemporaryDir empty;
    QDir::setCurrent(empty.path());
    DeleteMainWindow(NewMainWindow());
    g_failures.clear();  // "File not found", as it should
    QDir::setCurrent(here);
  }
  const auto start = Clock::now();
  TForm1* f = NewMainWindow();
  const double load = MsSince(start);
  const int rows = Rentals(f);
  ReportFailures("start");
  PaintCounter painted(f->Table->viewport());
  f->Show();
  const bool ok = painted.WaitBeyond(0);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  Result("firstload", rows, {load});
  if (const char* launch = std::getenv("PROKAT_BENCH_LAUNCH_US"); launch && ok) {
    const double us =
        static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) -
        std::atof(launch);
    Result("start", rows, {us / 1000});
  }
  // Deliberately not deleted: the process ends.
}

// The peak resident size of every step a user takes on the register: the load, the first
// paint, each sort (one after another, as a user sorts), the save. Each step's figure is the
// process's peak during that step (the peak is reset before it).
void Peaks() {
  static const char* const kKeys[] = {"date", "duration", "price", "type", "name"};
  Peak("started");
  TForm1* f = NewMainWindow();
  Peak("load");
  // What the load keeps once it is done (its scratch given back).
  std::printf("MEMORY\tafter.load\t%ld\n", ResidentKb());
  f->Show();
  PaintCounter painted(f->Table->viewport());
  painted.WaitBeyond(0);
  if (!ResetPeak())
    Note("peaks: the peak resident size cannot be reset here; figures are cumulative");
  Peak("paint");
  for (int column = 0; column < 5; ++column) {
    for (const bool descending : {false, true}) {
      ResetPeak();
      f->CmbSort->SetItemIndex(column);
      f->ChkSort->SetChecked(descending);
      f->BtnSortClick(f->BtnSort);
      Peak(std::string("sort.") + kKeys[column] + (descending ? ".desc" : ".asc"));
    }
  }
  // The save writes the sorted rows: into a data.txt of its own, the register put aside
  // meanwhile, so that the folder's data.txt stays the generator's for the other workloads.
  if (std::rename("data.txt", "data.txt.peaks") != 0) {
    Note("peaks: data.txt could not be put aside; no save measured");
  } else {
    ResetPeak();
    // What the steps before left resident, which the save's own peak starts from.
    std::printf("MEMORY\tbefore.save\t%ld\n", ResidentKb());
    f->BtnSaveClick(f->BtnSave);
    Peak("save");
    std::rename("data.txt.peaks", "data.txt");
  }
  ReportFailures("peaks");
}

}  // namespace bench
