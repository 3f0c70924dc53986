// The program's entry: the command line, the display, then the four windows in order, then the
// message loop until the main window is closed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "ProgramIdentity.h"
#include "StartUp.h"
#include "core/FormatSettings.h"
#include "ui/Application.h"
#include "ui/CommandLine.h"
#include "ui/Display.h"
#include "ui/StartRoom.h"
#include "ui/UserData.h"

namespace {

// Runs a step of the start-up; false, once the error box has said why, when it failed.
template <class Step>
bool Started(Step&& step) {
  try {
    step();
    return true;
  } catch (...) {
    ui::Application->HandleException(nullptr, std::current_exception());
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // --help, --version and a command line that is not understood end the program here, before
  // any window or file.
  const ui::TCommandLine commandLine =
      ui::ReadCommandLine(argc, argv, {kProgramName, kProgramVersion, kDataFolderName});
  if (commandLine.ExitStatus) return *commandLine.ExitStatus;
  // Without a display the toolkit would abort with a core dump: one line says why instead.
  if (const std::string why = ui::WhyNoDisplay(); !why.empty()) {
    std::fprintf(stderr, "%s: no display: %s\n", kProgramName, why.c_str());
    return 1;
  }

  // Short of threads or memory the toolkit would hang or abort: one line says so instead.
  if (const std::string why = ui::WhyNoRoomToStart(); !why.empty()) {
    std::fprintf(stderr, "%s: cannot start: %s\n", kProgramName, why.c_str());
    return 1;
  }

  core::SetFormatSettings(core::ProcessFormatSettings());
  // Qt is given the program's name alone, so that its own options (-style, -reverse, ...) never
  // act behind the program's back; its environment variables still do.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  // A display that is named but cannot be reached is found here, by the toolkit. Memory that
  // runs out before there is an application to show the box leaves one line to say so.
  std::optional<ui::TApplication> application;
  ui::WatchTheDisplay(kProgramName);
  try {
    application.emplace(qtArgc, qtArgv);
  } catch (const std::bad_alloc&) {
    ui::EndWatchingTheDisplay();
    std::fprintf(stderr, "%s: cannot start: %s\n", kProgramName, std::strerror(ENOMEM));
    return 1;
  }
  ui::EndWatchingTheDisplay();
  // The windows' icon and Qt's translations, then the windows: where one cannot even be made
  // (no memory left for it), nothing is left to work with: the error box says why, and the
  // program ends with status 1.
  if (!Started([] { ui::Application->Initialize({kApplicationId, kIconResource}); })) return 1;
  // Started from the desktop menu, the program keeps its files in the user's data folder; a
  // folder made now gets the two files empty, so that a first start has nothing to report. A
  // folder that cannot be made is reported, and the program goes on where it was started.
  if (commandLine.UserData)
    ui::Application->Guard(nullptr, [] {
      ui::EnterUserDataFolder(kDataFolderName, {"data.txt", "types.txt"});
    });
  if (!Started(CreateStartUpWindows)) return 1;
  ui::Application->Run();
  return 0;
}
