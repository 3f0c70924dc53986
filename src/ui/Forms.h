#pragma once
// Forms: windows built from a stored layout (a Qt Designer .ui file beside the window's
// module, compiled by uic), shown plain or modally, with modal results and owners.
//
// A window class derives from TForm and from its layout class, and its constructor reads:
//
//   TForm1::TForm1(ui::TObject* Owner) : ui::TForm(Owner) {
//     setupUi(this);                                   // controls from the layout
//     OnCreate = ui::Bind(this, &TForm1::FormCreate);  // handlers, bound once
//     BtnAdd->OnClick = ui::Bind(this, &TForm1::BtnAddClick);
//     Loaded();                                        // settings of the layout, then OnCreate
//   }
//
// Settings of the layout that Qt has no property for are dynamic properties (stdset="0"):
//   on the form:    left, top (designed screen position; the outer frame's corner),
//                   borderStyle ("sizeable": system menu, minimise, maximise, resizable;
//                   "dialog": fixed size, close box only; the default is "dialog"),
//                   activeControl (name of the control that has the focus when first shown)
//   on the form or any control:
//                   fontName, fontHeight (the design font and its height in pixels; a design
//                   font missing here is replaced by one that holds Cyrillic),
//                   anchors ("left,top,right,bottom": the sides whose distance to the form's
//                   client edge stays fixed when the form is resized; the default is left,top)
//   on a button:    modalResult (int), cancel (bool: Esc presses it)
//   on a string grid: colCount, rowCount (int), rowHeights, colWidths (pixels of the first
//                   rows or columns, comma-separated: "24,8")
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Classes.h"

class QEventLoop;

namespace ui {

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

class TForm : public QWidget, public TObject {
  Q_OBJECT

 public:
  // Owner: the application (windows made at start-up) or another form (dialogs made by a
  // command). The owner destroys the form when it goes; nothing else does.
  explicit TForm(TObject* owner);
  ~TForm() override;

  // Runs once, inside the constructor (Loaded), in the guard.
  TNotifyEvent OnCreate;
  // Runs each time the form is shown (Show, ShowModal), before it appears, in the guard.
  TNotifyEvent OnShow;

  std::string Caption() const;
  void SetCaption(std::string_view caption);

  // The client area's size, in pixels.
  int ClientWidth() const;
  int ClientHeight() const;

  void Show();
  // Shows the form modally and returns its modal result once it closes: 1 confirm, 2 cancel
  // (also Esc on a form with a cancel button, and the close box).
  int ShowModal();
  bool Modal() const { return loop_ != nullptr; }
  // Closes the form; a modal form ends with mrCancel unless a result is already set.
  void Close();

  int ModalResult() const { return modalResult_; }
  // A result other than mrNone ends a modal show once the running handler returns, unless
  // that handler set mrNone again meanwhile (a save the user declined keeps the form open).
  void SetModalResult(int result);

 protected:
  // Applies the layout's own settings (position, border, the controls' fonts, anchors), then
  // runs OnCreate in the guard. The last step of every window's constructor. The form's own
  // font follows its fontName and fontHeight as soon as they are set (event).
  void Loaded();

  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Anchored {
    QWidget* control;
    bool left, top, right, bottom;
    int rightMargin, bottomMargin;  // distances to the client edges as designed
  };

  void ApplyBorder();
  void ApplyFonts();
  void ApplyGrids();
  void CollectAnchors();
  void DoShow();
  void EndLoop();  // the modal loop ends once the running handler returns
  void PressCancel();

  std::vector<Anchored> anchored_;
  int modalResult_ = mrNone;
  QEventLoop* loop_ = nullptr;
  bool ending_ = false;  // the modal loop was told to end by a result or Close
  bool shownOnce_ = false;
};

// A program-wide variable that holds a form (AddRowDialog, TypeDialog...): a pointer that
// empties itself when its form is deleted, by whoever deletes it (the window that owns it, or
// FreeAndNil when a command replaces its dialog).
template <class Form>
class TFormVar {
 public:
  TFormVar() = default;
  TFormVar& operator=(Form* form) {
    form_ = form;
    return *this;
  }
  TFormVar& operator=(std::nullptr_t) {
    form_ = nullptr;
    return *this;
  }
  operator Form*() const { return form_.data(); }
  Form* operator->() const { return form_.data(); }

 private:
  QPointer<Form> form_;
};

// Deletes the form a variable holds, if any, and empties the variable.
template <class Form>
void FreeAndNil(TFormVar<Form>& variable) {
  Form* const gone = variable;
  variable = nullptr;
  delete gone;
}

// The form a control stands on, or nullptr.
TForm* ParentForm(QWidget* control);

// The family and pixel height a layout's font becomes here: "MS Sans Serif" and the other
// Windows design fonts map to a sans-serif face that exists and holds Cyrillic.
QFont DesignFont(const QString& name, int pixelHeight);

namespace testing {

// Arranges what to do once the next modal form is up: hook runs once, from that form's own
// modal loop, after the form is shown (its show handler has run), with the form as argument.
// Hooks queue up: each ShowModal takes the oldest one. The hook may click and type into the
// form's real controls (QTest), read its controls, or end it (SetModalResult, Close); when it
// returns with the form still open, the form stays up for the user or for timers. A hook that
// throws is reported like any other failure, and the form is then closed (mrCancel) so that
// the test goes on.
//
//   ui::testing::OnNextModal([](ui::TForm* f) {
//     auto* d = dynamic_cast<TTypeDialog*>(f);
//     QTest::mouseClick(d->BtnOK, Qt::LeftButton);
//   });
//   QTest::mouseClick(Form1->BtnTypes, Qt::LeftButton);  // returns once the dialog closed
void OnNextModal(std::function<void(TForm* form)> hook);
// Hooks arranged but not yet taken (a test may assert none is left over).
int PendingModalHooks();
void ClearModalHooks();

}  // namespace testing

}  // namespace ui
