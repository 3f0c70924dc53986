// Times the main window's handlers on a large register, headless (the offscreen platform), in
// the current folder, which holds data.txt and types.txt (prokat_datagen writes them).
//
//   prokat_bench WORKLOAD... [--runs=N] [--today=YYYY-MM-DD] [--budget-ms=MS] [--budget-s=S]
//                [--parts=N]
//
// --parts=N splits the load and the summaries scan into N parts whatever the machine (1: all
// on the calling thread, as bench/profile needs, since callgrind counts that thread only);
// --one-thread runs the parts there, one after another (bench/profile's SPLIT=N).
// Workloads: load, save, sort, summaries, add, delete, scroll, paint, memory, or all; and start
// (the first load of the process, and its start to the first paint), peaks (the peak memory of
// every step) and resort (sorts of a table sorted by another column).
// Output, one line each, tab-separated:
//   RESULT  name  rows  median-ms  min-ms  runs
//   MEMORY  name  kB                      (peak resident size, VmHWM)
//   VALUE   name  text                    (what a handler showed, to check against the peers)
//   NOTE    text                          (a part skipped or a check that failed)
// A workload whose handler has no effect yet is skipped with a note, so the harness runs
// against a program that is still being built.
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Unit1.h"
#include "core/Convert.h"
#include "core/DateUtils.h"
#include "core/FormatSettings.h"
#include "core/Parallel.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/Grids.h"
#include "ui/QtText.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Options {
  std::set<std::string> workloads;
  int runs = 5;
  int todayY = 2025, todayM = 6, todayD = 18;
  // A single run slower than this ends the workload's repetitions: the median is then of
  // fewer runs, but a slow handler does not hold the whole benchmark up.
  double budgetMs = 20000;
  // Past this point every later workload makes one run only, so that a slow load (which the
  // sort and the paint repeat for each run) cannot stretch the whole group without end.
  Clock::time_point deadline = Clock::time_point::max();
};
Options g;

std::string Utf8(std::string_view ansi) { return ui::ToQt(ansi).toUtf8().toStdString(); }

void Note(const std::string& text) {
  std::printf("NOTE\t%s\n", text.c_str());
  std::fflush(stdout);
}

void Result(const std::string& name, int rows, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  const std::size_t m = ms.size() / 2;
  const double median = ms.size() % 2 ? ms[m] : (ms[m - 1] + ms[m]) / 2;
  std::printf("RESULT\t%s\t%d\t%.4f\t%.4f\t%zu\n", name.c_str(), rows, median, ms.front(),
              ms.size());
  std::fflush(stdout);
}

// Runs body up to g.runs times, fewer when a run exceeds the budget; body returns its time in
// ms, or a negative value to stop (it has written a note).
std::vector<double> Repeat(const std::function<double()>& body) {
  std::vector<double> ms;
  for (int i = 0; i < g.runs; ++i) {
    const double t = body();
    if (t < 0) break;
    ms.push_back(t);
    if (t > g.budgetMs || Clock::now() > g.deadline) break;
  }
  return ms;
}

long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Failures inside the layer's guard (a creation handler, a button click) land here instead of
// an error box, which would wait for a user.
std::vector<std::string> g_failures;
void ReportFailures(const std::string& where) {
  for (const auto& f : g_failures) Note(where + ": failure reported: " + Utf8(f));
  g_failures.clear();
}

// Counts the paint events of one widget, so that a workload can wait for its paint.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) : widget_(w) { w->installEventFilter(this); }
  ~PaintCounter() override {
    if (widget_) widget_->removeEventFilter(this);
  }
  int Count() const { return count_; }
  // Handles events until the widget has been painted once more than `before`; false after 5 s.
  bool WaitBeyond(int before) {
    QElapsedTimer timer;
    timer.start();
    while (count_ <= before) {
      QApplication::processEvents(QEventLoop::AllEvents, 50);
      if (timer.elapsed() > 5000) return false;
    }
    return true;
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == widget_ && e->type() == QEvent::Paint) ++count_;
    return false;
  }

 private:
  QPointer<QWidget> widget_;  // the window may go first
  int count_ = 0;
};

// The main window as start-up makes it: its constructor builds the controls and runs
// FormCreate, which loads data.txt. It is owned by nobody here, so that each run can delete its
// window; start-up's CreateForm differs only in recording the owner.
TForm1* NewMainWindow() {
  auto* f = new TForm1(nullptr);
  Form1 = f;
  return f;
}

void DeleteMainWindow(TForm1* f) {
  if (Form1 == f) Form1 = nullptr;
  delete f;
}

int Rentals(TForm1* f) { return f->Table->RowCount() - 2; }

// ---------------------------------------------------------------------------------------------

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

std::string FileBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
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

