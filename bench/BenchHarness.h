#pragma once
// What the benchmark's workloads share: the options, the output lines, the repetition within
// the budget, the peak resident size, the failures the layer reports, a paint counter and the
// main window as start-up makes it.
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

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start) {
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
  // firstsave: seconds of nothing between the load and the save.
  int quietS = 0;
};
inline Options g;

inline std::string Utf8(std::string_view ansi) { return ui::ToQt(ansi).toUtf8().toStdString(); }

inline void Note(const std::string& text) {
  std::printf("NOTE\t%s\n", text.c_str());
  std::fflush(stdout);
}

inline void Result(const std::string& name, int rows, std::vector<double> ms) {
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
inline std::vector<double> Repeat(const std::function<double()>& body) {
  std::vector<double> ms;
  for (int i = 0; i < g.runs; ++i) {
    const double t = body();
    if (t < 0) break;
    ms.push_back(t);
    if (t > g.budgetMs || Clock::now() > g.deadline) break;
  }
  return ms;
}

inline long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Failures inside the layer's guard (a creation handler, a button click) land here instead of
// an error box, which would wait for a user.
inline std::vector<std::string> g_failures;
inline void ReportFailures(const std::string& where) {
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
inline TForm1* NewMainWindow() {
  auto* f = new TForm1(nullptr);
  Form1 = f;
  return f;
}

inline void DeleteMainWindow(TForm1* f) {
  if (Form1 == f) Form1 = nullptr;
  delete f;
}

inline int Rentals(TForm1* f) { return f->Table->RowCount() - 2; }

// The workloads, each timing one handler or step and printing its figures.
// LoadSaveBench.cpp
void Load();
void Save();
void FirstSave();
// SortBench.cpp
void Sort();
void Resort();
// CommandsBench.cpp
void Summaries();
void Add();
void Delete();
// DisplayBench.cpp
void Scroll();
void Paint();
// MemoryBench.cpp
void Memory();
void Start();
void Peaks();

}  // namespace bench
