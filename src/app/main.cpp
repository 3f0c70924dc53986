// The program's entry: the four windows in order, then the message loop until the main window
// is closed.
#include <string_view>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "core/FormatSettings.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
  // Started from the desktop menu, the program keeps its files in the user's data folder; the
  // entry's one option is taken out before Qt sees the command line. From a terminal the
  // files lie in the current folder.
  const bool fromMenu = argc > 1 && std::string_view(argv[1]) == ui::UserDataOption;
  if (fromMenu) {
    for (int i = 1; i < argc; ++i) argv[i] = argv[i + 1];  // argv[argc] is the null pointer
    --argc;
  }
  core::SetFormatSettings(core::ProcessFormatSettings());
  ui::TApplication application(argc, argv);
  ui::Application->Initialize();
  // A folder that cannot be made is reported, and the program goes on where it was started.
  if (fromMenu) ui::Application->Guard(nullptr, ui::EnterUserDataFolder);
  ui::Application->CreateForm(Form1);
  ui::Application->CreateForm(AddRowDialog);
  ui::Application->CreateForm(TypeDialog);
  ui::Application->CreateForm(AverageDialog);
  ui::Application->Run();
  return 0;
}
