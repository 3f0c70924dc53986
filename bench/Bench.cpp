// Times the main window's handlers on a large register, headless (the offscreen platform), in
// the current folder, which holds data.txt and types.txt (prokat_datagen writes them).
//
//   prokat_bench WORKLOAD... [--runs=N] [--today=YYYY-MM-DD] [--budget-ms=MS] [--budget-s=S]
//                [--parts=N] [--quiet-s=S]
//
// --parts=N splits the load and the summaries scan into N parts whatever the machine (1: all
// on the calling thread, as bench/profile needs, since callgrind counts that thread only);
// --one-thread runs the parts there, one after another (bench/profile's SPLIT=N).
// Workloads: load, save, sort, summaries, add, delete, scroll, paint, memory, or all; and start
// (the first load of the process, and its start to the first paint), peaks (the peak memory of
// every step), resort (sorts of a table sorted by another column) and firstsave (the first save
// of the process, --quiet-s seconds after its load).
// Output, one line each, tab-separated:
//   RESULT  name  rows  median-ms  min-ms  runs
//   MEMORY  name  kB                      (peak resident size, VmHWM)
//   VALUE   name  text                    (what a handler showed, to check against the peers)
//   NOTE    text                          (a part skipped or a check that failed)
// A workload whose handler has no effect yet is skipped with a note, so the harness runs
// against a program that is still being built.
#include <QAccessible>
#include <QDeadlineTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BenchHarness.h"
#include "core/DateUtils.h"
#include "core/FormatSettings.h"
#include "core/Parallel.h"
#include "ui/Application.h"

namespace bench {
namespace {

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: prokat_bench WORKLOAD... [--runs=N] [--today=YYYY-MM-DD] "
               "[--budget-ms=MS] [--budget-s=S] [--parts=N] [--one-thread] [--quiet-s=S]\n"
               "workloads: load save sort summaries add delete scroll paint memory all,\n"
               "and, each alone in a process: start, peaks, firstsave; and resort\n");
  std::exit(2);
}

int Main(int argc, char** argv) {
  static const std::set<std::string> kAll = {"load",   "save",   "sort",  "summaries", "add",
                                             "delete", "scroll", "paint", "memory"};
  // Not in "all": each measures a process from its start, or its peaks step by step.
  static const std::set<std::string> kAlone = {"start", "peaks", "resort", "firstsave"};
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
    } else if (a.starts_with("--quiet-s=")) {
      g.quietS = std::max(0, std::atoi(argv[i] + 10));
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
      {"start", Start},         {"peaks", Peaks}, {"resort", Resort}, {"firstsave", FirstSave},
      {"memory", Memory},       {"load", Load},   {"save", Save},     {"sort", Sort},
      {"summaries", Summaries}, {"add", Add},     {"delete", Delete}, {"scroll", Scroll},
      {"paint", Paint}};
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

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::Main(argc, argv); }
