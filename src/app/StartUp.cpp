#include "StartUp.h"

#include <functional>
#include <string>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "ui/Application.h"

void CreateStartUpWindows() {
  // The window is shown while the register loads, whatever its size: its creation fails at
  // once only on a file that cannot be opened.
  LoadDataWhileShown = true;
  ui::Application->CreateForm(Form1);
  ui::Application->CreateForm(AddRowDialog);
  // A failure reported while the dialogs are made first waits for the load, which reports its
  // own failure (if any) first.
  const std::function<void(ui::TObject*, const std::string&)> report = ui::Application->OnException;
  struct Restore {
    const std::function<void(ui::TObject*, const std::string&)>& report;
    ~Restore() { ui::Application->OnException = report; }
  } restore{report};
  ui::Application->OnException = [&report](ui::TObject* sender, const std::string& message) {
    ui::Application->Guard(nullptr, [] { Form1->Table->FinishLoading(); });  // once loaded, nothing
    if (report)
      report(sender, message);
    else
      ui::Application->ShowException(sender, message);
  };
  ui::Application->CreateForm(TypeDialog);
  ui::Application->CreateForm(AverageDialog);
}
