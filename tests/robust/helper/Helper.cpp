// A test-only copy of the program for the tests that need a real second process: it makes the
// four windows as the program's entry does, in the current folder, then, instead of the
// message loop, runs one command over and over and prints a line after each run:
//
//   prokat_robust_helper save COUNT [MARK [yes]]
//                                            delete the first rental (or, with MARK, put MARK
//                                            in the first rental's name), then press
//                                            "Сохранить изменения" COUNT times (0: forever);
//                                            the question whether to replace a register another
//                                            copy changed is answered "Нет", or with yes "Да"
//   prokat_robust_helper load COUNT          make a fresh main window COUNT times, which loads
//                                            "data.txt"
//   prokat_robust_helper loadsave COUNT      make a fresh main window COUNT times and press its
//                                            "Сохранить изменения" once; prints "load " and
//                                            "save " before the two outcomes, and for a save that
//                                            went through after its window's load had failed
//                                            other than on a missing file, "save ok after a
//                                            failed load"
//   prokat_robust_helper nolinks N           delete the first rental and press "Сохранить
//                                            изменения" once, as on a file system without hard
//                                            links (every link fails with EMLINK), killing
//                                            itself (SIGKILL, TerminateProcess) just before the
//                                            save's Nth system call
//   prokat_robust_helper kill N              the same with hard links as usual
//   prokat_robust_helper pause 1             put "paused" in the first rental's name and press
//                                            "Сохранить изменения" once, which stops with all
//                                            written, after printing "writing", until a line
//                                            comes on its standard input: a copy caught mid-save
//   prokat_robust_helper end 0               end at once, leaving the id of a process that ended
//
// After the start-up line ("loaded" or the error) it waits for one line on its standard input
// when that is a pipe (but for pause), so that a test can start two copies and let them go at
// once.
//
// Each run prints "ok" (for a load, "ok ROWS HASH": the rentals loaded and the FNV-1a hash of
// the bytes a save of them writes) or "error TEXT" with the error box's text; a save that
// asked whether to replace another copy's change prints "kept" (answered "Нет", nothing
// written) or "replaced" (answered "Да", and saved). The windows are never shown and no error
// box or question box appears: failures are printed instead.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "common/ChildProcess.h"
#include "core/FaultInjection.h"
#include "core/FormatSettings.h"
#include "ui/Application.h"

namespace {

std::string lastError;
bool answerYes = false;  // the answer to the question box
int questions = 0;       // asked during the last command

// One whole line per write, so that a reader sees lines complete even when we are killed.
void Say(const std::string& text) {
  const std::string line = text + "\n";
#ifdef _WIN32
  (void)!::write(1, line.data(), static_cast<unsigned>(line.size()));
#else
  (void)!::write(1, line.data(), line.size());
#endif
}

std::uint64_t SavedHash(const TForm1& w) {
  std::uint64_t h = 14695981039346656037u;
  const auto add = [&h](std::string_view bytes) {
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
  };
  for (int r = 2; r < w.Table->RowCount(); ++r)
    for (int k = 0; k < w.Table->ColCount(); ++k) {
      add(w.Table->Cells(k, r));
      add("\r\n");
    }
  return h;
}

// The fault hook of pause: the save, all written, waits for a line on the standard input before
// it syncs the temporary file.
int PauseBeforeTheSync(core::SysCall call) {
  if (call != core::SysCall::Fsync) return 0;
  core::testing::SetFaultHook(nullptr);
  Say("writing");
  char go;
  while (::read(0, &go, 1) == 1 && go != '\n') {
  }
  return 0;
}

// The fault hook of nolinks.
long killAt = 0;
long callsMade = 0;
int NoLinksAndAKill(core::SysCall call) {
  if (++callsMade == killAt) EndAsKilled();
  return call == core::SysCall::Link ? EMLINK : 0;
}

// The fault hook of kill.
int AKill(core::SysCall) {
  if (++callsMade == killAt) EndAsKilled();
  return 0;
}

// Runs a command and prints its outcome.
template <class Command>
void Report(Command&& command, const char* okText = "ok") {
  lastError.clear();
  questions = 0;
  command();
  Say(!lastError.empty() ? "error " + lastError
      : questions == 0   ? std::string(okText)
      : answerYes        ? "replaced"
                         : "kept");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s save|load|loadsave|nolinks|kill|end COUNT [MARK], or %s pause 1\n",
                 argv[0], argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  if (mode == "end") return 0;

  core::SetFormatSettings(core::TFormatSettings{});
  ui::TApplication application(argc, argv);
  ui::Application->OnException = [](ui::TObject*, const std::string& message) {
    lastError = ui::ErrorBoxText(message);
  };
  ui::Application->OnQuestion = [](const std::string&) {
    ++questions;
    return answerYes;
  };
  answerYes = mode == "save" && argc > 4 && std::string(argv[4]) == "yes";
  ui::Application->Initialize();
  Report([] { ui::Application->CreateForm(Form1); }, "loaded");
  ui::Application->CreateForm(AddRowDialog);
  ui::Application->CreateForm(TypeDialog);
  ui::Application->CreateForm(AverageDialog);

  if (mode != "pause" && InputIsPiped()) {
    char go;
    while (::read(0, &go, 1) == 1 && go != '\n') {
    }
  }

  if (mode == "save") {
    if (argc > 3) {
      if (Form1->Table->RowCount() > 2) Form1->Table->SetCells(4, 2, argv[3]);
    } else {
      Form1->Table->SetRow(2);
      Form1->BtnDel->Click();
    }
    for (long i = 0; count == 0 || i < count; ++i) Report([] { Form1->BtnSave->Click(); });
  } else if (mode == "nolinks" || mode == "kill") {
    Form1->Table->SetRow(2);
    Form1->BtnDel->Click();
    killAt = count;
    core::testing::SetFaultHook(mode == "kill" ? AKill : NoLinksAndAKill);
    Report([] { Form1->BtnSave->Click(); });
  } else if (mode == "pause") {
    if (Form1->Table->RowCount() > 2) Form1->Table->SetCells(4, 2, "paused");
    core::testing::SetFaultHook(PauseBeforeTheSync);
    Report([] { Form1->BtnSave->Click(); });
  } else if (mode == "loadsave") {
    for (long i = 0; i < count; ++i) {
      lastError.clear();
      const auto w = std::make_unique<TForm1>(nullptr);
      const bool loaded = lastError.empty();
      const bool missing = lastError == "File not found.";
      Say(loaded ? "load ok " + std::to_string(w->Table->RowCount() - 2) + " " +
                       std::to_string(SavedHash(*w))
                 : "load error " + lastError);
      lastError.clear();
      questions = 0;
      w->BtnSave->Click();
      Say(!lastError.empty()  ? "save error " + lastError
          : questions > 0     ? "save kept"
          : loaded || missing ? "save ok"
                              : "save ok after a failed load");
    }
  } else if (mode == "load") {
    for (long i = 0; i < count; ++i) {
      lastError.clear();
      const auto w = std::make_unique<TForm1>(nullptr);
      if (lastError.empty())
        Say("ok " + std::to_string(w->Table->RowCount() - 2) + " " + std::to_string(SavedHash(*w)));
      else
        Say("error " + lastError);
    }
  } else {
    return 2;
  }
  return 0;
}
