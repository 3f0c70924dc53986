#pragma once
// A small dialog built in code for the layer's tests: confirm, cancel and plain buttons, an edit
// box, a list box and a drop-down list, laid out once and then loaded like a window.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/SpinEdit.h"

class TTestForm : public ui::TForm {
 public:
  // before runs after the controls exist and before Loaded, as a window binds its handlers.
  explicit TTestForm(std::function<void(TTestForm*)> before = {}) : TTestForm(nullptr, before) {}
  // As the application's CreateForm makes it.
  explicit TTestForm(ui::TObject* owner, std::function<void(TTestForm*)> before = {})
      : ui::TForm(owner) {
    setProperty("borderStyle", "dialog");
    setProperty("fontName", "MS Sans Serif");
    setProperty("fontHeight", 11);
    resize(300, 200);
    BtnOk = Make<ui::TButton>("BtnOk", 10, 10, 75, 25);
    BtnOk->SetModalResult(ui::mrOk);
    BtnCancel = Make<ui::TButton>("BtnCancel", 90, 10, 75, 25);
    BtnCancel->SetModalResult(ui::mrCancel);
    BtnCancel->SetCancel(true);
    BtnPlain = Make<ui::TButton>("BtnPlain", 170, 10, 75, 25);
    Edit = Make<ui::TEdit>("Edit", 10, 40, 150, 21);
    List = Make<ui::TListBox>("List", 10, 70, 150, 100);
    Combo = Make<ui::TComboBox>("Combo", 170, 40, 120, 21);
    if (before) before(this);
    Loaded();
  }

  ui::TButton* BtnOk;
  ui::TButton* BtnCancel;
  ui::TButton* BtnPlain;
  ui::TEdit* Edit;
  ui::TListBox* List;
  ui::TComboBox* Combo;

 private:
  template <class Control>
  Control* Make(const char* name, int x, int y, int w, int h) {
    auto* control = new Control(this);
    control->setObjectName(name);
    control->setGeometry(x, y, w, h);
    return control;
  }
};

// Captures what the error box would show, instead of showing it, while it lives. (Outside such
// a capture the test programs fail the test on any error, see common/WindowSetup.cpp, so that
// no box waits for a click that never comes.)
class CapturedErrors {
 public:
  CapturedErrors() : previous_(ui::Application->OnException) {
    ui::Application->OnException = [this](ui::TObject* sender, const std::string& message) {
      Texts.push_back(ui::ErrorBoxText(message));
      Senders.push_back(sender);
    };
  }
  ~CapturedErrors() { ui::Application->OnException = previous_; }
  CapturedErrors(const CapturedErrors&) = delete;
  CapturedErrors& operator=(const CapturedErrors&) = delete;

  std::vector<std::string> Texts;
  std::vector<ui::TObject*> Senders;

 private:
  std::function<void(ui::TObject*, const std::string&)> previous_;
};

// Answers the question box, instead of showing it, while it lives: each question asked is kept,
// and answered Answer ("Да" when true).
class CapturedQuestions {
 public:
  explicit CapturedQuestions(bool answer = false)
      : Answer(answer), previous_(ui::Application->OnQuestion) {
    ui::Application->OnQuestion = [this](const std::string& question) {
      Texts.push_back(question);
      return Answer;
    };
  }
  ~CapturedQuestions() { ui::Application->OnQuestion = previous_; }
  CapturedQuestions(const CapturedQuestions&) = delete;
  CapturedQuestions& operator=(const CapturedQuestions&) = delete;

  bool Answer;
  std::vector<std::string> Texts;

 private:
  std::function<bool(const std::string&)> previous_;
};

// Lets the real error box come up while it lives (a test answers it with a timer).
class RealErrorBox {
 public:
  RealErrorBox() : previous_(ui::Application->OnException) {
    ui::Application->OnException = nullptr;
  }
  ~RealErrorBox() { ui::Application->OnException = previous_; }
  RealErrorBox(const RealErrorBox&) = delete;
  RealErrorBox& operator=(const RealErrorBox&) = delete;

 private:
  std::function<void(ui::TObject*, const std::string&)> previous_;
};

// The start of a window for the spin edit's tests: a spin edit set as the record editor's
// layout sets one (1 to 1000000, step 1, value 10) at 10, 10. A test's window adds the other
// controls it needs, then calls ShowWithOther.
class TSpinTestForm : public ui::TForm {
 public:
  ui::TSpinEdit* Spin;
  ui::TEdit* Other = nullptr;  // takes the focus away from the others

 protected:
  TSpinTestForm(int width, int height) : ui::TForm(nullptr) {
    setProperty("fontName", "MS Sans Serif");
    setProperty("fontHeight", 16);
    resize(width, height);
    Spin = new ui::TSpinEdit(this);
    Spin->setGeometry(10, 10, 185, 30);
    Spin->setProperty("minValue", 1);
    Spin->setProperty("maxValue", 1000000);
    Spin->setProperty("increment", 1);
    Spin->setProperty("value", 10);
  }
  // Adds Other, the last control, at 10, top; then loads the window and shows it, active.
  void ShowWithOther(int top) {
    Other = new ui::TEdit(this);
    Other->setGeometry(10, top, 120, 28);
    Loaded();
    Show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(this));
  }
};