// Runs command (a button's handler that opens a modal dialog); hook gets the dialog once it is
// up and must close it. False when no dialog opened.
bool WithModal(const std::function<void()>& command, const std::function<void(ui::TForm*)>& hook) {
  bool opened = false;
  ui::testing::OnNextModal([&](ui::TForm* d) {
    opened = true;
    hook(d);
  });
  command();
  if (!opened) ui::testing::ClearModalHooks();
  return opened;
}

void Summaries() {
  TForm1* f = NewMainWindow();
  const int rows = Rentals(f);
  ReportFailures("summaries: load");
  static const char* const kPeriods[] = {"week", "month", "year"};
  const std::string type = ui::Ansi(u"Лыжи");
  for (int period = 0; period < 3; ++period) {
    const std::string name = std::string("summaries.") + kPeriods[period];
    std::vector<double> ms;
    std::string result;
    const bool opened = WithModal(
        [&] { f->BtnAverageClick(f->BtnAverage); },
        [&](ui::TForm* d) {
          auto* cmbTime = d->findChild<ui::TComboBox*>("CmbTime");
          auto* cmbType = d->findChild<ui::TComboBox*>("CmbType");
          auto* btnShow = d->findChild<ui::TButton*>("BtnShow");
          auto* lbResult = d->findChild<ui::TLabel*>("LbResult");
          if (!cmbTime || !cmbType || !btnShow || !lbResult) {
            Note(name + ": skipped, the dialog lacks CmbTime, CmbType, BtnShow or LbResult");
          } else if (cmbType->Items().IndexOf(type) < 0) {
            Note(name + ": skipped, the type list does not offer " + Utf8(type));
          } else {
            cmbTime->SetItemIndex(period);
            cmbType->SetItemIndex(cmbType->Items().IndexOf(type));
            ms = Repeat([&] {
              const auto start = Clock::now();
              btnShow->Click();
              return MsSince(start);
            });
            result = lbResult->Caption();
          }
          d->Close();
        });
    ReportFailures(name);
    if (!opened) {
      Note("summaries: skipped, BtnAverageClick opened no dialog (no summaries yet?)");
      break;
    }
    if (!result.empty()) {
      std::printf("VALUE\t%s\t%s\n", name.c_str(), Utf8(result).c_str());
      std::fflush(stdout);
    }
    Result(name, rows, ms);
  }
  DeleteMainWindow(f);
}

void Add() {
  TForm1* f = NewMainWindow();
  const int rows = Rentals(f);
  std::vector<double> whole, afterClose;
  bool skipped = false;
  for (int i = 0; i < g.runs && !skipped; ++i) {
    const int before = f->Table->RowCount();
    Clock::time_point closed;
    const auto start = Clock::now();
    const bool opened = WithModal([&] { f->BtnAddClick(f->BtnAdd); },
                                  [&](ui::TForm* d) {
                                    // The editor is painted before the user can confirm it:
                                    // its paint is part of the whole command, not of what
                                    // follows the confirmation.
                                    QApplication::processEvents();
                                    auto* ok = d->findChild<ui::TButton*>("BtnOK");
                                    if (ok) {
                                      ok->Click();
                                    } else {
                                      Note("add: the record editor has no BtnOK");
                                      d->Close();
                                    }
                                    closed = Clock::now();
                                  });
    const double t = MsSince(start);
    if (!opened || f->Table->RowCount() != before + 1) {
      Note(std::string("add: skipped, BtnAddClick ") +
           (opened ? "added no row" : "opened no dialog") + " (no record editor yet?)");
      skipped = true;
      break;
    }
    whole.push_back(t);
    afterClose.push_back(std::chrono::duration<double, std::milli>(Clock::now() - closed).count());
  }
  ReportFailures("add");
  Result("add", rows, whole);
  Result("add.after-dialog", rows, afterClose);
  DeleteMainWindow(f);
}

void Delete() {
  TForm1* f = NewMainWindow();
  const int rows = Rentals(f);
  if (rows < g.runs) {
    Note("delete: skipped, fewer rentals than runs");
    DeleteMainWindow(f);
    return;
  }
  const auto ms = Repeat([&]() -> double {
    const int before = f->Table->RowCount();
    const std::string second(f->Table->Cells(4, 3));
    f->Table->SetRow(2);
    QApplication::processEvents();  // the scroll into view is not the delete's cost
    const auto start = Clock::now();
    f->BtnDelClick(f->BtnDel);
    const double t = MsSince(start);
    if (f->Table->RowCount() != before - 1 || f->Table->Cells(4, 2) != second) {
      Note("delete: BtnDelClick did not remove the first rental");
      return -1;
    }
    return t;
  });
  ReportFailures("delete");
  Result("delete", rows, ms);
  DeleteMainWindow(f);
}

