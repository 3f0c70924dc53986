#pragma once
// The application object for the targets that drive the real windows, headless, with the
// error box replaced by a record of its texts.
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ui/Application.h"

namespace fuzz {

inline std::vector<std::string>& Errors() {
  static std::vector<std::string> errors;
  return errors;
}

inline std::string FirstError() { return Errors().empty() ? std::string() : Errors().front(); }

inline void StartApplication() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  core::SetFormatSettings(core::TFormatSettings{});
  // The fuzzer's own flags are no business of Qt's.
  static int argc = 1;
  static char name[] = "prokat_fuzz";
  static char* argv[] = {name, nullptr};
  static ui::TApplication* application = new ui::TApplication(argc, argv);
  application->OnException = [](ui::TObject*, const std::string& message) {
    Errors().push_back(ui::ErrorBoxText(message));
  };
  // No input is another program's change: a question counts as a failure, answered "Нет".
  application->OnQuestion = [](const std::string& question) {
    Errors().push_back("question: " + question);
    return false;
  };
  EnterFreshFolder();
}

}  // namespace fuzz
