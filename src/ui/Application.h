#pragma once
// The application object: start-up, the windows made at start-up, the main window, the message
// loop, the guard around every handler and the error box.
//
//   int main(int argc, char** argv) {
//     ui::TApplication app(argc, argv);        // sets ui::Application
//     ui::Application->Initialize({"org.example.Program", ":/icons/program.svg"});
//     ui::Application->CreateForm(Form1);      // the first form created is the main window
//     ...
//     ui::Application->Run();                  // until the main window is closed
//   }
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Classes.h"

class QApplication;
class QTranslator;

namespace ui {

class TForm;
template <class Form>
class TFormVar;

// The error box's text for a failure's message: the message, with a full stop appended when it
// is not empty and its last byte's code is above that of the full stop ("File not found" gives
// "File not found."; "Done!" or "x," or "a " stay as they are).
std::string ErrorBoxText(std::string_view message);

// The title for a program file: its name without folder and without everything from the first
// full stop on, every character after the first in lower case ("/opt/Prokat.bin" gives
// "Prokat", "PROKAT" gives "Prokat").
std::string TitleOfProgramFile(std::string_view path);

// What the desktop knows a program by, given by the program: its application id, which names
// its desktop entry and its icon in the desktop's icon theme, and the icon built into it (a Qt
// resource path) for where the theme has none of that name.
struct TDesktopIdentity {
  std::string_view ApplicationId;
  std::string_view IconResource;
};

class TApplication : public TObject {
 public:
  // Makes the Qt application object when there is none yet, and sets ui::Application.
  TApplication(int& argc, char** argv);
  // Destroys the windows it owns, newest first, and the Qt application object it made.
  ~TApplication() override;

  // Qt's own texts (the standard buttons, the edit box's menu, the calendar's month and day
  // names) in Russian like the rest of the program, from Qt's translations where installed;
  // with an application id, the desktop entry's name and the windows' icon.
  void Initialize(const TDesktopIdentity& desktop = {});

  // Creates a window owned by the application and stores it in its program-wide variable;
  // the window's creation handler runs inside its constructor, so the variable is set only
  // after that handler (handlers use `this`). The first one created becomes the main window.
  template <class Form>
  void CreateForm(Form*& reference) {
    reference = new Form(this);
    Created(reference);
  }
  template <class Form>
  void CreateForm(TFormVar<Form>& reference) {
    Form* const form = new Form(this);
    reference = form;
    Created(form);
  }

  // Shows the main window and handles messages until it is closed.
  void Run();
  // Ends the message loop (what closing the main window does).
  void Terminate();

  TForm* MainForm() const { return mainForm_; }

  // The program file's name made into a title (see TitleOfProgramFile), in the code page.
  std::string Title() const;

  // Runs a handler inside the guard: a failure ends the handler and is reported (the error box,
  // or OnException when set), and the caller goes on. Never throws.
  template <class Handler>
  void Guard(TObject* sender, Handler&& handler) noexcept {
    try {
      handler();
    } catch (...) {
      HandleException(sender, std::current_exception());
    }
  }
  // Runs an event inside the guard when it is set.
  void Fire(const TNotifyEvent& event, TObject* sender) noexcept;

  // Reports a failure: OnException when set, else the error box.
  void HandleException(TObject* sender, std::exception_ptr failure) noexcept;
  // The error box: the standard message box with the error icon and one OK button, caption the
  // title, in the windows' face, application-modal; the window that was active gets the focus
  // back afterwards. Its parent is the window it comes from (the active window, else the
  // sender's when shown), which the window system then keeps it over.
  void ShowException(std::string_view message);
  void ShowException(TObject* sender, std::string_view message);

  // Replaces the error box when set: it receives the failure's message as raised (bytes in the
  // code page); ErrorBoxText gives the text the box would show.
  std::function<void(TObject* Sender, const std::string& Message)> OnException;

  // The question box: asks a question (bytes in the code page) that the user answers with "Да"
  // (true) or "Нет" (false). A standard message box with the question icon, caption the title,
  // application-modal like the error box; "Нет" is the default button (Enter) and Esc's and the
  // close box's answer; Tab and the arrow keys move between the two buttons, and Space presses
  // the focused one. Its parent is the window of sender when shown (as the error box's), else
  // the active window. OnQuestion, when set, answers instead of the box.
  bool Ask(std::string_view question, TObject* sender = nullptr);
  std::function<bool(const std::string& Question)> OnQuestion;

  // Owned windows are registered by TForm's constructor.
  void Adopt(TForm* form);
  void Forget(TForm* form);  // a form deleted before the end

 private:
  void Created(TForm* form);

  std::unique_ptr<QApplication> qtApplication_;
  std::unique_ptr<QTranslator> translator_;
  std::vector<TForm*> forms_;
  TForm* mainForm_ = nullptr;
};

// The application object of the process, set by TApplication's constructor.
extern TApplication* Application;

namespace testing {

// The program file's path the title is made from, in place of the real one while not empty;
// tests set it to check the caption.
void SetExeName(std::string path);

}  // namespace testing

}  // namespace ui