void Scroll() {
  TForm1* f = NewMainWindow();
  const int rows = Rentals(f);
  f->Show();
  PaintCounter painted(f->Table->viewport());
  if (!painted.WaitBeyond(0)) Note("scroll: the table was never painted");
  const int top = f->Table->TopRow();
  const int last = std::max(top, f->Table->RowCount() - f->Table->VisibleRowCount());
  const auto ms = Repeat([&]() -> double {
    const auto start = Clock::now();
    f->Table->SetTopRow(last);
    if (!painted.WaitBeyond(painted.Count())) {
      Note("scroll: no paint after scrolling to the end");
      return -1;
    }
    const int reached = f->Table->TopRow();
    f->Table->SetTopRow(top);
    if (!painted.WaitBeyond(painted.Count())) {
      Note("scroll: no paint after scrolling back");
      return -1;
    }
    const double t = MsSince(start);
    if (reached != last && rows > f->Table->VisibleRowCount())
      Note("scroll: the end was not reached");
    return t;
  });
  ReportFailures("scroll");
  Result("scroll", rows, ms);
  DeleteMainWindow(f);
}

void Paint() {
  int rows = 0;
  const auto ms = Repeat([&]() -> double {
    TForm1* f = NewMainWindow();
    rows = Rentals(f);
    PaintCounter painted(f->Table->viewport());
    const auto start = Clock::now();
    f->Show();
    const bool ok = painted.WaitBeyond(0);
    const double t = MsSince(start);
    DeleteMainWindow(f);
    if (!ok) {
      Note("paint: the table was never painted");
      return -1;
    }
    return t;
  });
  ReportFailures("paint");
  Result("paint", rows, ms);
}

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
    f->BtnSaveClick(f->BtnSave);
    Peak("save");
    std::rename("data.txt.peaks", "data.txt");
  }
  ReportFailures("peaks");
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

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: prokat_bench WORKLOAD... [--runs=N] [--today=YYYY-MM-DD] "
               "[--budget-ms=MS] [--budget-s=S] [--parts=N] [--one-thread]\n"
               "workloads: load save sort summaries add delete scroll paint memory all,\n"
               "and, each alone in a process: start, peaks; and resort\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  static const std::set<std::string> kAll = {"load",   "save",   "sort",  "summaries", "add",
                                             "delete", "scroll", "paint", "memory"};
  // Not in "all": each measures a process from its start, or its peaks step by step.
  static const std::set<std::string> kAlone = {"start", "peaks", "resort"};
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a.starts_with("--runs=")) {
      g.runs = std::max(1, std::atoi(argv[i] + 7));
    } else if (a.starts_with("--today=")) {
      if (std::sscanf(argv[i] + 8, "%d-%d-%d", &g.todayY, &g.todayM, &g.todayD) != 3) Usage();
    } else if (a.starts_with("--budget-ms=")) {
      g.budgetMs = std::atof(argv[i] + 12);
    } else if (a.starts_with("--parts=")) {
      core::testing::SetParts(std::max(1, std::atoi(argv[i] + 8)));
    } else if (a == "--one-thread") {
      core::testing::RunPartsOnOneThread(true);
    } else if (a.starts_with("--budget-s=")) {
      g.deadline = Clock::now() + std::chrono::seconds(std::atoi(argv[i] + 11));
    } else if (a == "all") {
      g.workloads = kAll;
    } else if (kAll.count(std::string(a)) || kAlone.count(std::string(a))) {
      g.workloads.insert(std::string(a));
    } else {
      Usage();
    }
  }
  if (g.workloads.empty()) Usage();

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::TApplication app(argc, argv);
  ui::Application->Initialize();
  ui::Application->OnException = [](ui::TObject*, const std::string& message) {
    g_failures.push_back(message);
  };
  // Russian regional settings and a fixed today, as the generated data assume.
  core::SetFormatSettings(core::TFormatSettings{});
  core::testing::SetToday(g.todayY, g.todayM, g.todayD);
  // On a desktop (bench/run's DESKTOP=1) Qt's AT-SPI bridge, when asked for, comes up once the
  // accessibility bus has answered: let it, before anything is timed.
  const bool desktop = qgetenv("QT_QPA_PLATFORM") != "offscreen";
  if (desktop && qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
    const QDeadlineTimer wait(5000);
    while (!QAccessible::isActive() && !wait.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }

  // The order matters for nothing but memory, which must come first to see the load's peak.
  const std::vector<std::pair<std::string, void (*)()>> order = {
      {"start", Start}, {"peaks", Peaks},   {"resort", Resort}, {"memory", Memory},
      {"load", Load},   {"save", Save},     {"sort", Sort},     {"summaries", Summaries},
      {"add", Add},     {"delete", Delete}, {"scroll", Scroll}, {"paint", Paint}};
  for (const auto& [name, run] : order) {
    if (!g.workloads.count(name)) continue;
    try {
      run();
    } catch (const std::exception& e) {
      Note(name + ": stopped by a failure: " + Utf8(e.what()));
    }
  }
  if (desktop)
    Note("platform " + qgetenv("QT_QPA_PLATFORM").toStdString() + ", accessibility bridge " +
         (QAccessible::isActive() ? "active" : "not active"));
  return 0;
}
