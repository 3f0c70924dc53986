// PrepareTestProcess of the test programs that drive windows (ui, app, robustness).
#include <gtest/gtest.h>

#include "common/TestMain.h"
#include "core/FormatSettings.h"
#include "ui/Application.h"

// One application object for the whole test program, alive until the process ends; the
// regional settings are the Russian ones, whatever the machine says.
void PrepareTestProcess(int& argc, char** argv) {
  static ui::TApplication* application = new ui::TApplication(argc, argv);
  (void)application;
  core::SetFormatSettings(core::TFormatSettings{});
  // An error no test arranged for fails that test instead of waiting behind a box.
  ui::Application->OnException = [](ui::TObject*, const std::string& message) {
    ADD_FAILURE() << "unexpected error box: " << ui::ErrorBoxText(message);
  };
  // Likewise a question, which is answered "Нет", as the box's default button would.
  ui::Application->OnQuestion = [](const std::string& question) {
    ADD_FAILURE() << "unexpected question: " << question;
    return false;
  };
}
