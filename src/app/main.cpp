// The program's entry: the four windows in order, then the message loop until the main window
// is closed.
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "core/FormatSettings.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
  core::SetFormatSettings(core::ProcessFormatSettings());
  ui::TApplication application(argc, argv);
  ui::Application->Initialize();
  ui::Application->CreateForm(Form1);
  ui::Application->CreateForm(AddRowDialog);
  ui::Application->CreateForm(TypeDialog);
  ui::Application->CreateForm(AverageDialog);
  ui::Application->Run();
  return 0;
}
