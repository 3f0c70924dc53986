#include "ui/Forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <deque>

#include "ui/Accessibility.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Grids.h"
#include "ui/QtText.h"

namespace ui {

namespace {

std::deque<std::function<void(TForm*)>>& ModalHooks() {
  static std::deque<std::function<void(TForm*)>> hooks;
  return hooks;
}

}  // namespace

namespace testing {

void OnNextModal(std::function<void(TForm* form)> hook) { ModalHooks().push_back(std::move(hook)); }
int PendingModalHooks() { return static_cast<int>(ModalHooks().size()); }
void ClearModalHooks() { ModalHooks().clear(); }

}  // namespace testing

QFont DesignFont(const QString& name, int pixelHeight) {
  // Windows design faces that Linux does not have, and faces of the same metrics that hold
  // Cyrillic: Liberation Sans has Arial's widths, close to MS Sans Serif at small sizes.
  static const QStringList windowsSans = {"MS Sans Serif",        "MS Shell Dlg", "MS Shell Dlg 2",
                                          "Microsoft Sans Serif", "Tahoma",       "Arial"};
  QFont font;
  if (windowsSans.contains(name, Qt::CaseInsensitive) || name.isEmpty())
    font.setFamilies({"Liberation Sans", "Arimo", "DejaVu Sans", "Sans Serif"});
  else
    font.setFamilies({name, "Liberation Sans", "DejaVu Sans"});
  if (pixelHeight > 0) font.setPixelSize(pixelHeight);
  return font;
}

TForm* ParentForm(QWidget* control) {
  for (QWidget* w = control; w != nullptr; w = w->parentWidget())
    if (auto* form = dynamic_cast<TForm*>(w)) return form;
  return nullptr;
}

TForm::TForm(TObject* owner) : QWidget(dynamic_cast<QWidget*>(owner), Qt::Window) {
  InstallAccessibility();
  // A form owned by the application has no Qt parent; the application deletes it at the end.
  if (auto* app = dynamic_cast<TApplication*>(owner)) app->Adopt(this);
  setAttribute(Qt::WA_DeleteOnClose, false);
}

// A form may go before the application does: a dialog made for one command and replaced by
// the next one's.
TForm::~TForm() {
  if (Application != nullptr) Application->Forget(this);
}

std::string TForm::Caption() const { return FromQt(windowTitle()); }
void TForm::SetCaption(std::string_view caption) { setWindowTitle(ToQt(caption)); }

int TForm::ClientWidth() const { return width(); }
int TForm::ClientHeight() const { return height(); }

void TForm::Loaded() {
  const QVariant left = property("left"), top = property("top");
  if (left.isValid() && top.isValid()) move(left.toInt(), top.toInt());
  ApplyBorder();
  ApplyFonts();
  ApplyGrids();
  CollectAnchors();
  NameControls(this);
  Application->Fire(OnCreate, this);
}

void TForm::ApplyBorder() {
  const QString style = property("borderStyle").toString();
  if (style == "sizeable") {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
  } else {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
  }
}

namespace {
// Gives a control the design font its fontName and fontHeight name, if it names one.
void ApplyDesignFont(QWidget* w) {
  const QVariant name = w->property("fontName"), height = w->property("fontHeight");
  if (!name.isValid() && !height.isValid()) return;
  QFont font = DesignFont(name.isValid() ? name.toString() : QString("MS Sans Serif"),
                          height.isValid() ? height.toInt() : 11);
  font.setBold(w->font().bold());
  w->setFont(font);
}
}  // namespace

// The form's own font is set as soon as the layout names it (event), before the layout makes
// any control: a font set on a form that has its controls already is sent to each of them in
// turn, about a quarter of what opening a dialog costs. Here: the controls with a font of
// their own.
void TForm::ApplyFonts() {
  for (QWidget* w : findChildren<QWidget*>()) ApplyDesignFont(w);
}

bool TForm::event(QEvent* event) {
  if (event->type() == QEvent::DynamicPropertyChange) {
    const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
    if (name == "fontName" || name == "fontHeight") ApplyDesignFont(this);
  }
  return QWidget::event(event);
}

void TForm::ApplyGrids() {
  for (TStringGrid* grid : findChildren<TStringGrid*>()) {
    if (const QVariant n = grid->property("colCount"); n.isValid()) grid->SetColCount(n.toInt());
    if (const QVariant n = grid->property("rowCount"); n.isValid()) grid->SetRowCount(n.toInt());
    // Comma-separated pixels for the first rows or columns; the rest keep the default.
    auto each = [&](const char* name, auto set) {
      const QStringList sizes = grid->property(name).toString().split(',', Qt::SkipEmptyParts);
      for (int i = 0; i < sizes.size(); ++i) set(i, sizes[i].trimmed().toInt());
    };
    each("rowHeights", [&](int i, int px) { grid->SetRowHeights(i, px); });
    each("colWidths", [&](int i, int px) { grid->SetColWidths(i, px); });
    // What a screen reader skips and what it hears there (Grids.h).
    if (const QVariant n = grid->property("spacerRows"); n.isValid())
      grid->SetSpacerRows(n.toInt());
    if (const QVariant t = grid->property("noRowText"); t.isValid())
      grid->SetNoRowText(t.toString());
    if (const QVariant t = grid->property("loadingText"); t.isValid())
      grid->SetLoadingText(t.toString());
  }
}

void TForm::CollectAnchors() {
  anchored_.clear();
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QVariant anchors = w->property("anchors");
    if (!anchors.isValid()) continue;
    const QStringList sides = anchors.toString().split(',', Qt::SkipEmptyParts);
    auto has = [&](const char* side) { return sides.contains(QString(side).trimmed()); };
    Anchored a{w,
               has("left"),
               has("top"),
               has("right"),
               has("bottom"),
               width() - w->geometry().right() - 1,
               height() - w->geometry().bottom() - 1};
    anchored_.push_back(a);
  }
}

void TForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (const Anchored& a : anchored_) {
    QRect g = a.control->geometry();
    if (a.right) {
      const int right = width() - a.rightMargin;  // one past the control's last column
      if (a.left)
        g.setWidth(std::max(0, right - g.x()));
      else
        g.moveLeft(right - g.width());
    }
    if (a.bottom) {
      const int bottom = height() - a.bottomMargin;
      if (a.top)
        g.setHeight(std::max(0, bottom - g.y()));
      else
        g.moveTop(bottom - g.height());
    }
    a.control->setGeometry(g);
  }
}

void TForm::DoShow() { Application->Fire(OnShow, this); }

void TForm::Show() {
  DoShow();
  show();
  activateWindow();
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  const QString name = property("activeControl").toString();
  if (!name.isEmpty())
    if (auto* control = findChild<QWidget*>(name)) control->setFocus(Qt::OtherFocusReason);
}

int TForm::ShowModal() {
  QPointer<QWidget> previous = QApplication::activeWindow();
  modalResult_ = mrNone;
  DoShow();
  setWindowModality(Qt::ApplicationModal);
  show();
  activateWindow();

  QEventLoop loop;
  loop_ = &loop;
  // A result set by the show handler ends the show at once, before any hook is taken.
  if (modalResult_ == mrNone) {
    if (!ModalHooks().empty()) {
      auto hook = std::move(ModalHooks().front());
      ModalHooks().pop_front();
      // Zero delay: the hook runs from the loop below, once that handles events.
      QTimer::singleShot(0, this, [this, hook = std::move(hook)] {
        bool failed = true;
        Application->Guard(this, [&] {
          hook(this);
          failed = false;
        });
        // A failed hook will not end the form; end it here rather than leave a test waiting.
        if (failed && Modal()) Close();
      });
    }
    // A button sets its result before its handler runs, and the handler may take it back
    // (SetModalResult(mrNone)) after a question of its own: the loop ends only once the handler
    // returned, and the show goes on where no result stands then. An end that no result asked
    // for (the application quitting) ends the show as it is.
    do {
      ending_ = false;
      loop.exec(QEventLoop::DialogExec);
    } while (ending_ && modalResult_ == mrNone);
  }
  loop_ = nullptr;

  hide();
  setWindowModality(Qt::NonModal);
  if (previous) previous->activateWindow();
  return modalResult_;
}

void TForm::SetModalResult(int result) {
  modalResult_ = result;
  if (loop_ != nullptr && result != mrNone) EndLoop();
}

void TForm::EndLoop() {
  ending_ = true;
  loop_->exit(0);
}

void TForm::Close() {
  if (loop_ != nullptr) {
    if (modalResult_ == mrNone) SetModalResult(mrCancel);
    EndLoop();
    return;
  }
  hide();
  if (Application->MainForm() == this) Application->Terminate();
}

void TForm::closeEvent(QCloseEvent* event) {
  // The close box hides the form and leaves it alive: its owner destroys it (the main window
  // its dialog when a command replaces it, the application each form as the program ends).
  event->ignore();
  Close();
}

void TForm::PressCancel() {
  for (TButton* button : findChildren<TButton*>())
    if (button->Cancel() && button->isVisibleTo(this)) {
      button->Click();
      return;
    }
}

void TForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    PressCancel();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace ui
